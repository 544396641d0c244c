/*
 * Drives the playback service against a running sandbox server and checks both ends of a call:
 * what the service returns and stores, and what the server received or now holds. A test starts a
 * session, lets renew, progress, report or stop work from the stored id and token, then reads the
 * sandbox's state and request log through the helpers. Scripted failures and altered answers must
 * be set before the call they are meant for. Later tests cover choosing what to play for a title
 * record and walking the HLS playlists down to their segments.
 */
#include "app/core/api/v2_analytics_service.h"
#include "app/core/api/v2_playback_service.h"
#include "app/core/models/video.h"
#include "app/core/models/eposiod.h"
#include "platform/dotenv.h"
#include "platform/key_value_store.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_app.h"
#include "toolkit/service_registry.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {
// Looked up on each use rather than kept, so that after a test puts a new service in the registry
// this returns the new one.
V2PlaybackService &playback() { return locator().get<V2PlaybackService>(); }

QJsonObject playbackState() { return Sandbox::instance().control("GET", "playback/state").toObject(); }

// Searches the server's list of sessions. An unknown id gives an empty object, whose "state" reads
// as an empty string, so a comparison with "stopped" or "active" fails instead of crashing.
QJsonObject sandboxSession(const QString &id)
{
    for (const QJsonValue &session : playbackState().value("sessions").toArray()) {
        if (session["session_id"].toString() == id)
            return session.toObject();
    }
    return {};
}

// Callers pass just the fields of the start answer they want changed, such as a null session_id,
// and must do so before the start() it is meant for.
void setStartExtra(const QJsonObject &extra)
{
    Sandbox::instance().control("POST", "playback/options", {{"extra", extra}});
}

// The key-value file as it is on disk.
QByteArray storeFile()
{
    QFile file(KeyValueStore::instance().path());
    // A file that cannot be opened reads as empty, which would satisfy any "does not contain"
    // check. A caller should first check for something that must be there.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes the newest request to the path. With nothing logged it returns an empty object, so
// comparing with an expected body fails, but a "field is absent" check would pass; such a check
// needs an earlier request to the same path.
QJsonObject lastBody(const QString &path)
{
    const QJsonArray log = Sandbox::instance().requests(0, path);
    return log.isEmpty() ? QJsonObject() : log.last()["body"]["json"].toObject();
}

EpisoidsData episode(const QString &id)
{
    EpisoidsData e;
    e.id = id;
    return e;
}

// A plain GET of a media address: status and body.
QCoro::Task<std::pair<int, QByteArray>> fetchMedia(QString url)
{
    HttpClient client;
    RequestOptions options;
    // Segments are binary, so the body is asked for as raw bytes and playlists are turned into
    // text by the caller.
    options.responseType = ResponseType::bytes;
    try {
        // The address is a by-value parameter, so the coroutine's own frame holds it during the
        // wait. A reference to a caller's temporary could dangle once the coroutine is suspended.
        const HttpResponse response = co_await client.get(url, {}, options);
        co_return std::make_pair(response.statusCode, response.body);
    } catch (const HttpException &error) {
        // A failure that carries no HTTP status becomes 0, so the caller's comparison with 200
        // fails with a readable value instead of an exception leaving the test.
        co_return std::make_pair(error.statusCode().value_or(0), QByteArray());
    }
}

// The URIs a playlist names: its non-comment lines and the URI="..." of its
// tags, resolved against the playlist's own address.
QStringList playlistUris(const QUrl &base, const QByteArray &playlist)
{
    QStringList uris;
    // Group 1 is the text between the quotes: a tag holding URI="audio/a.m3u8" gives audio/a.m3u8.
    // Being static, the pattern is compiled once for all calls.
    static const QRegularExpression uriAttribute(QStringLiteral("URI=\"([^\"]+)\""));
    for (const QString &line : QString::fromUtf8(playlist).split(QLatin1Char('\n'))) {
        // Trimming also drops the carriage return left by CRLF line ends, which would otherwise
        // become part of the address.
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        // In a playlist a line without # is an address. Relative to a base ending in
        // /x/master.m3u8, the line v1/index.m3u8 becomes /x/v1/index.m3u8; an absolute address
        // stays as it is.
        if (!trimmed.startsWith(QLatin1Char('#'))) {
            uris << base.resolved(QUrl(trimmed)).toString();
            continue;
        }
        // One address per tag line is taken. Tags without a URI attribute, such as segment
        // durations, add nothing.
        const auto match = uriAttribute.match(trimmed);
        if (match.hasMatch())
            uris << base.resolved(QUrl(match.captured(1))).toString();
    }
    return uris;
}
} // namespace

// Qt Test calls init() and cleanup() around each test function and around each row of a
// data-driven one, so rows share no SandboxApp and can run in any order.
class TestItV2PlaybackService : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxApp> m_app;

private Q_SLOTS:
    // A failure here makes Qt Test skip the test functions, so a sandbox that did not start is
    // reported once with its own error.
    void initTestCase() { QVERIFY2(Sandbox::instance().isRunning(), qPrintable(Sandbox::instance().error())); }
    // The request counts that tests compare with 0 or 1 rely on beginning from a new app. The
    // sign-in supplies the profile id pf_1001 that later appears in the request bodies.
    void init()
    {
        m_app = std::make_unique<SandboxApp>();
        m_app->signIn(QStringLiteral("pf_1001"));
    }
    // Destroys the app before the next init(). Assigning a new one there would otherwise construct
    // it while the old one was still alive.
    void cleanup() { m_app.reset(); }

    // A whole session: start, renew, progress, report, stop, with what the
    // server saw and what is stored after each step. The playback token is
    // only ever in memory.
    void sessionRoundTrip()
    {
        const PlaybackManifest started = runTask(playback().start(QStringLiteral("mv_101"), QStringLiteral("movie")));
        QVERIFY(!started.sessionId.isEmpty());
        QVERIFY(started.streamUrl.startsWith(Sandbox::instance().url() + "/media/hls/"));
        QCOMPARE(started.audios.size(), 2);
        QCOMPARE(started.subtitles.size(), 2);
        QVERIFY(started.intro);
        // The whole object is compared, so an extra field fails the test just as a missing or
        // wrong one does.
        QCOMPARE(lastBody("/api/playback/start"),
                 (QJsonObject{{"profile_id", "pf_1001"}, {"content_type", "movie"}, {"content_id", "mv_101"},
                              {"device_id", "dev-sandbox"}, {"platform", "macos"}}));
        QCOMPARE(playback().storedSessionId(), started.sessionId);
        QCOMPARE(playback().storedPlaybackToken(), started.playbackToken);

        // renew() takes no arguments: it works from the id and token that start() stored, which is
        // why those two were checked first.
        const std::optional<PlaybackManifest> renewed = runTask(playback().renew());
        QVERIFY(renewed);
        QCOMPARE(renewed->sessionId, started.sessionId);
        QVERIFY(renewed->playbackToken != started.playbackToken);
        // The new token must equal the one the server now holds for this session, not merely
        // differ from the first.
        QCOMPARE(renewed->playbackToken, sandboxSession(started.sessionId)["token"].toString());
        QCOMPARE(renewed->streamUrl, started.streamUrl);
        QVERIFY(renewed->expiresAt);
        // The renewal brings a new token and expiry but no quality list, so a renewed manifest
        // cannot simply replace the one from start().
        QVERIFY(renewed->qualities.isEmpty());
        QCOMPARE(playback().storedPlaybackToken(), renewed->playbackToken);

        runTask(playback().reportProgress(QStringLiteral("mv_101"), QStringLiteral("movie"), 6, 2, started.sessionId));
        QCOMPARE(lastBody("/api/playback/progress")["session_id"].toString(), started.sessionId);
        // The progress report also leaves one event in the analytics queue, in addition to the
        // request itself.
        QCOMPARE(locator().get<V2AnalyticsService>().queuedCount(), 1);
        // With no session id passed, the key is left out of the body altogether, even though a
        // session is still stored. The earlier report makes sure the log is not empty, so the
        // absence check means something.
        runTask(playback().reportProgress(QStringLiteral("mv_101"), QStringLiteral("movie"), 6, 3));
        QVERIFY(!lastBody("/api/playback/progress").contains("session_id"));

        // The empty description is dropped from the body rather than sent as an empty string, as
        // the exact comparison below shows.
        QVERIFY(runTask(playback().reportProblem(QStringLiteral("audio_issue"), QString(), started.sessionId)));
        QCOMPARE(lastBody("/api/playback/report"),
                 (QJsonObject{{"profile_id", "pf_1001"}, {"session_id", started.sessionId}, {"category", "audio_issue"}}));

        // Read while the session is still open, since stop() clears the stored id. Finding the id
        // first proves the file was really read, which gives the three absence checks below their
        // value.
        const QByteArray file = storeFile();
        QVERIFY(file.contains(started.sessionId.toUtf8()));
        QVERIFY(!file.contains(started.playbackToken.toUtf8()));
        QVERIFY(!file.contains(renewed->playbackToken.toUtf8()));
        QVERIFY(!file.contains("v2_playback_token"));

        // Without an id, stop() acts on the stored session. The 4 arrives at the server as
        // stop_position_sec.
        runTask(playback().stop(4));
        QCOMPARE(sandboxSession(started.sessionId)["state"].toString(), QStringLiteral("stopped"));
        QCOMPARE(sandboxSession(started.sessionId)["stop_position_sec"].toInt(), 4);
        QVERIFY(!playback().storedSessionId());
        QVERIFY(!playback().storedPlaybackToken());
    }

    // The first start stores an id and token; the second answer has no id, so both must go. If
    // they stayed, renew() would keep the mv_101 session going while mv_105 plays. With nothing
    // stored it returns nothing and sends no request.
    void startWithoutSessionIdForgetsTheSession()
    {
        runTask(playback().start(QStringLiteral("mv_101"), QStringLiteral("movie")));
        setStartExtra({{"session_id", QJsonValue::Null}});
        runTask(playback().start(QStringLiteral("mv_105"), QStringLiteral("movie")));
        QVERIFY(!playback().storedSessionId());
        QVERIFY(!playback().storedPlaybackToken());
        QVERIFY(!runTask(playback().renew()));
        QCOMPARE(m_app->count("/api/playback/renew"), 0);
    }

    // The id and the token are stored independently. The second answer replaces the id, but its
    // empty token is not written, so the store then holds the second session's id beside the first
    // session's token.
    void startWithEmptyTokenKeepsTheOldOne()
    {
        const PlaybackManifest first = runTask(playback().start(QStringLiteral("mv_101"), QStringLiteral("movie")));
        setStartExtra({{"playback_token", ""}});
        const PlaybackManifest second = runTask(playback().start(QStringLiteral("mv_105"), QStringLiteral("movie")));
        QCOMPARE(playback().storedSessionId(), second.sessionId);
        QCOMPARE(playback().storedPlaybackToken(), first.playbackToken);
    }

    void renewAnswers_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<bool>("keepsToken");
        // hasUrl stands for the expiry too, because both values come from the answer's "stream"
        // object and are present or missing together.
        QTest::addColumn<bool>("hasUrl");
        QTest::newRow("no token: the old one is kept")
            << QJsonObject{{"stream", QJsonObject{{"url", "https://cdn.invalid/a.m3u8"}, {"expires_at", "2031-01-01T00:00:00Z"}}}}
            << true << true;
        QTest::newRow("no stream: empty URL, no expiry") << QJsonObject{{"playback_token", "pt_new"}} << false << false;
    }
    void renewAnswers()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(bool, keepsToken);
        QFETCH(bool, hasUrl);
        const PlaybackManifest started = runTask(playback().start(QStringLiteral("mv_101"), QStringLiteral("movie")));
        // Set after start(), and for the renew path alone, so the session being renewed is a
        // normal one.
        Sandbox::instance().setAnswer({{"path", "/api/playback/renew"}, {"json", answer}});
        const std::optional<PlaybackManifest> renewed = runTask(playback().renew());
        QVERIFY(renewed);
        // The expected token is checked in two places, the returned manifest and the store: a kept
        // token must also be filled into the manifest, not left empty there.
        const QString token = keepsToken ? started.playbackToken : QStringLiteral("pt_new");
        QCOMPARE(renewed->playbackToken, token);
        QCOMPARE(playback().storedPlaybackToken(), token);
        QCOMPARE(playback().storedSessionId(), started.sessionId);
        QCOMPARE(!renewed->streamUrl.isEmpty(), hasUrl);
        QCOMPARE(renewed->expiresAt.has_value(), hasUrl);
        // The request carries the token from start() whatever the answer was, so the new token is
        // not used before the server has issued it.
        QCOMPARE(lastBody("/api/playback/renew"),
                 (QJsonObject{{"session_id", started.sessionId}, {"playback_token", started.playbackToken}}));
    }

    // A renewal the server refuses (a wrong token) is nothing, not an error.
    void renewRefusedIsAbsent()
    {
        const PlaybackManifest started = runTask(playback().start(QStringLiteral("mv_101"), QStringLiteral("movie")));
        // The service would send the right token, so the refusal has to be scripted.
        Sandbox::instance().control("POST", "playback/fail", {{"endpoint", "renew"}, {"error_code", "PLAYBACK_TOKEN_INVALID"}});
        QVERIFY(!runTask(playback().renew()));
        QCOMPARE(playback().storedPlaybackToken(), started.playbackToken);
    }

    // After a restart the session id is still stored but its token is not:
    // nothing is sent.
    void renewWithoutTokenSendsNothing()
    {
        runTask(playback().start(QStringLiteral("mv_101"), QStringLiteral("movie")));
        // Replacing the service plays the part of a restart: the new instance has no token in
        // memory, while the key-value store still has the session id.
        locator().put<V2PlaybackService>(std::make_shared<V2PlaybackService>());
        QVERIFY(playback().storedSessionId());
        QVERIFY(!runTask(playback().renew()));
        QCOMPARE(m_app->count("/api/playback/renew"), 0);
    }

    // The three cases share one app, so their order matters: the count of 1 after the failed stop
    // is right because the first stop sent nothing.
    void stopRules()
    {
        // Nothing stored: nothing sent.
        runTask(playback().stop());
        QCOMPARE(m_app->count("/api/playback/stop"), 0);

        // A failed stop still forgets.
        runTask(playback().start(QStringLiteral("mv_101"), QStringLiteral("movie")));
        // Limited to one failure so that the stop of the old session further down reaches the
        // server normally.
        Sandbox::instance().control("POST", "playback/fail", {{"endpoint", "stop"}, {"error_code", "INVALID_REQUEST"}, {"times", 1}});
        runTask(playback().stop(1));
        QCOMPARE(m_app->count("/api/playback/stop"), 1);
        QVERIFY(!playback().storedSessionId());
        QVERIFY(!playback().storedPlaybackToken());

        // A closing old player stops its own session and leaves the newer
        // one stored.
        const PlaybackManifest old = runTask(playback().start(QStringLiteral("mv_101"), QStringLiteral("movie")));
        // This second start overwrites the stored id and token, so from here the old session is
        // known just by the id the test kept.
        const PlaybackManifest newer = runTask(playback().start(QStringLiteral("ep_201101"), QStringLiteral("episode")));
        // With an explicit id, stop() ends that session and must clear the store only when the id
        // is the stored one. Otherwise closing the old player would leave the newer one unable to
        // renew.
        runTask(playback().stop(5, old.sessionId));
        QCOMPARE(sandboxSession(old.sessionId)["state"].toString(), QStringLiteral("stopped"));
        QCOMPARE(sandboxSession(newer.sessionId)["state"].toString(), QStringLiteral("active"));
        QCOMPARE(playback().storedSessionId(), newer.sessionId);
        QCOMPARE(playback().storedPlaybackToken(), newer.playbackToken);
    }

    void startFailures()
    {
        Sandbox::instance().control("POST", "playback/fail", {{"error_code", "CONCURRENT_STREAM_LIMIT_REACHED"}, {"times", 1}});
        try {
            runTask(playback().start(QStringLiteral("mv_101"), QStringLiteral("movie")));
            QFAIL("the refused start did not throw");
        } catch (const HttpException &error) {
            QCOMPARE(error.errorCode(), QStringLiteral("CONCURRENT_STREAM_LIMIT_REACHED"));
            QCOMPARE(error.statusCode(), 403);
        }

        // Without a device id, start() throws before sending. The count of 1 below is the refused
        // start from above.
        KeyValueStore::instance().remove(QStringLiteral("v2_device_id"));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, runTask(playback().start(QStringLiteral("mv_101"), QStringLiteral("movie"))));
        QCOMPARE(m_app->count("/api/playback/start"), 1);

        // Progress and problem reports need a profile, and are skipped
        // without one.
        KeyValueStore::instance().remove(QStringLiteral("v2_profile_id"));
        runTask(playback().reportProgress(QStringLiteral("mv_101"), QStringLiteral("movie"), 6, 2));
        QVERIFY(!runTask(playback().reportProblem(QStringLiteral("other"), QStringLiteral("x"), QStringLiteral("ps"))));
        QCOMPARE(m_app->count("/api/playback/progress") + m_app->count("/api/playback/report"), 0);
    }

    // The rows follow the order of choice: a complete explicit pair, then the episode at the
    // index, then the record itself.
    void contentTarget_data()
    {
        QTest::addColumn<QString>("videoType");
        QTest::addColumn<QString>("contentId");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("episodes");
        QTest::addColumn<QString>("target");   // "type:id", or empty for none
        // A complete pair wins over both the index and the episode list, so ep_1 is not chosen.
        QTest::newRow("explicit pair") << "series" << "ep_9" << "episode" << 0 << QStringList{"ep_1"} << "episode:ep_9";
        // The id comes without a type, so it is dropped and the record is used: type "video" gives
        // movie:mv_1, not ep_9.
        QTest::newRow("half a pair is ignored") << "video" << "ep_9" << "" << 0 << QStringList() << "movie:mv_1";
        // The index is clamped to the list. With two episodes, -1 becomes 0 and picks ep_1, and 7
        // in the next row becomes 1 and picks ep_2.
        QTest::newRow("index -1: first") << "series" << "" << "" << -1 << QStringList{"ep_1", "ep_2"} << "episode:ep_1";
        QTest::newRow("index too large: last") << "series" << "" << "" << 7 << QStringList{"ep_1", "ep_2"}
                                               << "episode:ep_2";
        // The two spaces count as no id, so the record's id is used, but the type remains
        // "episode" because the record is a series.
        QTest::newRow("blank episode id: the record") << "series" << "" << "" << 0 << QStringList{"  "}
                                                      << "episode:mv_1";
        QTest::newRow("series without episodes") << "session" << "" << "" << 0 << QStringList() << "episode:mv_1";
        QTest::newRow("film") << "video" << "" << "" << 0 << QStringList() << "movie:mv_1";
        QTest::newRow("movie") << "movie" << "" << "" << 0 << QStringList() << "movie:mv_1";
    }
    void contentTarget()
    {
        QFETCH(QString, videoType);
        QFETCH(QString, contentId);
        QFETCH(QString, contentType);
        QFETCH(int, index);
        QFETCH(QStringList, episodes);
        QFETCH(QString, target);
        Video video;
        // The spaces are deliberate: the expected targets say mv_1, so the record's id must be
        // trimmed before use.
        video.id = QStringLiteral(" mv_1 ");
        video.type = videoType;
        QList<EpisoidsData> list;
        for (const QString &id : episodes)
            list << episode(id);
        const auto chosen = playbackContentTarget(video, contentId, contentType, index, list);
        QVERIFY(chosen);
        QCOMPARE(chosen->contentType + ":" + chosen->contentId, target);

        // With no pair, no episodes and no record id there is nothing to play, and the result is
        // absent rather than an empty target.
        Video noId;
        QVERIFY(!playbackContentTarget(noId, QString(), QString(), 0, {}));
    }

    void startForATitleRecord()
    {
        auto video = std::make_shared<Video>();
        video->id = QStringLiteral("sr_201");
        video->type = QStringLiteral("session");
        const std::optional<PlaybackManifest> manifest =
            runTask(startPlaybackForVideo(video, QString(), QString(), 9, {episode("ep_201101"), episode("ep_201102")}));
        QVERIFY(manifest);
        QCOMPARE(lastBody("/api/playback/start")["content_id"].toString(), QStringLiteral("ep_201102"));
        QCOMPARE(KeyValueStore::instance().read("v2_playback_content_id").toString(), QStringLiteral("ep_201102"));
        QCOMPARE(KeyValueStore::instance().read("v2_playback_content_type").toString(), QStringLiteral("episode"));
        // The one stream address is written into three quality fields of the caller's own record,
        // which is changed in place; the 360 field stays unset.
        QCOMPARE(video->quality_1080, manifest->streamUrl);
        QCOMPARE(video->quality_720, manifest->streamUrl);
        QCOMPARE(video->quality_480, manifest->streamUrl);
        QVERIFY(!video->quality_360);

        // An empty stream is an error for the player to show.
        setStartExtra({{"stream", QJsonObject{{"url", "  "}}}});
        try {
            // The scripted address is two spaces, so it must be trimmed before the emptiness test.
            // A copy of the record is passed to keep this start away from the original.
            runTask(startPlaybackForVideo(std::make_shared<Video>(*video), QString(), QString(), 0, {}));
            QFAIL("an empty stream did not throw");
        } catch (const std::logic_error &error) {
            QCOMPARE(QString::fromUtf8(error.what()), V2PlaybackService::emptyStreamMessage);
        }

        // Legacy mode plays the record's own links.
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), QStringLiteral("false"));
        // An absent result, not an exception, tells the caller to fall back to the links the
        // record already has.
        QVERIFY(!runTask(startPlaybackForVideo(video, QString(), QString(), 0, {})));
    }

    // The stream the manifest names plays: three variants, two audio
    // renditions and the subtitle rendition, and every playlist and segment
    // answers.
    void masterPlaylistIsComplete()
    {
        const PlaybackManifest manifest = runTask(playback().start(QStringLiteral("mv_101"), QStringLiteral("movie")));
        const auto [status, master] = runTask(fetchMedia(manifest.streamUrl));
        QCOMPARE(status, 200);
        const QString text = QString::fromUtf8(master);
        QCOMPARE(text.count(QStringLiteral("#EXT-X-STREAM-INF")), 3);
        QCOMPARE(text.count(QStringLiteral("TYPE=AUDIO")), 2);
        QCOMPARE(text.count(QStringLiteral("TYPE=SUBTITLES")), 1);

        const QUrl masterUrl(manifest.streamUrl);
        const QStringList playlists = playlistUris(masterUrl, master);
        // Three variant lines plus the URI attributes of two audio tags and one subtitle tag make
        // six.
        QCOMPARE(playlists.size(), 6);
        int segments = 0;
        for (const QString &playlist : playlists) {
            const auto [playlistStatus, body] = runTask(fetchMedia(playlist));
            QVERIFY2(playlistStatus == 200, qPrintable(playlist));
            for (const QString &segment : playlistUris(QUrl(playlist), body)) {
                const auto [segmentStatus, bytes] = runTask(fetchMedia(segment));
                QVERIFY2(segmentStatus == 200 && !bytes.isEmpty(), qPrintable(segment));
                ++segments;
            }
        }
        // A lower bound, at least one per playlist on average, so the test does not depend on how
        // the media is cut into segments.
        QVERIFY(segments >= 6);
        // These are the subtitle files the manifest lists itself, fetched directly and apart from
        // the subtitle rendition in the master playlist.
        for (const SubtitleTrackInfo &subtitle : manifest.subtitles)
            QCOMPARE(runTask(fetchMedia(*subtitle.url)).first, 200);
    }
};

// Runs with a core application, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestItV2PlaybackService)
#include "tst_it_v2_playback_service.moc"
