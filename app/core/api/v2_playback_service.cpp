/*
 * Runs a playback session against the v2 API: starts it, renews its token, reports progress and
 * problems, and stops it. The session id is kept in the local store and the token in this object's
 * memory, so a new service object finds the id but no token, and cannot renew until it is given
 * both or starts a session. Other calls can run while a request is under way, so renewing and
 * stopping compare the stored id with their own before they change it. The free function at the
 * end picks what to play, starts the session and puts the stream's address into the video.
 */
#include "app/core/api/v2_playback_service.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_analytics_service.h"
#include "app/core/api/v2_service_support.h"
#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "app/core/utils/flexible_date.h"
#include "app/core/utils/record_json.h"
#include "app/core/models/video.h"
#include "app/core/models/eposiod.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QJsonObject>

#include <algorithm>
#include <stdexcept>

using V2Services::apiClient;

namespace {
// Where older versions kept the playback token, in the clear.
const QString legacyTokenKey = QStringLiteral("v2_playback_token");

// An empty stored text counts as missing, so callers have one case to test.
std::optional<QString> storedText(const QString &key)
{
    const QString value = localStoreAsText(key);
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

// Request bodies. (g++ 12 refuses QStringLiteral inside a braced list in a
// coroutine, so the bodies are built here.)
QJsonObject startBody(const QString &profileId, const QString &contentType, const QString &contentId,
                      const QString &deviceId)
{
    // The platform is a fixed text and is not read from the system.
    return QJsonObject{
        {QStringLiteral("profile_id"), profileId}, {QStringLiteral("content_type"), contentType},
        {QStringLiteral("content_id"), contentId}, {QStringLiteral("device_id"), deviceId},
        {QStringLiteral("platform"), QStringLiteral("macos")},
    };
}

QJsonObject renewBody(const QString &sessionId, const QString &token)
{
    return QJsonObject{{QStringLiteral("session_id"), sessionId}, {QStringLiteral("playback_token"), token}};
}

QJsonObject progressBody(const QString &profileId, const QString &contentType, const QString &contentId,
                         qint64 positionSeconds, qint64 durationSeconds, const std::optional<QString> &sessionId)
{
    QJsonObject body{
        {QStringLiteral("profile_id"), profileId},
        {QStringLiteral("content_type"), contentType},
        {QStringLiteral("content_id"), contentId},
        {QStringLiteral("position_seconds"), positionSeconds},
        {QStringLiteral("duration_seconds"), durationSeconds},
    };
    // An unset session is left out of the body; one that is set goes out as it is.
    if (sessionId)
        body.insert(QStringLiteral("session_id"), *sessionId);
    return body;
}

QJsonObject reportBody(const QString &profileId, const QString &sessionId, const QString &category,
                       const QString &note)
{
    QJsonObject body{
        {QStringLiteral("profile_id"), profileId},
        {QStringLiteral("session_id"), sessionId},
        {QStringLiteral("category"), category},
    };
    // A report without a note has no "note" key, rather than an empty one.
    if (!note.isEmpty())
        body.insert(QStringLiteral("note"), note);
    return body;
}

QJsonObject stopBody(const QString &sessionId, qint64 positionSeconds)
{
    // The key here is "position_sec", while the progress body uses "position_seconds"; the two
    // requests name the same kind of value differently.
    return QJsonObject{{QStringLiteral("session_id"), sessionId}, {QStringLiteral("position_sec"), positionSeconds}};
}
} // namespace

std::optional<QString> V2PlaybackService::storedSessionId() const
{
    return storedText(sessionIdKey);
}

std::optional<QString> V2PlaybackService::storedPlaybackToken() const
{
    // The token is looked up in memory alone; the store's old key is removed by this class but not
    // read.
    if (m_playbackToken && !m_playbackToken->isEmpty())
        return m_playbackToken;
    return std::nullopt;
}

QCoro::Task<> V2PlaybackService::storeSession(QString sessionId, QString playbackToken)
{
    // An empty id means there is no session to keep, so the token goes as well and does not
    // outlive its session.
    if (sessionId.isEmpty()) {
        co_await forgetSession();
        co_return;
    }
    if (!playbackToken.isEmpty())
        m_playbackToken = playbackToken;
    co_await localStoreWrite(sessionIdKey, sessionId);
    // Repeated with each stored session, so a token left in the store under the old key is gone
    // after the first one.
    co_await localStoreRemove(legacyTokenKey);
}

QCoro::Task<> V2PlaybackService::forgetSession()
{
    // Done before the first wait, so the token is no longer handed out while the store is still
    // being written.
    m_playbackToken.reset();
    const QStringList keys = {sessionIdKey, legacyTokenKey};
    co_await localStoreRemoveKeys(keys);
}

QCoro::Task<PlaybackManifest> V2PlaybackService::start(QString contentId, QString contentType)
{
    const std::optional<QString> profileId = storedText(StoredKeys::v2ProfileId);
    const std::optional<QString> deviceId = storedText(StoredKeys::v2DeviceId);
    // Both ids are needed, and the exception comes before any request. Progress and problem
    // reports differ: without a profile they return quietly.
    if (!profileId || !deviceId)
        throw std::logic_error(profileOrDeviceMissing.toStdString());

    const HttpResponse response = co_await apiClient().post(
        QStringLiteral("/playback/start"), startBody(*profileId, contentType, contentId, *deviceId));
    // Checked by hand because toMap() gives an empty map for other types, which would hide a wrong
    // answer behind missing fields.
    if (response.data.typeId() != QMetaType::QVariantMap)
        throw RecordJson::typeError(QStringLiteral("PlaybackManifest"), QStringLiteral("(answer)"),
                                    QStringLiteral("an object"), response.data);
    const PlaybackManifest manifest = PlaybackManifest::fromJson(response.data.toMap());
    // Stored before the manifest is handed out, so a later renewal or stop finds the session
    // without being told its id. A manifest with an empty id clears the stored session instead.
    co_await storeSession(manifest.sessionId, manifest.playbackToken);
    co_return manifest;
}

QCoro::Task<std::optional<PlaybackManifest>> V2PlaybackService::renew(std::optional<QString> givenSession,
                                                                      std::optional<QString> givenToken)
{
    // The arguments count as a pair. With an id but no token, both are taken from what is stored,
    // so an id is not joined with the token of another session.
    const bool given = givenSession && !givenSession->isEmpty() && givenToken && !givenToken->isEmpty();
    const std::optional<QString> sessionId = given ? givenSession : storedSessionId();
    const std::optional<QString> token = given ? givenToken : storedPlaybackToken();
    if (!sessionId || !token)
        co_return std::nullopt;
    try {
        const HttpResponse response =
            co_await apiClient().post(QStringLiteral("/playback/renew"), renewBody(*sessionId, *token));
        // This exception does not leave the method: the handler below logs it and the result is
        // nothing.
        if (response.data.typeId() != QMetaType::QVariantMap)
            throw RecordJson::typeError(QStringLiteral("renewal"), QStringLiteral("(answer)"),
                                        QStringLiteral("an object"), response.data);
        const QVariantMap answer = response.data.toMap();
        const QVariantMap stream =
            RecordJson::optMap(answer, QStringLiteral("stream"), QStringLiteral("renewal")).value_or(QVariantMap());
        QString newToken = RecordJson::textFormAt(answer, QStringLiteral("playback_token"), QString());
        // An answer without a new token means the present one is carried on.
        if (newToken.isEmpty())
            newToken = *token;

        // The player may have stopped this session, or started another,
        // while the renewal was under way: only the session still stored
        // takes the new token. A renewal of the stored session asked for
        // without naming it is dropped then.
        if (storedSessionId() == sessionId)
            co_await storeSession(*sessionId, newToken);
        else if (!given) {
            debugLog(QStringLiteral("ℹ️ [Playback] renewal of a session no longer current dropped"));
            co_return std::nullopt;
        }

        // A renewal of a named session that is not the stored one gets here too: its caller
        // receives the manifest while the stored session stays untouched. The address is empty
        // when the answer has no stream, so the caller has to check it.
        PlaybackManifest manifest;
        manifest.sessionId = *sessionId;
        manifest.playbackToken = newToken;
        manifest.streamUrl = RecordJson::textFormAt(stream, QStringLiteral("url"), QString());
        manifest.streamType = QStringLiteral("hls");
        // The expiry stays at its default when the answer gives none.
        if (const auto expires = RecordJson::textFormAt(stream, QStringLiteral("expires_at")))
            manifest.expiresAt = parseIsoDateTime(*expires);
        co_return manifest;
    } catch (...) {
        logWarning(QStringLiteral("[Playback] renewal failed: ") + describeException(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<> V2PlaybackService::reportProgress(QString contentId, QString contentType, qint64 durationSeconds,
                                                qint64 positionSeconds, std::optional<QString> sessionId)
{
    const std::optional<QString> profileId = storedText(StoredKeys::v2ProfileId);
    if (!profileId)
        co_return;
    // Position goes before duration here, the reverse of this method's own parameters. Both are
    // plain numbers of the same type, so a mix-up would compile.
    co_await apiClient().post(QStringLiteral("/playback/progress"),
                              progressBody(*profileId, contentType, contentId, positionSeconds, durationSeconds,
                                           sessionId));
    // Analytics is optional: nothing happens when the registry has no such service. A failed
    // progress request throws above, so it is not counted here.
    if (V2AnalyticsService *analytics = locator().find<V2AnalyticsService>())
        co_await analytics->trackVideoProgress(contentId, durationSeconds, positionSeconds);
}

// False means that no profile is stored and nothing was sent. A failed request is not turned into
// false but reaches the caller as an exception.
QCoro::Task<bool> V2PlaybackService::reportProblem(QString category, QString note, QString sessionId)
{
    const std::optional<QString> profileId = storedText(StoredKeys::v2ProfileId);
    if (!profileId)
        co_return false;
    co_await apiClient().post(QStringLiteral("/playback/report"), reportBody(*profileId, sessionId, category, note));
    co_return true;
}

QCoro::Task<> V2PlaybackService::stop(qint64 positionSeconds, std::optional<QString> sessionId)
{
    // A given id that is empty counts as not given, and the stored session is stopped instead.
    const std::optional<QString> session = sessionId && !sessionId->isEmpty() ? sessionId : storedSessionId();
    if (!session)
        co_return;
    try {
        co_await apiClient().post(QStringLiteral("/playback/stop"), stopBody(*session, positionSeconds));
    } catch (...) {
        // A failed request is logged and goes no further, so the session is still forgotten below
        // and playback ends on the device even without the server's word.
        logWarning(QStringLiteral("[Playback] stop not confirmed: ") + describeException(std::current_exception()));
    }
    // Another session may have been stored during the wait: when stopping "A" finds "B" stored,
    // "B" and its token have to stay.
    if (storedSessionId() == session)
        co_await forgetSession();
}

std::optional<PlaybackContentTarget> playbackContentTarget(const Video &video, const QString &contentId,
                                                           const QString &contentType, int episoidIndex,
                                                           const QList<EpisoidsData> &episoidList)
{
    // The given pair is used when both parts are there; with one of them empty, both are worked
    // out anew from the episodes or the video.
    if (!contentId.isEmpty() && !contentType.isEmpty())
        return PlaybackContentTarget{contentType, contentId};
    if (!episoidList.isEmpty()) {
        // Brings the index into the list: with three episodes, 7 becomes 2 and -1 becomes 0. The
        // list must not be empty, or the upper bound would be -1, below the lower one, which
        // std::clamp does not allow.
        const int index = std::clamp(episoidIndex, 0, int(episoidList.size()) - 1);
        const QString episodeId = episoidList.at(index).id.value_or(QString()).trimmed();
        // A chosen episode without an id does not end the search; the video's own id is tried
        // next.
        if (!episodeId.isEmpty())
            return PlaybackContentTarget{QStringLiteral("episode"), episodeId};
    }
    const QString id = video.id.value_or(QString()).trimmed();
    if (id.isEmpty())
        return std::nullopt;
    // Every type other than these two, "session" or none at all included, is played as an episode.
    const bool film = video.type == QStringLiteral("video") || video.type == QStringLiteral("movie");
    return PlaybackContentTarget{film ? QStringLiteral("movie") : QStringLiteral("episode"), id};
}

// The video is held by a shared pointer taken by value, as its addresses are written after several
// waits, when the caller may have let go of it.
QCoro::Task<std::optional<PlaybackManifest>> startPlaybackForVideo(std::shared_ptr<Video> video, QString contentId,
                                                                   QString contentType, int episoidIndex,
                                                                   QList<EpisoidsData> episoidList)
{
    if (!useV2Api() || !video)
        co_return std::nullopt;
    const std::optional<PlaybackContentTarget> target =
        playbackContentTarget(*video, contentId, contentType, episoidIndex, episoidList);
    if (!target)
        co_return std::nullopt;
    // Both keys are written in one turn of the event loop, so they share one
    // rewrite of the store instead of waiting for two in a row; the start
    // request goes out once both are kept.
    QCoro::Task<> idWritten = localStoreWrite(V2PlaybackService::contentIdKey, target->contentId);
    // A QCoro task starts running when it is called, not when it is awaited, so both writes are
    // under way before the first wait below.
    QCoro::Task<> typeWritten = localStoreWrite(V2PlaybackService::contentTypeKey, target->contentType);
    co_await idWritten;
    co_await typeWritten;

    // The service is held for the request: the registry may drop it (a reset
    // of the services) before the answer comes.
    const std::shared_ptr<V2PlaybackService> playback = locator().getShared<V2PlaybackService>();
    const PlaybackManifest manifest = co_await playback->start(target->contentId, target->contentType);
    const QString url = manifest.streamUrl.trimmed();
    // The session has already been stored by the start when this throws, so a stop without an id
    // can still end it.
    if (url.isEmpty())
        throw std::logic_error(V2PlaybackService::emptyStreamMessage.toStdString());
    // The three qualities share one address, so choosing another of them leads to the same stream.
    video->quality_1080 = url;
    video->quality_720 = url;
    video->quality_480 = url;
    co_return manifest;
}
