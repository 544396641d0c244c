#pragma once

#include "app/core/models/playback_manifest.h"

#include <QList>
#include <QString>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

struct Video;
struct EpisoidsData;

// What a playback start is for.
struct PlaybackContentTarget
{
    QString contentType; // "movie" or "episode"
    QString contentId;

    bool operator==(const PlaybackContentTarget &) const = default;
};

// The player's playback sessions on the v2 interface: start one for a film or
// an episode, renew its token, report progress and problems, stop it. One
// instance lives in the service registry.
//
// The current session's id is kept in the key-value store
// ("v2_playback_session_id"), where the player's reporters find it. Its
// playback token is a secret and is kept in memory only: a token that an
// earlier version left in the store is removed whenever the session is
// stored or forgotten.
class V2PlaybackService
{
public:
    virtual ~V2PlaybackService() = default;

    // POST "/playback/start" for the selected profile and this device; the
    // session of the answer becomes the stored one (an answer without a
    // session id forgets the stored session). Throws std::logic_error "Profile
    // or device not set" without a profile or a device id, and the client's
    // HttpException (the server's error code in it) for a refused start.
    virtual QCoro::Task<PlaybackManifest> start(QString contentId, QString contentType);
    // POST "/playback/renew" for `sessionId` with `token` (default: the
    // stored session and token): a manifest of the session, the new (or kept)
    // token, the stream URL and its expiry. The new token is stored only
    // while the renewed session is the stored one. Absent without a session
    // and token, and on any failure.
    virtual QCoro::Task<std::optional<PlaybackManifest>> renew(std::optional<QString> sessionId = std::nullopt,
                                                               std::optional<QString> token = std::nullopt);
    // POST "/playback/progress", then the "video_progress_updated" event.
    // Nothing without a selected profile; failures reach the caller.
    virtual QCoro::Task<> reportProgress(QString contentId, QString contentType, qint64 durationSeconds,
                                 qint64 positionSeconds, std::optional<QString> sessionId = std::nullopt);
    // POST "/playback/report" ("note" only when non-empty). Nothing without a
    // selected profile; answers whether the report was sent. Failures reach
    // the caller.
    QCoro::Task<bool> reportProblem(QString category, QString note, QString sessionId);
    // POST "/playback/stop" for `sessionId` (default: the stored session);
    // nothing without one. Never throws. The stored session is forgotten,
    // whether the request succeeded or not, only while it is still the one
    // stopped: a closing player never ends the session of a newer one.
    virtual QCoro::Task<> stop(qint64 positionSeconds = 0, std::optional<QString> sessionId = std::nullopt);

    std::optional<QString> storedSessionId() const;
    std::optional<QString> storedPlaybackToken() const;

    static inline const QString sessionIdKey = QStringLiteral("v2_playback_session_id");
    static inline const QString contentIdKey = QStringLiteral("v2_playback_content_id");
    static inline const QString contentTypeKey = QStringLiteral("v2_playback_content_type");
    static inline const QString profileOrDeviceMissing = QStringLiteral("Profile or device not set");
    static inline const QString emptyStreamMessage = QStringLiteral("لینک پخش از سرور خالی برگشت");

private:
    // Stores the session id (an empty one forgets the session) and keeps a
    // non-empty token.
    QCoro::Task<> storeSession(QString sessionId, QString playbackToken);
    QCoro::Task<> forgetSession();

    std::optional<QString> m_playbackToken;
};

// The target of a start for a title record: the explicit pair when both are
// given, else the episode of the list at the clamped index, else the record
// itself ("movie" for a film, "episode" otherwise). Absent when nothing names
// an id.
std::optional<PlaybackContentTarget> playbackContentTarget(const Video &video, const QString &contentId,
                                                           const QString &contentType, int episoidIndex,
                                                           const QList<EpisoidsData> &episoidList);

// The stream for a title record (the player route and the watch party):
// chooses the target, stores it as the content being played, starts the
// session and sets the record's 1080, 720 and 480 links to the stream.
// Absent in legacy mode or without a target; throws std::logic_error "لینک
// پخش از سرور خالی برگشت" when the session has no stream URL, and start's
// errors. The record is shared so the caller sees the links once the start
// ends, even if it stopped waiting.
QCoro::Task<std::optional<PlaybackManifest>> startPlaybackForVideo(std::shared_ptr<Video> video, QString contentId,
                                                                   QString contentType, int episoidIndex,
                                                                   QList<EpisoidsData> episoidList);
