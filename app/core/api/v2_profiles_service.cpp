/*
 * Sends the profile, avatar, subscription and TV sign-in requests and turns their answers into
 * models. A call builds its body or path first, awaits the shared client, then checks the answer's
 * shape before a model is read from it. The list and avatar parsers are plain functions, so the
 * coroutines hold only the order of requests. Selection and PIN state live in V2Session, which is
 * touched here only after the server has accepted a delete or a PIN. Confirming a TV code also
 * needs an access token and a device id, which is created and stored on first use.
 */
#include "app/core/api/v2_profiles_service.h"

#include "app/core/api/api_path.h"
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/subscription_payload.h"
#include "app/core/api/v2_service_support.h"
#include "app/core/api/v2_session.h"
#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "platform/clock.h"
#include "toolkit/service_registry.h"

#include <QJsonObject>

#include <limits>

using namespace RecordJson;
using namespace V2Services;

namespace {
const QString kProfilesRecord = QStringLiteral("V2ProfilesService");
const QString kProfiles = QStringLiteral("profiles");

// Only the exact lower-case "kids" maps to itself; other text, such as "Kids" or an empty type,
// gives "adult".
QString maturityOf(const QString &type)
{
    return type == QLatin1String("kids") ? QStringLiteral("kids") : QStringLiteral("adult");
}

// Shared by create and update, so both send the same fields and derive the maturity level from the
// type instead of taking it from the caller.
QJsonObject profileBody(const QString &name, const QString &type, const std::optional<QString> &avatarId)
{
    QJsonObject body{{QStringLiteral("name"), name.trimmed()},
                     {QStringLiteral("type"), type},
                     {QStringLiteral("maturityLevel"), maturityOf(type)}};
    // Without an avatar id the key is left out of the body altogether, not sent as null.
    if (avatarId)
        body.insert(QStringLiteral("avatarId"), *avatarId);
    return body;
}

// A list answer: no body is an empty list, any other shape a type error.
QVariantList listAnswer(const QVariant &data, const QString &what)
{
    // A body of blank text, such as a lone newline, counts as no body too; other text goes on to
    // requireList.
    if (isNull(data) || (data.typeId() == QMetaType::QString && data.toString().trimmed().isEmpty()))
        return {};
    return requireList(data, kProfilesRecord, what);
}

// Keeps the order of the answer. An element goes through requireMapElement instead of being
// skipped, so a malformed entry is not dropped silently.
QList<V2Profile> profilesOf(const QVariant &data, const QHash<QString, V2ProfileAvatar> &avatarsById)
{
    QList<V2Profile> profiles;
    // An empty catalogue is passed as a null pointer, which keeps "no catalogue" distinct from a
    // catalogue that lacks one avatar. The pointer refers to the caller's map and is handed over
    // only for the parsing call.
    for (const QVariant &element : listAnswer(data, QStringLiteral("/profiles")))
        profiles.append(V2Profile::fromJson(requireMapElement(element, QStringLiteral("/profiles"), kProfilesRecord),
                                            avatarsById.isEmpty() ? nullptr : &avatarsById));
    return profiles;
}

QList<V2ProfileAvatar> avatarsOf(const QVariant &data)
{
    QList<V2ProfileAvatar> avatars;
    for (const QVariant &element : listAnswer(data, QStringLiteral("/profiles/avatars")))
        avatars.append(V2ProfileAvatar::fromJson(requireMapElement(element, QStringLiteral("/profiles/avatars"), kProfilesRecord)));
    return avatars;
}

// Holds an absent value as an explicit null, so the key still exists in the map that receives it.
QVariant nullable(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant::fromValue(nullptr);
}
} // namespace


// Avatars are a decoration here: their request may fail without failing the profile list, while an
// error of "/profiles" itself goes to the caller. The map is taken by value because it is filled
// locally and must outlive the awaits.
QCoro::Task<QList<V2Profile>> V2ProfilesService::fetchProfiles(QHash<QString, V2ProfileAvatar> avatarsById)
{
    if (avatarsById.isEmpty()) {
        try {
            const QList<V2ProfileAvatar> avatars = co_await fetchAvatars();
            // Indexing by id lets a profile's avatar be looked up directly; if an id occurs twice,
            // the later entry replaces the earlier one.
            for (const V2ProfileAvatar &avatar : avatars)
                avatarsById.insert(avatar.id, avatar);
        } catch (...) {
            avatarsById.clear();
        }
    }
    const HttpResponse response = co_await apiClient().get(QStringLiteral("/profiles"));
    co_return profilesOf(response.data, avatarsById);
}

// Runs fetchProfiles with an empty map, so the avatar catalogue is requested as well. The stored
// user id is read once and repeated in the entries, since they belong to one account.
QCoro::Task<ProfileModel> V2ProfilesService::fetchProfileModel()
{
    const QList<V2Profile> profiles = co_await fetchProfiles();
    const QVariant userId = localStoreRead(StoredKeys::v2UserId);
    QList<ProfileModelData> data;
    for (const V2Profile &profile : profiles) {
        ProfileModelData entry;
        entry.fullName = profile.name;
        if (userId.isValid() && !userId.isNull())
            entry.userAuth = userId.toString();
        entry.pic = profile.avatarUrl;
        entry.signInMethod = QStringLiteral("phone_number");
        // The v2 fields travel along in "raw" under their own names. Avatar fields without a value
        // stay in the map as null.
        entry.raw = QVariantMap{{QStringLiteral("id"), profile.id},
                                {QStringLiteral("name"), profile.name},
                                {QStringLiteral("type"), profile.type},
                                {QStringLiteral("maturityLevel"), profile.maturityLevel},
                                {QStringLiteral("isLocked"), profile.isLocked},
                                {QStringLiteral("avatarId"), nullable(profile.avatarId)},
                                {QStringLiteral("avatarUrl"), nullable(profile.avatarUrl)}};
        data.append(entry);
    }
    ProfileModel model;
    model.data = data;
    co_return model;
}

QCoro::Task<QList<V2ProfileAvatar>> V2ProfilesService::fetchAvatars(std::optional<QString> profileType)
{
    QVariantMap query;
    if (profileType)
        query.insert(QStringLiteral("type"), *profileType);
    const HttpResponse response = co_await apiClient().get(QStringLiteral("/profiles/avatars"), query);
    co_return avatarsOf(response.data);
}

// Only the request sits inside the try. A failure gives 1, the same fallback maxProfilesOf uses
// for an unreadable plan, so callers cannot tell the two apart.
QCoro::Task<int> V2ProfilesService::fetchMaxProfiles()
{
    QVariant data;
    try {
        const HttpResponse response = co_await apiClient().get(QStringLiteral("/subscription"));
        data = response.data;
    } catch (...) {
        co_return 1;
    }
    co_return maxProfilesOf(data);
}

// Looks for the plan in the unwrapped payload first and at the top level second, and reads the
// limit from whichever is a map.
int V2ProfilesService::maxProfilesOf(const QVariant &data)
{
    if (kindOf(data) != Kind::Map)
        return 1;
    // The plan of the unwrapped subscription; the top level still counts when
    // that object carries none.
    const QString planKey = QStringLiteral("plan");
    QVariant plan;
    if (const std::optional<QVariantMap> unwrapped = unwrapSubscriptionPayload(data))
        plan = unwrapped->value(planKey);
    if (kindOf(plan) != Kind::Map)
        plan = data.toMap().value(planKey);
    if (kindOf(plan) != Kind::Map)
        return 1;
    const QVariant max = plan.toMap().value(QStringLiteral("maxProfiles"));
    // Clamps before narrowing to int, since a direct cast could wrap: 5 stays 5, -3 becomes 0 and
    // 3000000000 becomes 2147483647. A zero from the server stays 0; the fallback of 1 is for a
    // missing value or another kind.
    switch (kindOf(max)) {
    case Kind::Integer:
        return int(qBound(qint64(0), max.toLongLong(), qint64(std::numeric_limits<int>::max())));
    case Kind::Real:
        return int(qBound(qint64(0), truncate(max.toDouble()), qint64(std::numeric_limits<int>::max())));
    default:
        return 1;
    }
}

// Creates the profile first, because the PIN request needs the id found in the answer. The
// arguments are values, so the PIN is still valid after the first await.
QCoro::Task<V2Profile> V2ProfilesService::createProfile(QString name, QString type, std::optional<QString> avatarId,
                                                        bool lock, QString pin)
{
    const QJsonObject body = profileBody(name, type, avatarId);
    const HttpResponse response = co_await apiClient().post(QStringLiteral("/profiles"), body);
    const V2Profile created = V2Profile::fromJson(requireObject(response.data, kProfilesRecord, QStringLiteral("/profiles")));
    if (!lock || pin.size() != 4)
        co_return created;
    co_await setPin(created.id, pin);
    // The answer was produced before the PIN was set, so a locked copy is returned in place of a
    // second fetch.
    co_return created.asLocked();
}

QCoro::Task<V2Profile> V2ProfilesService::updateProfile(QString id, QString name, QString type,
                                                        std::optional<QString> avatarId)
{
    const QString path = apiPath({kProfiles, id});
    const QJsonObject body = profileBody(name, type, avatarId);
    const HttpResponse response = co_await apiClient().patch(path, body);
    // The path serves as the label for the shape check as well, so it is built once and kept.
    co_return V2Profile::fromJson(requireObject(response.data, kProfilesRecord, path));
}

QCoro::Task<> V2ProfilesService::deleteProfile(QString id)
{
    const QString path = apiPath({kProfiles, id});
    co_await apiClient().del(path);
    // Compared only after the delete has returned: when the request throws, the selection and its
    // PIN stay as they were. Deleting a profile that is not selected leaves the session alone.
    if (storedProfileId() == id) {
        V2Session &session = locator().get<V2Session>();
        co_await session.selectProfile(QString());
        co_await session.clearProfilePin();
    }
}

QCoro::Task<> V2ProfilesService::setPin(QString id, QString pin)
{
    const QString path = apiPath({kProfiles, id, QStringLiteral("set-pin")});
    const QJsonObject body{{QStringLiteral("pin"), pin}};
    co_await apiClient().post(path, body);
}

QCoro::Task<> V2ProfilesService::removePin(QString id, QString pin)
{
    const QString path = apiPath({kProfiles, id, QStringLiteral("remove-pin")});
    const QJsonObject body{{QStringLiteral("pin"), pin}};
    co_await apiClient().post(path, body);
}

// Separates two outcomes: an answer without a usable token gives nothing and leaves the session
// unchanged, while a token is stored in the session before it is returned.
QCoro::Task<std::optional<QString>> V2ProfilesService::verifyPin(QString id, QString pin)
{
    const QString path = apiPath({kProfiles, id, QStringLiteral("verify-pin")});
    const QJsonObject body{{QStringLiteral("pin"), pin}};
    const HttpResponse response = co_await apiClient().post(path, body);
    if (kindOf(response.data) != Kind::Map)
        co_return std::nullopt;
    const QVariantMap answer = response.data.toMap();
    const QString token = textFormAt(answer, QStringLiteral("pin_token")).value_or(QString());
    if (token.isEmpty())
        co_return std::nullopt;
    // Awaited before returning, so a caller that receives the token finds the session already
    // updated. The expiry may be absent and is passed on that way.
    co_await locator().get<V2Session>().setProfilePin(token, id, textFormAt(answer, QStringLiteral("pin_verified_until")));
    co_return token;
}

// Trims only the ends and lowers the case: " Profile 1 " matches, but two spaces before the digit
// do not. The Persian name is listed with both a Persian and a Latin digit, as lowering the case
// does not unify them.
bool V2ProfilesService::isDefaultProfileName(const QString &name)
{
    static const QStringList defaults = {QStringLiteral("profile 1"), QStringLiteral("profile1"),
                                         QStringLiteral("پروفایل ۱"), QStringLiteral("پروفایل 1")};
    return defaults.contains(name.trimmed().toLower());
}


QString V2TvService::signedOutMessage()
{
    return QStringLiteral("برای ثبت دستگاه باید وارد حساب شوید. یک\u200cبار خارج و دوباره وارد شوید.");
}

// Checks the sign-in first, so a signed-out caller gets the exception before a device id is
// created or a request is sent.
QCoro::Task<RequestDeviceModel> V2TvService::confirmTvCode(QString code)
{
    const std::optional<QString> token = co_await locator().get<V2Session>().accessToken();
    if (!token || token->isEmpty())
        throw ServiceStateError(signedOutMessage());

    // A new id is stored before the request. If the confirmation then fails, the next attempt
    // finds the same id instead of making another.
    std::optional<QString> deviceId = storedDeviceId();
    if (!deviceId) {
        deviceId = QStringLiteral("tv-") + QString::number(Clock::instance().nowMs());
        co_await localStoreWrite(StoredKeys::v2DeviceId, *deviceId);
    }

    const QString path = QStringLiteral("/tv/auth/confirm");
    const QJsonObject body{{QStringLiteral("code"), code},
                           {QStringLiteral("device_id"), *deviceId},
                           {QStringLiteral("platform"), QStringLiteral("ios")}};
    const HttpResponse response = co_await apiClient().post(path, body);
    const QVariantMap answer = requireObject(response.data, QStringLiteral("V2TvService"), path);

    RequestDeviceModel model;
    // A missing status reads as "error" and ends in the last branch. Success needs both the flag
    // and "confirmed": a "confirmed" status with a false flag is reported as an invalid code. Only
    // the success branch fills the device data.
    const QString status = textFormAt(answer, QStringLiteral("status"), QStringLiteral("error"));
    if (flag(answer, QStringLiteral("success")) && status == QLatin1String("confirmed")) {
        model.status = QStringLiteral("success");
        model.message = QStringLiteral("دستگاه ثبت شد");
        DeviceData data;
        data.status = QStringLiteral("confirmed");
        model.data = data;
    } else if (status == QLatin1String("expired")) {
        model.status = QStringLiteral("error");
        model.message = QStringLiteral("کد منقضی شده است. روی تلویزیون کد جدید بگیرید.");
    } else {
        model.status = QStringLiteral("error");
        model.message = QStringLiteral("کد نامعتبر است یا قبلاً استفاده شده");
    }
    co_return model;
}
