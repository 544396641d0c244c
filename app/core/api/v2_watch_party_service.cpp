/*
 * Turns watch party actions into API calls and their answers into models. Most methods follow one
 * path: take the selected profile, build the path and body, wait for the client, then read the
 * answer through partyFromBody(), recordsAt() or requireObject(). Methods that need a profile
 * throw before sending anything, whereas a few reads and leave() quietly do nothing without one.
 * The service keeps no state of its own between calls, and HTTP failures pass through to the
 * caller.
 */
#include "app/core/api/v2_watch_party_service.h"

#include "app/core/api/api_path.h"
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_service_support.h"

#include <QJsonObject>

using namespace RecordJson;
using namespace V2Services;

namespace {
const QString kWatchPartyRecord = QStringLiteral("V2WatchPartyService");
const QString kParties = QStringLiteral("watch-parties");

// The selected profile, or ServiceStateError before any request.
QString requireProfile()
{
    // The callers are coroutines, so the exception thrown here is kept in their task and surfaces
    // when that task is awaited, not at the call itself.
    const QString profileId = storedProfileId();
    if (profileId.isEmpty())
        throw ServiceStateError(V2WatchPartyService::profileRequiredMessage());
    return profileId;
}

void addDevice(QJsonObject &body)
{
    // With no stored id the field is left out altogether; a stored empty text is still sent.
    if (const std::optional<QString> deviceId = storedDeviceId())
        body.insert(QStringLiteral("device_id"), *deviceId);
}

template<typename Record>
QList<Record> recordsAt(const QVariant &answer, const QString &key, const QString &path)
{
    QList<Record> records;
    // An answer without the list gives no records, while an answer that is not an object throws.
    // Elements are not filtered, and the records keep the order of the answer.
    for (const QVariant &element : listAt(requireObject(answer, kWatchPartyRecord, path), key, kWatchPartyRecord))
        records.append(Record::fromJson(requireMapElement(element, key, kWatchPartyRecord)));
    return records;
}
} // namespace


// Accepts three shapes: the party under "party", under "data", or as the answer itself. A wrapper
// counts only if it holds an object: with "party" null and an object under "data", "data" is read,
// and with a list under "data" and no "party", the whole answer is taken as the party.
WatchPartyModel V2WatchPartyService::partyFromBody(const QVariant &body)
{
    if (kindOf(body) != Kind::Map)
        throw ServiceStateError(invalidAnswerMessage());
    const QVariantMap answer = body.toMap();
    for (const char *key : {"party", "data"}) {
        const QVariant inner = answer.value(QString::fromLatin1(key));
        if (kindOf(inner) == Kind::Map)
            return WatchPartyModel::fromJson(inner.toMap());
    }
    return WatchPartyModel::fromJson(answer);
}

QCoro::Task<WatchPartyModel> V2WatchPartyService::create(QString contentId, QString contentType, QString visibility)
{
    const QString profileId = requireProfile();
    QJsonObject body{{profileIdField, profileId},
                     {QStringLiteral("content_type"), contentType},
                     {QStringLiteral("content_id"), contentId}};
    addDevice(body);
    // "private" leaves the body without the field; another word, such as "public", is sent as
    // given.
    if (visibility != QLatin1String("private"))
        body.insert(QStringLiteral("visibility"), visibility);
    const HttpResponse response = co_await apiClient().post(QStringLiteral("/watch-parties"), body);
    co_return partyFromBody(response.data);
}

QCoro::Task<WatchPartyModel> V2WatchPartyService::join(QString id)
{
    const QString profileId = requireProfile();
    const QString path = apiPath({kParties, id, QStringLiteral("join")});
    QJsonObject body{{profileIdField, profileId}};
    addDevice(body);
    const HttpResponse response = co_await apiClient().post(path, body);
    co_return partyFromBody(response.data);
}

QCoro::Task<WatchPartyModel> V2WatchPartyService::joinByInviteCode(QString code)
{
    const QString profileId = requireProfile();
    // The code travels in the body under a fixed path, unlike join(), which puts the party's id in
    // the path. It is upper-cased but not trimmed: "ab12" goes out as "AB12", and blanks around it
    // stay.
    QJsonObject body{{QStringLiteral("invite_code"), code.toUpper()}, {profileIdField, profileId}};
    addDevice(body);
    const HttpResponse response = co_await apiClient().post(QStringLiteral("/watch-parties/join"), body);
    co_return partyFromBody(response.data);
}

QCoro::Task<WatchPartyModel> V2WatchPartyService::fetchParty(QString id)
{
    const QString profileId = requireProfile();
    const QString path = apiPath({kParties, id});
    // A GET has no body here, so the profile goes in the query.
    const QVariantMap query{{profileIdField, profileId}};
    const HttpResponse response = co_await apiClient().get(path, query);
    co_return partyFromBody(response.data);
}

QCoro::Task<WatchPartyModel> V2WatchPartyService::start(QString id)
{
    const QString profileId = requireProfile();
    const QString path = apiPath({kParties, id, QStringLiteral("start")});
    const QJsonObject body{{profileIdField, profileId}};
    const HttpResponse response = co_await apiClient().post(path, body);
    const QVariant answer = response.data;
    if (kindOf(answer) != Kind::Map)
        throw ServiceStateError(invalidAnswerMessage());
    // Stricter than partyFromBody(): the party must be under "party", and neither "data" nor a
    // bare party is accepted. A missing one throws a type error, while an answer that is no object
    // at all throws ServiceStateError, so callers can meet both.
    const QVariant party = answer.toMap().value(QStringLiteral("party"));
    co_return WatchPartyModel::fromJson(requireObject(party, kWatchPartyRecord, QStringLiteral("party")));
}

QCoro::Task<std::optional<WatchPartyModel>> V2WatchPartyService::fetchActive()
{
    const QString profileId = storedProfileId();
    // Having no profile is treated as having no active party, so this can be called before one is
    // selected.
    if (profileId.isEmpty())
        co_return std::nullopt;
    const QString path = QStringLiteral("/watch-parties/active");
    const QVariantMap query{{profileIdField, profileId}};
    const HttpResponse response = co_await apiClient().get(path, query);
    const QVariantMap answer = requireObject(response.data, kWatchPartyRecord, path);
    const QVariant party = answer.value(QStringLiteral("party"));
    // A null or missing "party" is the normal answer for no active party. Only an answer that is
    // not an object is an error, thrown just above.
    if (kindOf(party) != Kind::Map)
        co_return std::nullopt;
    co_return WatchPartyModel::fromJson(party.toMap());
}

QCoro::Task<> V2WatchPartyService::leave(QString id)
{
    const QString profileId = storedProfileId();
    // Without a profile no request goes out and the caller sees a normal return. With one, the
    // answer is ignored but a failed request still throws.
    if (profileId.isEmpty())
        co_return;
    const QString path = apiPath({kParties, id, QStringLiteral("leave")});
    const QJsonObject body{{profileIdField, profileId}};
    co_await apiClient().post(path, body);
}

QCoro::Task<WatchPartyModel> V2WatchPartyService::enableGuestControls(QString id)
{
    const QString profileId = requireProfile();
    const QString path = apiPath({kParties, id, QStringLiteral("settings")});
    // The value is fixed to true, so this method can switch guest controls on but not off.
    const QJsonObject body{{profileIdField, profileId}, {QStringLiteral("guest_controls"), true}};
    const HttpResponse response = co_await apiClient().patch(path, body);
    co_return partyFromBody(response.data);
}

QCoro::Task<> V2WatchPartyService::kickMember(QString id, QString targetProfileId, bool ban)
{
    const QString profileId = requireProfile();
    const QString path = apiPath({kParties, id, QStringLiteral("kick")});
    // "profile_id" is the profile that acts and "target_profile_id" the one to remove; swapping
    // them would aim the kick at the caller. "ban" is sent even when false.
    const QJsonObject body{{profileIdField, profileId},
                           {QStringLiteral("target_profile_id"), targetProfileId},
                           {QStringLiteral("ban"), ban}};
    co_await apiClient().post(path, body);
}

QCoro::Task<QList<WatchPartyChatMessage>> V2WatchPartyService::fetchMessages(QString id)
{
    const QString profileId = storedProfileId();
    // The empty list is also what a party without messages gives, so callers cannot tell the two
    // cases apart.
    if (profileId.isEmpty())
        co_return QList<WatchPartyChatMessage>();
    const QString path = apiPath({kParties, id, QStringLiteral("messages")});
    // One request asks for at most 50 messages, and no position is sent for fetching further ones.
    const QVariantMap query{{profileIdField, profileId}, {QStringLiteral("limit"), 50}};
    const HttpResponse response = co_await apiClient().get(path, query);
    co_return recordsAt<WatchPartyChatMessage>(response.data, QStringLiteral("messages"), path);
}

QCoro::Task<> V2WatchPartyService::reportMessage(QString id, QString messageId)
{
    const QString profileId = requireProfile();
    // The party and the message are both named in the path; the body carries just the reporting
    // profile.
    const QString path = apiPath({kParties, id, QStringLiteral("messages"), messageId, QStringLiteral("report")});
    const QJsonObject body{{profileIdField, profileId}};
    co_await apiClient().post(path, body);
}

QCoro::Task<QVariantMap> V2WatchPartyService::heartbeat(QString id)
{
    const QString profileId = requireProfile();
    const QString path = apiPath({kParties, id, QStringLiteral("heartbeat")});
    // The body says 60 whatever time has passed since the last call, so keeping a matching pace is
    // up to the caller.
    const QJsonObject body{{profileIdField, profileId}, {QStringLiteral("seconds"), 60}};
    const HttpResponse response = co_await apiClient().post(path, body);
    co_return requireObject(response.data, kWatchPartyRecord, path);
}

QCoro::Task<QList<WatchPartyEventModel>> V2WatchPartyService::browseRooms()
{
    const QString path = QStringLiteral("/watch-parties/browse");
    const HttpResponse response = co_await apiClient().get(path);
    // Rooms are read into the same model as events, from the key "rooms" instead of "events".
    // Neither list needs a selected profile.
    co_return recordsAt<WatchPartyEventModel>(response.data, QStringLiteral("rooms"), path);
}

QCoro::Task<QList<WatchPartyEventModel>> V2WatchPartyService::fetchEvents()
{
    const QString path = QStringLiteral("/watch-parties/events");
    const HttpResponse response = co_await apiClient().get(path);
    co_return recordsAt<WatchPartyEventModel>(response.data, QStringLiteral("events"), path);
}

QCoro::Task<> V2WatchPartyService::setEventReminder(QString eventId)
{
    const QString profileId = requireProfile();
    // The id here is that of an event and sits below "events", so a party's id does not fit.
    const QString path = apiPath({kParties, QStringLiteral("events"), eventId, QStringLiteral("remind")});
    const QJsonObject body{{profileIdField, profileId}};
    co_await apiClient().post(path, body);
}

QCoro::Task<> V2WatchPartyService::cancelEventReminder(QString eventId)
{
    const QString profileId = requireProfile();
    // Cancelling is a POST to its own path below "remind", with the same body as setting the
    // reminder, and not a DELETE.
    const QString path =
        apiPath({kParties, QStringLiteral("events"), eventId, QStringLiteral("remind"), QStringLiteral("cancel")});
    const QJsonObject body{{profileIdField, profileId}};
    co_await apiClient().post(path, body);
}

QCoro::Task<QVariantMap> V2WatchPartyService::fetchIceConfig()
{
    const QString path = QStringLiteral("/watch-parties/ice-config");
    const HttpResponse response = co_await apiClient().get(path);
    // Only the outer shape is checked. The object is handed over as received, so the caller has to
    // check the fields it reads.
    co_return requireObject(response.data, kWatchPartyRecord, path);
}
