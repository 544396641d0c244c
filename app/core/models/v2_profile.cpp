#include "app/core/models/v2_profile.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

std::optional<QString> jsonTextForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (std::trunc(d) == d && std::abs(d) < 9.007199254740992e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return std::nullopt;
}

namespace {
QString textOr(const QJsonObject &json, const char *key, const QString &fallback)
{
    return jsonTextForm(json.value(QLatin1String(key))).value_or(fallback);
}
} // namespace

V2ProfileAvatar V2ProfileAvatar::fromJson(const QJsonObject &json)
{
    return V2ProfileAvatar{textOr(json, "id", QString()), textOr(json, "name", QString()),
                           textOr(json, "imageUrl", QString())};
}

V2Profile V2Profile::fromJson(const QJsonObject &json, const QHash<QString, V2ProfileAvatar> *avatars)
{
    V2Profile profile;
    profile.id = textOr(json, "id", QString());
    profile.name = textOr(json, "name", profile.name);
    profile.type = textOr(json, "type", profile.type);
    profile.maturityLevel = textOr(json, "maturityLevel", profile.maturityLevel);
    const QJsonValue locked = json.value(QLatin1String("isLocked"));
    profile.isLocked = locked.isBool() && locked.toBool();
    profile.avatarId = jsonTextForm(json.value(QLatin1String("avatarId")));
    if (avatars && profile.avatarId) {
        const auto it = avatars->constFind(*profile.avatarId);
        if (it != avatars->constEnd())
            profile.avatarUrl = it->imageUrl;
    }
    return profile;
}

V2Profile V2Profile::asLocked() const
{
    V2Profile copy = *this;
    copy.isLocked = true;
    return copy;
}
