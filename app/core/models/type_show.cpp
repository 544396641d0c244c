/*
 * Reads a small record leniently, taking texts and numbers as text and treating other kinds of
 * value as absent. Writing gives a fixed set of four keys.
 */
#include "app/core/models/type_show.h"

#include "app/core/utils/record_json.h"

using namespace RecordJson;

namespace {
std::optional<QString> scalarText(const QVariantMap &json, const QString &key)
{
    const QVariant v = json.value(key);
    switch (kindOf(v)) {
    case Kind::Text:
    case Kind::Integer:
    case Kind::Real:
        return textForm(v);
    // Null, a flag, a list or an object ends here as absent, not as an error.
    default:
        return std::nullopt;
    }
}
}

TypeShow TypeShow::fromJson(const QVariantMap &json)
{
    TypeShow t;
    t.id = scalarText(json, QStringLiteral("id"));
    t.typeShow = scalarText(json, QStringLiteral("typeShow"));
    t.typeShowTitle = scalarText(json, QStringLiteral("typeShowTitle"));
    t.iconUrl = scalarText(json, QStringLiteral("iconUrl"));
    // "icon" is also used when "iconUrl" exists but holds no text or number. Writing uses
    // "iconUrl" whichever key supplied the value.
    if (!t.iconUrl)
        t.iconUrl = scalarText(json, QStringLiteral("icon"));
    return t;
}

QJsonObject TypeShow::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), jsonText(id));
    o.insert(QStringLiteral("typeShow"), jsonText(typeShow));
    o.insert(QStringLiteral("typeShowTitle"), jsonText(typeShowTitle));
    o.insert(QStringLiteral("iconUrl"), jsonText(iconUrl));
    return o;
}
