#pragma once

#include "app/core/models/watch_party_chat_message.h"
#include "app/core/models/watch_party_event_model.h"
#include "app/core/models/watch_party_model.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class LunaveoApiClient;

// The REST side of watch parties: rooms, their moderation and chat history,
// public rooms and scheduled events, the voice relay configuration and the
// playback heartbeat that charges party minutes. The acting profile and the
// device are the stored "v2_profile_id" and "v2_device_id", read at each
// call. Without a profile most operations throw ServiceStateError("Profile
// required") before any request; fetchActive, leave and fetchMessages send
// nothing and answer empty instead. The client's failures (with the server's
// WATCH_PARTY_* error codes) reach the caller unchanged.
class V2WatchPartyService
{
public:

    // "visibility" is sent only when it is not "private".
    QCoro::Task<WatchPartyModel> create(QString contentId, QString contentType,
                                        QString visibility = QStringLiteral("private"));
    QCoro::Task<WatchPartyModel> join(QString id);
    // The code is sent in upper case, otherwise as given.
    QCoro::Task<WatchPartyModel> joinByInviteCode(QString code);
    QCoro::Task<WatchPartyModel> fetchParty(QString id);
    QCoro::Task<WatchPartyModel> start(QString id);
    // The profile's running room, or nothing (also without a profile).
    QCoro::Task<std::optional<WatchPartyModel>> fetchActive();
    QCoro::Task<> leave(QString id);
    QCoro::Task<WatchPartyModel> enableGuestControls(QString id);
    QCoro::Task<> kickMember(QString id, QString targetProfileId, bool ban);
    // The last 50 chat lines.
    QCoro::Task<QList<WatchPartyChatMessage>> fetchMessages(QString id);
    QCoro::Task<> reportMessage(QString id, QString messageId);
    // Charges a minute of party time; the answer object tells the quota use.
    QCoro::Task<QVariantMap> heartbeat(QString id);
    QCoro::Task<QList<WatchPartyEventModel>> browseRooms();
    QCoro::Task<QList<WatchPartyEventModel>> fetchEvents();
    QCoro::Task<> setEventReminder(QString eventId);
    QCoro::Task<> cancelEventReminder(QString eventId);
    // The answer object; its "ice_servers" feed the voice connection.
    QCoro::Task<QVariantMap> fetchIceConfig();

    static QString profileRequiredMessage() { return QStringLiteral("Profile required"); }
    static QString invalidAnswerMessage() { return QStringLiteral("پاسخ سرور نامعتبر است"); }

private:
    // The room of an answer: "party", else "data", else the object itself;
    // ServiceStateError when the answer is not an object.
    static WatchPartyModel partyFromBody(const QVariant &body);
};
