/*
 * Converts a genre record between a variant map, a JSON object and a typed value. Reading turns
 * null into an empty optional and writing turns that back into null, so an absent field stays
 * distinct from empty text.
 */
#include "app/core/models/zhanner.h"

namespace {
std::optional<QString> zhannerText(const QVariantMap &json, const QString &key)
{
    // A missing key yields an invalid variant, so the next test covers both absent and null.
    const QVariant value = json.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

QJsonValue zhannerJsonText(const std::optional<QString> &text) { return text ? QJsonValue(*text) : QJsonValue(); }
} // namespace

Zhanner Zhanner::fromJson(const QVariantMap &json)
{
    return Zhanner{zhannerText(json, QStringLiteral("id")), zhannerText(json, QStringLiteral("tag")),
                   zhannerText(json, QStringLiteral("pics"))};
}

QJsonObject Zhanner::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), zhannerJsonText(id));
    json.insert(QStringLiteral("tag"), zhannerJsonText(tag));
    json.insert(QStringLiteral("pics"), zhannerJsonText(pics));
    return json;
}

std::optional<Zhanner> Zhanner::fromVariant(const QVariant &value)
{
    // The exact type is tested first, so a typed value is returned without passing through a map.
    if (value.metaType() == QMetaType::fromType<Zhanner>())
        return value.value<Zhanner>();
    if (value.typeId() == QMetaType::QVariantMap)
        return fromJson(value.toMap());
    return std::nullopt;
}
