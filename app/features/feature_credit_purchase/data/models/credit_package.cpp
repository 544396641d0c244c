/*
 * Builds a package from a loosely typed map, writes it back, and works out the price to pay and
 * the discount. fromJson() coerces counts and flags through the helpers here and composes a
 * description when none is given. Prices stay text, so unusual price text survives as it came;
 * only discountPercent() turns them into numbers, through parsedPrice().
 */
#include "app/features/feature_credit_purchase/data/models/credit_package.h"

#include "app/core/utils/record_json.h"

#include <cmath>

using namespace RecordJson;

namespace {

// The first present (non-null) value of the camelCase key, then the
// snake_case key.
QVariant either(const QVariantMap &json, const char *camel, const char *snake)
{
    const QVariant first = json.value(QString::fromLatin1(camel));
    if (!isNull(first))
        return first;
    return json.value(QString::fromLatin1(snake));
}

// Integers as they are, other numbers to the nearest integer (halves away
// from zero), anything else parsed from its text; 0 when nothing parses.
qint64 countOf(const QVariant &value)
{
    switch (kindOf(value)) {
    case Kind::Null:
        return 0;
    case Kind::Integer:
        return value.toLongLong();
    case Kind::Real:
        // Rounded before the conversion, so 2.5 counts as 3 and -2.5 as -3.
        return truncate(std::round(value.toDouble()));
    default: {
        bool ok = false;
        // Only whole decimal numbers parse: " 12 " gives 12, while "12.5" fails and gives 0.
        const qint64 parsed = textForm(value).value_or(QString()).trimmed().toLongLong(&ok, 10);
        return ok ? parsed : 0;
    }
    }
}

// JSON true, or the number 1 (written 1 or 1.0).
bool isTrueOrOne(const QVariant &value)
{
    switch (kindOf(value)) {
    case Kind::Boolean:
        return value.toBool();
    case Kind::Integer:
    case Kind::Real:
        return value.toDouble() == 1.0;
    default:
        return false;
    }
}

// Text that is not a plain whole number, such as "120,000" with its separator, counts as 0.
qint64 parsedPrice(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? value : 0;
}

} // namespace

CreditPackage CreditPackage::fromJson(const QVariantMap &json)
{
    CreditPackage package;
    package.id = textFormAt(json, QStringLiteral("id")).value_or(QString());
    package.title = textFormAt(json, QStringLiteral("title")).value_or(QString()).trimmed();
    package.creditAmount = countOf(either(json, "creditAmount", "credit_amount"));
    package.price = textFormAt(json, QStringLiteral("price")).value_or(QStringLiteral("0"));
    package.priceOff = textForm(either(json, "priceOff", "price_off"));

    const qint64 bonus = countOf(either(json, "bonusAmount", "bonus_amount"));
    // A bonus below 1 leaves the field absent, but the local value still decides the description
    // and hasBonus below.
    if (bonus >= 1)
        package.bonusAmount = bonus;

    // Trimming only tests for blank text; a given description is stored untrimmed. Otherwise one
    // is composed: 50 tokens with a bonus of 10 reads "50 توکن + 10 هدیه", and without a bonus "50
    // توکن دستیار".
    const auto description = textFormAt(json, QStringLiteral("description"));
    if (description && !description->trimmed().isEmpty())
        package.description = *description;
    else if (bonus < 1)
        package.description = QString::number(package.creditAmount) + QStringLiteral(" توکن دستیار");
    else
        package.description = QString::number(package.creditAmount) + QStringLiteral(" توکن + ")
                              + QString::number(bonus) + QStringLiteral(" هدیه");

    package.isPopular = isTrueOrOne(json.value(QStringLiteral("isPopular")))
                        || isTrueOrOne(json.value(QStringLiteral("is_popular")));
    package.hasBonus = flag(json, QStringLiteral("hasBonus")) || flag(json, QStringLiteral("has_bonus")) || bonus > 0;
    return package;
}

QJsonObject CreditPackage::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("credit_amount"), creditAmount},
        {QStringLiteral("price"), price},
        {QStringLiteral("price_off"), jsonText(priceOff)},
        {QStringLiteral("description"), description},
        {QStringLiteral("is_popular"), isPopular},
        {QStringLiteral("has_bonus"), hasBonus},
        {QStringLiteral("bonus_amount"), bonusAmount ? QJsonValue(*bonusAmount) : QJsonValue(QJsonValue::Null)},
    };
}

bool CreditPackage::hasDiscount() const
{
    // An empty reduced price counts as none, so finalPrice() does not return blank text for it.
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
    // Computed in double so the fraction survives until rounding: 200000 reduced to 150000 gives
    // 25, and 30000 reduced to 20000 gives 33.3, returned as 33.
    const double list = static_cast<double>(parsedPrice(price));
    const double paid = static_cast<double>(parsedPrice(*priceOff));
    const double percent = (list - paid) / list * 100.0;
    // A list price of 0, which is also what unreadable text becomes, makes the division infinite
    // or NaN; that is reported as no discount.
    if (!std::isfinite(percent))
        return 0;
    return truncate(std::round(percent));
}
