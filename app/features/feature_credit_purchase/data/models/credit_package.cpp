#include "app/features/feature_credit_purchase/data/models/credit_package.h"

#include "app/core/utils/json_read.h"

#include <cmath>

namespace {

// The first present (non-null) value of the camelCase key, then the
// snake_case key.
QJsonValue either(const QJsonObject &json, const char *camel, const char *snake)
{
    const QJsonValue first = json.value(QString::fromLatin1(camel));
    if (!first.isUndefined() && !first.isNull())
        return first;
    return json.value(QString::fromLatin1(snake));
}

// Integers as they are, other numbers to the nearest integer (halves away
// from zero), anything else parsed from its text; 0 when nothing parses.
qint64 countOf(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return 0;
    if (JsonRead::isInteger(value))
        return value.toInteger();
    if (value.isDouble())
        return JsonRead::truncate(std::round(value.toDouble()));
    bool ok = false;
    const qint64 parsed = JsonRead::textForm(value).trimmed().toLongLong(&ok, 10);
    return ok ? parsed : 0;
}

bool isTrueOrOne(const QJsonValue &value)
{
    return (value.isBool() && value.toBool()) || (JsonRead::isInteger(value) && value.toInteger() == 1);
}

std::optional<QString> textOf(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return JsonRead::textForm(value);
}

qint64 parsedPrice(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? value : 0;
}

} // namespace

CreditPackage CreditPackage::fromJson(const QJsonObject &json)
{
    CreditPackage package;
    package.id = textOf(json.value(QStringLiteral("id"))).value_or(QString());
    package.title = textOf(json.value(QStringLiteral("title"))).value_or(QString()).trimmed();
    package.creditAmount = countOf(either(json, "creditAmount", "credit_amount"));
    package.price = textOf(json.value(QStringLiteral("price"))).value_or(QStringLiteral("0"));
    package.priceOff = textOf(either(json, "priceOff", "price_off"));

    const qint64 bonus = countOf(either(json, "bonusAmount", "bonus_amount"));
    if (bonus >= 1)
        package.bonusAmount = bonus;

    const auto description = textOf(json.value(QStringLiteral("description")));
    if (description && !description->trimmed().isEmpty())
        package.description = *description;
    else if (bonus < 1)
        package.description = QString::number(package.creditAmount) + QStringLiteral(" توکن دستیار");
    else
        package.description = QString::number(package.creditAmount) + QStringLiteral(" توکن + ")
                              + QString::number(bonus) + QStringLiteral(" هدیه");

    package.isPopular = isTrueOrOne(json.value(QStringLiteral("isPopular")))
                        || isTrueOrOne(json.value(QStringLiteral("is_popular")));
    package.hasBonus = JsonRead::flag(json, QStringLiteral("hasBonus"))
                       || JsonRead::flag(json, QStringLiteral("has_bonus")) || bonus > 0;
    return package;
}

QJsonObject CreditPackage::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("credit_amount"), creditAmount},
        {QStringLiteral("price"), price},
        {QStringLiteral("price_off"), JsonRead::orNull(priceOff)},
        {QStringLiteral("description"), description},
        {QStringLiteral("is_popular"), isPopular},
        {QStringLiteral("has_bonus"), hasBonus},
        {QStringLiteral("bonus_amount"), bonusAmount ? QJsonValue(*bonusAmount) : QJsonValue(QJsonValue::Null)},
    };
}

bool CreditPackage::hasDiscount() const
{
    return priceOff && !priceOff->isEmpty();
}

QString CreditPackage::finalPrice() const
{
    return hasDiscount() ? *priceOff : price;
}

qint64 CreditPackage::discountPercent() const
{
    if (!hasDiscount())
        return 0;
    const double list = static_cast<double>(parsedPrice(price));
    const double paid = static_cast<double>(parsedPrice(*priceOff));
    const double percent = (list - paid) / list * 100.0;
    if (!std::isfinite(percent))
        return 0;
    return JsonRead::truncate(std::round(percent));
}
