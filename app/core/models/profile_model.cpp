/*
 * Turns the account-profile envelope and its entries into typed records and back, and rebuilds the
 * signed-in user's profile from the key-value store. Reading runs from the envelope down to its
 * entries, and a JsonTypeError raised by one entry leaves through the envelope reader, so no
 * partly filled envelope is returned. The storage reader reuses the same entry reader but catches
 * that error, because it has a second source to fall back on: the name and account stored as
 * separate values.
 */
#include "app/core/models/profile_model.h"

#include "app/core/utils/record_json.h"
#include "platform/debug_log.h"
#include "platform/key_value_store.h"
#include "app/core/services/stored_keys.h"

#include <QJsonArray>

ProfileModelData ProfileModelData::fromJson(const QVariantMap &json)
{
    using RecordJson::optText;
    const QString record = QStringLiteral("ProfileModelData");
    ProfileModelData profile;
    profile.raw = json;
    profile.fullName = optText(json, QStringLiteral("full_name"), record);
    profile.userAuth = optText(json, QStringLiteral("user_auth"), record);
    profile.lastName = optText(json, QStringLiteral("last_name"), record);
    profile.pic = optText(json, QStringLiteral("pic"), record);
    profile.signInMethod = optText(json, QStringLiteral("sign_in_method"), record);
    return profile;
}

QJsonObject ProfileModelData::toJson() const
{
    using RecordJson::jsonText;
    return QJsonObject{{QStringLiteral("full_name"), jsonText(fullName)},
                       {QStringLiteral("user_auth"), jsonText(userAuth)},
                       {QStringLiteral("last_name"), jsonText(lastName)},
                       {QStringLiteral("pic"), jsonText(pic)},
                       {QStringLiteral("sign_in_method"), jsonText(signInMethod)}};
}

ProfileModelData ProfileModelData::fromStorage()
{
    const KeyValueStore &store = KeyValueStore::instance();
    const QVariant stored = store.read(StoredKeys::userProfile);
    // Only a stored map is parsed. A missing value or one of another type skips this block without
    // a log line and goes straight to the separately stored name and account.
    if (stored.typeId() == QMetaType::QVariantMap) {
        try {
            ProfileModelData profile = fromJson(stored.toMap());
            // Records written without the account (the set-up guard's name
            // map, a phone sign-in's empty identity) still belong to the
            // signed-in account kept beside them.
            if (profile.userAuth.value_or(QString()).isEmpty()) {
                // Only a non-empty text fills the gap; otherwise userAuth keeps what the map gave,
                // absent or empty. The raw map is left as stored, so it can lack the account that
                // userAuth now shows.
                const QVariant auth = store.read(StoredKeys::userAuth);
                if (auth.typeId() == QMetaType::QString && !auth.toString().isEmpty())
                    profile.userAuth = auth.toString();
            }
            return profile;
        } catch (const JsonTypeError &error) {
            // A damaged stored record must not take the settings pages down;
            // the names kept beside it still describe the user.
            logWarning(QStringLiteral("[Profile] stored user_profile unreadable: ") + error.message());
        }
    }
    // Reached both when no map is stored and when reading it threw. Here fullName and userAuth are
    // present even if nothing was stored, holding an empty text, so a caller has to test for
    // emptiness and not just for presence.
    ProfileModelData profile;
    const QVariant name = store.read(StoredKeys::fullName);
    const QVariant auth = store.read(StoredKeys::userAuth);
    profile.fullName = name.isValid() ? name.toString() : QString();
    profile.userAuth = auth.isValid() ? auth.toString() : QString();
    return profile;
}

ProfileModel ProfileModel::fromJson(const QVariantMap &json)
{
    using namespace RecordJson;
    const QString record = QStringLiteral("ProfileModel");
    const QString dataKey = QStringLiteral("data");
    ProfileModel envelope;
    envelope.status = optText(json, QStringLiteral("status"), record);
    envelope.message = optText(json, QStringLiteral("message"), record);
    if (const auto entries = optList(json, dataKey, record)) {
        // The list is filled first and assigned afterwards, so an empty "data" list gives a
        // present, empty list, while a missing or null "data" leaves the member absent.
        QList<ProfileModelData> items;
        for (const QVariant &entry : *entries)
            items.append(ProfileModelData::fromJson(requireMapElement(entry, dataKey, record)));
        envelope.data = items;
    }
    return envelope;
}

QJsonObject ProfileModel::toJson() const
{
    QJsonObject json{{QStringLiteral("status"), RecordJson::jsonText(status)},
                     {QStringLiteral("message"), RecordJson::jsonText(message)}};
    // The difference between absent and empty survives writing: an absent list writes no "data"
    // key, an empty one writes an empty array.
    if (data) {
        QJsonArray items;
        for (const ProfileModelData &item : *data)
            items.append(item.toJson());
        json.insert(QStringLiteral("data"), items);
    }
    return json;
}
