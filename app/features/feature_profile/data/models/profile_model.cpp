/*
 * Converts profile records between JSON and the model types, and rebuilds the user's own record
 * from the store. The envelope leaves each entry of its list to ProfileModelData in both
 * directions. A JsonTypeError is caught in fromStorage alone; the other readers let it pass to
 * their caller.
 */
#include "app/features/feature_profile/data/models/profile_model.h"

#include "app/core/utils/json_read.h"
#include "platform/debug_log.h"
#include "platform/key_value_store.h"
#include "app/core/services/stored_keys.h"

#include <QJsonArray>

ProfileModelData ProfileModelData::fromJson(const QJsonObject &json)
{
    using JsonRead::strictText;
    ProfileModelData profile;
    // The whole object is kept beside the five typed fields. toJson does not consult it, so keys
    // without a field of their own are not written back.
    profile.raw = json;
    profile.fullName = strictText(json, QStringLiteral("full_name"));
    profile.userAuth = strictText(json, QStringLiteral("user_auth"));
    profile.lastName = strictText(json, QStringLiteral("last_name"));
    profile.pic = strictText(json, QStringLiteral("pic"));
    profile.signInMethod = strictText(json, QStringLiteral("sign_in_method"));
    return profile;
}

QJsonObject ProfileModelData::toJson() const
{
    using JsonRead::orNull;
    return QJsonObject{{QStringLiteral("full_name"), orNull(fullName)},
                       {QStringLiteral("user_auth"), orNull(userAuth)},
                       {QStringLiteral("last_name"), orNull(lastName)},
                       {QStringLiteral("pic"), orNull(pic)},
                       {QStringLiteral("sign_in_method"), orNull(signInMethod)}};
}

// Tries two sources in order: the full record, then the name and identity stored under their own
// keys. A record that is missing, not a map or of the wrong shape leads to the second source,
// where last name, picture and sign-in method stay at their defaults.
ProfileModelData ProfileModelData::fromStorage()
{
    const KeyValueStore &store = KeyValueStore::instance();
    const QVariant stored = store.read(StoredKeys::userProfile);
    if (stored.typeId() == QMetaType::QVariantMap) {
        try {
            return fromJson(QJsonObject::fromVariantMap(stored.toMap()));
        } catch (const JsonTypeError &error) {
            // A damaged stored record must not take the settings pages down;
            // the names kept beside it still describe the user.
            logWarning(QStringLiteral("[Profile] stored user_profile unreadable: ") + error.message());
        }
    }
    ProfileModelData profile;
    const QVariant name = store.read(StoredKeys::fullName);
    const QVariant auth = store.read(StoredKeys::userAuth);
    profile.fullName = name.isValid() ? name.toString() : QString();
    profile.userAuth = auth.isValid() ? auth.toString() : QString();
    return profile;
}

ProfileModel ProfileModel::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    const QString dataKey = QStringLiteral("data");
    ProfileModel envelope;
    envelope.status = strictText(json, QStringLiteral("status"));
    envelope.message = strictText(json, QStringLiteral("message"));
    // An absent list and an empty one stay distinct: `"data": []` gives an empty list, a missing
    // key leaves `data` unset, and toJson writes the key only when it is set.
    if (isPresent(json, dataKey)) {
        // Entries are collected aside first. One entry that throws ends the whole conversion, so a
        // caller gets no partly filled envelope.
        QList<ProfileModelData> items;
        for (const QJsonValue &entry : list(json, dataKey))
            items.append(ProfileModelData::fromJson(element(entry, dataKey)));
        envelope.data = items;
    }
    return envelope;
}

QJsonObject ProfileModel::toJson() const
{
    QJsonObject json{{QStringLiteral("status"), JsonRead::orNull(status)},
                     {QStringLiteral("message"), JsonRead::orNull(message)}};
    if (data) {
        QJsonArray items;
        for (const ProfileModelData &item : *data)
            items.append(item.toJson());
        json.insert(QStringLiteral("data"), items);
    }
    return json;
}
