#pragma once

#include "app/core/models/v2_profile.h"
#include "app/core/models/request_device_model.h"
#include "app/core/models/profile_model.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class LunaveoApiClient;

// The account's viewing profiles on the v2 API: the list, the avatar
// catalogue, the plan's profile limit, creating, changing and deleting a
// profile, and its four-digit PIN. One request per operation; the callers
// put their own time-outs and retries around the calls. Every failure of the
// client reaches the caller unchanged, except in fetchMaxProfiles.
class V2ProfilesService
{
public:
    virtual ~V2ProfilesService() = default;

    // GET "/profiles", in the server's order. With an empty avatar map the
    // avatar catalogue is loaded first (a failure leaves it empty). No body
    // gives an empty list; an answer that is not a list throws JsonTypeError.
    virtual QCoro::Task<QList<V2Profile>> fetchProfiles(QHash<QString, V2ProfileAvatar> avatarsById = {});
    // The same list as the account page's legacy envelope: only "data" set.
    virtual QCoro::Task<ProfileModel> fetchProfileModel();
    // GET "/profiles/avatars", with "type" ("kids" or "adult") when given.
    virtual QCoro::Task<QList<V2ProfileAvatar>> fetchAvatars(std::optional<QString> profileType = std::nullopt);
    // "maxProfiles" of the subscription's plan; 1 when it cannot be read or
    // the request fails. Never throws.
    virtual QCoro::Task<int> fetchMaxProfiles();
    // "maxProfiles" of the plan in a "/subscription" answer, wrapped or not;
    // 1 when it cannot be read.
    static int maxProfilesOf(const QVariant &data);
    // POST "/profiles"; with `lock` and a PIN of exactly 4 characters the PIN
    // is set at once and the profile comes back locked. A PIN of another
    // length leaves the profile unlocked and sends no PIN.
    virtual QCoro::Task<V2Profile> createProfile(QString name, QString type, std::optional<QString> avatarId, bool lock,
                                         QString pin);
    virtual QCoro::Task<V2Profile> updateProfile(QString id, QString name, QString type, std::optional<QString> avatarId);
    // Deleting the selected profile also unselects it and forgets its PIN.
    virtual QCoro::Task<> deleteProfile(QString id);
    virtual QCoro::Task<> setPin(QString id, QString pin);
    // `pin` is the current PIN.
    virtual QCoro::Task<> removePin(QString id, QString pin);
    // The PIN token, handed to the session with its expiry (which selects
    // the profile); nothing when the answer carries no token. A wrong PIN
    // throws the client's exception.
    virtual QCoro::Task<std::optional<QString>> verifyPin(QString id, QString pin);

    // The names a first profile carries until the user's own name is taken:
    // "profile 1", "profile1", "پروفایل ۱", "پروفایل 1" (trimmed, any case).
    static bool isDefaultProfileName(const QString &name);
};

// Confirms a television's sign-in code for the signed-in account.
class V2TvService
{
public:

    // POST "/tv/auth/confirm" with the code as given, the stored device id
    // (made as "tv-" and the time in milliseconds, and stored, only when the
    // key is missing) and the platform "ios". Throws ServiceStateError
    // without an access token; every object answer becomes a model.
    QCoro::Task<RequestDeviceModel> confirmTvCode(QString code);

    static QString signedOutMessage();
};
