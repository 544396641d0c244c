/*
 * Turns v2 profile and avatar maps into records and back. An avatar's image is not taken from the
 * profile map: the caller first reads the avatars into a hash keyed by id, and the profile reader
 * looks its avatarId up there.
 */
#include "app/core/models/v2_profile.h"

#include "app/core/utils/record_json.h"

namespace {
QString textOr(const QVariantMap &json, const char *key, const QString &fallback)
{
    return RecordJson::textFormAt(json, QLatin1String(key), fallback);
}
} // namespace

V2ProfileAvatar V2ProfileAvatar::fromJson(const QVariantMap &json)
{
    return V2ProfileAvatar{textOr(json, "id", QString()), textOr(json, "name", QString()),
                           textOr(json, "imageUrl", QString())};
}

V2Profile V2Profile::fromJson(const QVariantMap &json, const QHash<QString, V2ProfileAvatar> *avatars)
{
    V2Profile profile;
    profile.id = textOr(json, "id", QString());
    // The field's own initial value serves as the fallback, so the defaults are kept only in the
    // struct.
    profile.name = textOr(json, "name", profile.name);
    profile.type = textOr(json, "type", profile.type);
    profile.maturityLevel = textOr(json, "maturityLevel", profile.maturityLevel);
    profile.isLocked = RecordJson::flag(json, QStringLiteral("isLocked"));
    // No fallback is passed, so a missing id stays absent and the lookup below is skipped.
    profile.avatarId = RecordJson::textFormAt(json, QStringLiteral("avatarId"));
    if (avatars && profile.avatarId) {
        const auto it = avatars->constFind(*profile.avatarId);
        // An id that isn't in the hash leaves avatarUrl unset.
        if (it != avatars->constEnd())
            profile.avatarUrl = it->imageUrl;
    }
    return profile;
}

QVariantMap V2Profile::toJson() const
{
    QVariantMap json{{QStringLiteral("id"), id},
                     {QStringLiteral("name"), name},
                     {QStringLiteral("type"), type},
                     {QStringLiteral("maturityLevel"), maturityLevel},
                     {QStringLiteral("isLocked"), isLocked}};
    if (avatarId)
        json.insert(QStringLiteral("avatarId"), *avatarId);
    if (avatarUrl)
        json.insert(QStringLiteral("avatarUrl"), *avatarUrl);
    return json;
}

V2Profile V2Profile::asLocked() const
{
    V2Profile copy = *this;
    copy.isLocked = true;
    return copy;
}
