// One watch-party member in a process of its own, for runs with two clients:
//
//   watch_party_peer <API base URL> <profile id> <invite code> [--no-player] [--talk-every <s>]
//
// The session comes in the environment: LUNAVEO_PEER_ACCESS_TOKEN,
// LUNAVEO_PEER_REFRESH_TOKEN and LUNAVEO_PEER_USER_ID (a session the sandbox
// made with its "auth/session" control). The peer keeps its own key-value
// store in a temporary folder, signs in as the given profile, joins the room
// by its invite code and resumes the room's lobby as the lobby page does (in
// a private room that starts its voice: a 660 Hz tone as its microphone, a
// fake sink behind the level meter as its speaker, loopback ICE). Unless
// --no-player is given it then opens the room's title in a real media engine
// (no picture, no sound) as party playback and binds it to the party the way
// the player does (attach, then the first alignment). With --talk-every it
// holds the floor for four seconds every <s> seconds.
//
// It writes JSON objects, one a line, on standard output:
//   {"event": "joined", "party_id"}                in the room's lobby
//   {"event": "ready", "party_id"}                 once attached and aligned
//   {"event": "state", "position_ms", "rate", "playing", "buffering",
//    "local_now_ms", "server_now_ms", "calibrated", "connected"}
//   {"event": "voice", "connection", "talking", "remote_talking", "speaker",
//    "mic_ready", "remote_level_db" (null before any audio came)}
//   {"event": "talk", "talking"}                   a press has finished
//   {"event": "released"}
//   {"event": "error", "message"}                  the peer could not go on
// and takes commands, one a line, on standard input:
//   state      its playback and clock now
//   voice      its voice after the next audio measurement
//   talk       presses the talk button (holds the floor)
//   release    lets it go
//   quit       leaves the room and exits (so does the end of the input)
// With LUNAVEO_LOG=1 the app's debug lines go to standard error.

#include "platform/debug_log.h"
#include "platform/dotenv.h"
#include "platform/gst_webrtc_port.h"
#include "platform/key_value_store.h"
#include "platform/keychain.h"
#include "platform/media_engine.h"
#include "toolkit/async.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_playback_service.h"
#include "app/core/api/v2_session.h"
#include "app/core/models/eposiod.h"
#include "app/core/models/video.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/secure_storage_service.h"
#include "app/core_services.h"
#include "app/features/feature_watch_party/presentation/watch_party_controller.h"
#include "app/features/feature_watch_party/sync/watch_party_playback_binding.h"
#include "app/features/feature_watch_party/sync/watch_party_sync_controller.h"
#include "app/features/feature_watch_party/voice/watch_party_voice_controller.h"
#include "app/locator.h"

#include <QGuiApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <utility>
#include <unistd.h>

namespace {

constexpr int talkTurnMs = 4000;

// The peer's secrets live as long as the process.
class MemoryKeychain : public Keychain
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (m_items.contains(key))
            co_return m_items.value(key);
        co_return std::nullopt;
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        m_items.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        m_items.remove(key);
        co_return;
    }

private:
    QHash<QString, QString> m_items;
};

void printLine(const QJsonObject &object)
{
    std::printf("%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

void fail(const QString &message)
{
    printLine(QJsonObject{{"event", "error"}, {"message", message}});
    QCoreApplication::exit(1);
}

QJsonObject stateOf(PlayerEngine *engine)
{
    WatchPartySyncController *sync = findWatchPartySyncController();
    WatchPartyController *session = findWatchPartyController();
    return QJsonObject{
        {"event", "state"},
        {"position_ms", engine ? engine->position() : 0},
        {"rate", engine ? engine->rate() : 0.0},
        {"playing", engine && engine->playing()},
        {"buffering", engine && engine->buffering()},
        {"local_now_ms", localNowMs()},
        {"server_now_ms", sync ? sync->clock().serverNowMs() : localNowMs()},
        {"calibrated", sync && sync->clock().isCalibrated()},
        {"connected", session && session->socket().isConnected()},
    };
}

QJsonObject voiceOf()
{
    WatchPartyVoiceController *voice = WatchPartyVoiceController::findRegistered();
    auto *port = voice ? qobject_cast<GstWebRtcPort *>(voice->port()) : nullptr;
    const std::optional<double> level = port ? port->remoteLevelDb() : std::nullopt;
    return QJsonObject{
        {"event", "voice"},
        {"connection", port ? port->connectionState() : QString()},
        {"talking", voice && voice->isTalking()},
        {"remote_talking", voice && voice->isRemoteTalking()},
        {"speaker", voice ? voice->remoteSpeakerName() : QString()},
        {"mic_ready", voice && voice->isMicReady()},
        {"remote_level_db", level ? QJsonValue(*level) : QJsonValue()},
    };
}

// The voice state after the pipeline's next measurement (about every 50 ms),
// or at once without a pipeline, so a caller asking again and again is paced
// by the audio.
void answerVoice()
{
    WatchPartyVoiceController *voice = WatchPartyVoiceController::findRegistered();
    auto *port = voice ? qobject_cast<GstWebRtcPort *>(voice->port()) : nullptr;
    if (!port) {
        printLine(voiceOf());
        return;
    }
    auto answered = std::make_shared<bool>(false);
    auto answer = [answered] {
        if (!std::exchange(*answered, true))
            printLine(voiceOf());
    };
    auto measured = std::make_shared<QMetaObject::Connection>();
    *measured = QObject::connect(port, &GstWebRtcPort::levelsMeasured, port, [answer, measured] {
        QObject::disconnect(*measured);
        answer();
    });
    QTimer::singleShot(200, port, answer);
}

QCoro::Task<> talk()
{
    QPointer<WatchPartyVoiceController> voice = WatchPartyVoiceController::findRegistered();
    if (voice)
        co_await voice->startTalking();
    printLine(QJsonObject{{"event", "talk"}, {"talking", voice && voice->isTalking()}});
}

void release()
{
    if (WatchPartyVoiceController *voice = WatchPartyVoiceController::findRegistered())
        voice->releaseTalk();
    printLine(QJsonObject{{"event", "released"}});
}

QCoro::Task<> joinAndFollow(QString profileId, QString inviteCode, QPointer<PlayerEngine> engine)
{
    co_await locator().get<LunaveoApiClient>().init();
    co_await locator().get<V2Session>().saveLogin(QString::fromUtf8(qgetenv("LUNAVEO_PEER_ACCESS_TOKEN")),
                                                  QString::fromUtf8(qgetenv("LUNAVEO_PEER_REFRESH_TOKEN")),
                                                  QString::fromUtf8(qgetenv("LUNAVEO_PEER_USER_ID")),
                                                  QStringLiteral("dev-peer"), profileId);
    QPointer<WatchPartyController> session = ensureWatchPartyController();
    const std::optional<WatchPartyModel> party = co_await session->joinParty(inviteCode, false);
    if (!session)
        co_return;
    if (!party) {
        fail(session->takeLastError().value_or(QStringLiteral("join failed")));
        co_return;
    }
    // The lobby page's step: the live channel and, in a private room, the voice.
    co_await session->resumeLobbySession();
    printLine(QJsonObject{{"event", "joined"}, {"party_id", party->id}});
    if (!engine)
        co_return;

    auto video = std::make_shared<Video>();
    video->id = party->contentId;
    video->tag = party->contentId;
    video->type = QStringLiteral("video");
    const std::optional<PlaybackManifest> manifest =
        co_await startPlaybackForVideo(video, party->contentId, party->contentType, 0, {});
    if (!manifest || manifest->streamUrl.isEmpty() || !engine) {
        fail(QStringLiteral("no stream for the room's title"));
        co_return;
    }
    co_await engine->open(manifest->streamUrl, false);

    // The player page of this party playback, as the full player opens it.
    const QVariantMap arguments{{"watch_party", true}, {"watch_party_id", party->id}};
    Router::instance().toNamed(QStringLiteral("/video/") + party->contentId, arguments);
    co_await attachWatchPartySync(engine);
    QPointer<WatchPartySyncController> sync = findWatchPartySyncController();
    if (!sync) {
        fail(QStringLiteral("no sync controller"));
        co_return;
    }
    co_await sync->alignOnPlayerOpened();
    printLine(QJsonObject{{"event", "ready"}, {"party_id", party->id}});
}

QCoro::Task<> leaveAndQuit()
{
    if (QPointer<WatchPartyController> session = findWatchPartyController()) {
        try {
            co_await session->leaveParty();
        } catch (...) {
        }
    }
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool withPlayer = !arguments.removeAll(QStringLiteral("--no-player"));
    int talkEverySec = 0;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--talk-every")); at >= 0 && at + 1 < arguments.size()) {
        talkEverySec = arguments.at(at + 1).toInt();
        arguments.remove(at, 2);
    }
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: watch_party_peer <API base URL> <profile id> <invite code> [--no-player] "
                             "[--talk-every <s>]\n");
        return 2;
    }
    const QString base = arguments.at(0);
    const QString profileId = arguments.at(1);
    const QString inviteCode = arguments.at(2);

    QTemporaryDir storeDir;
    if (!KeyValueStore::instance().init(storeDir.filePath(QStringLiteral("store.json")))) {
        std::fprintf(stderr, "watch_party_peer: %s\n", qPrintable(KeyValueStore::instance().lastError()));
        return 2;
    }
    auto &env = DotEnv::instance();
    env.set(QStringLiteral("USE_LOCAL_API"), QStringLiteral("true"));
    env.set(QStringLiteral("DEBUG_API_BASE_URL"), base + QStringLiteral("/"));
    env.set(QStringLiteral("VOICE_AUDIO_SOURCE"),
            QStringLiteral("audiotestsrc is-live=true wave=sine freq=660 volume=0.5"));
    env.set(QStringLiteral("VOICE_AUDIO_SINK"), QStringLiteral("fakesink sync=true"));
    env.set(QStringLiteral("VOICE_FALLBACK_STUN_HOSTS"), QStringLiteral("127.0.0.1"));
    registerCoreServices(locator(), std::make_shared<SecureStorageService>(std::make_shared<MemoryKeychain>()));
    registerFeatureRows(locator());
    registerAppRoutes(Router::instance());
    Router::instance().toNamed(AppRoutes::home);

    MediaEngine *engine = nullptr;
    if (withPlayer) {
        ensurePlayerEngineInitialized();
        MediaEngineOptions options;
        options.videoOutput = MediaEngineOptions::VideoOutput::None;
        options.audioOutput = QStringLiteral("null");
        engine = new MediaEngine(options, &app);
    }

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input, &pending, engine] {
        char chunk[256];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            input.setEnabled(false);
            startDetached(leaveAndQuit(), QStringLiteral("peer quit"));
            return;
        }
        pending.append(chunk, qsizetype(got));
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (command == "state")
                printLine(stateOf(engine));
            else if (command == "voice")
                answerVoice();
            else if (command == "talk")
                startDetached(talk(), QStringLiteral("peer talk"));
            else if (command == "release")
                release();
            else if (command == "quit")
                startDetached(leaveAndQuit(), QStringLiteral("peer quit"));
            else if (!command.isEmpty())
                printLine(QJsonObject{{"event", "error"}, {"message", "unknown command " + QString::fromUtf8(command)}});
        }
    });

    // The demo's talker: a turn of a few seconds every so often.
    QTimer talkTurns;
    if (talkEverySec > 0) {
        talkTurns.setInterval(talkEverySec * 1000);
        QObject::connect(&talkTurns, &QTimer::timeout, &app, [] {
            startDetached(talk(), QStringLiteral("peer talk"));
            QTimer::singleShot(talkTurnMs, [] { release(); });
        });
        talkTurns.start();
    }

    auto run = [](QString profile, QString code, QPointer<PlayerEngine> player) -> QCoro::Task<> {
        try {
            co_await joinAndFollow(profile, code, player);
        } catch (...) {
            fail(describeException(std::current_exception()));
        }
    };
    startDetached(run(profileId, inviteCode, engine), QStringLiteral("peer"));
    return app.exec();
}
