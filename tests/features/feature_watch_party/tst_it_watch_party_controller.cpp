/*
 * Runs the party session controller against a sandbox server while the live channel is played by
 * the test. Calls go through runTask, or startTask when the test must act while they are in
 * flight, and channel().deliver() injects what the other side would send. Results are read from
 * the controller, the sandbox's request log, the recorded user messages and the router stack. The
 * channel factory has to be in place before a join, and the controller has to go before the
 * sandbox stops. Tests of time limits and intervals use a fake clock, so they need not wait for
 * real time to pass.
 */
#include "app/core/api/v2_watch_party_service.h"
#include "app/core/routes/app_routes.h"
#include "app/features/feature_watch_party/presentation/watch_party_controller.h"
#include "app/features/feature_watch_party/sync/watch_party_sync_controller.h"
#include "platform/key_value_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_party_channel.h"
#include "tests/support/fake_player_engine.h"
#include "tests/support/player_test_doubles.h"
#include "tests/support/sandbox_session.h"
#include "toolkit/router.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// Says that an account may have one active session and must leave the earlier one first.
const QString kAlreadyActiveText =
    QStringLiteral("هر حساب فقط یک جلسه تماشای دو نفره فعال می‌تواند داشته باشد. ابتدا از جلسه قبلی خارج شوید.");

// Builds a scripted answer for setAnswer(). Its message is just "refused", so a test that expects
// a specific text proves that the text was chosen from the error code.
QJsonObject refusal(const QString &method, const QString &path, int status, const QString &code)
{
    return QJsonObject{{"path", path},
                       {"method", method},
                       {"status", status},
                       {"json", QJsonObject{{"error_code", code}, {"message", "refused"}}}};
}

// Cuts the log after the first exact match of last, dropping background requests that may follow:
// A, B, C with last B gives A, B. If last is missing the whole list comes back, so a failed
// comparison shows everything that was sent.
QStringList requestsUpTo(const QStringList &requests, const QString &last)
{
    const qsizetype at = requests.indexOf(last);
    return at < 0 ? requests : requests.mid(0, at + 1);
}
} // namespace

// The party's session controller: REST against the sandbox, the live
// channel scripted.
class TestItWatchPartyController : public QObject
{
    Q_OBJECT
    SandboxApi api;
    // Shared with the UserMessages seam, so the tests can read what the user was shown.
    std::shared_ptr<RecordedMessages> messages;
    std::unique_ptr<WatchPartyController> controller;

    // A guest of the demo's public room, joined over the scripted channel
    // (its chat history loaded).
    void joinPublicRoom()
    {
        QVERIFY(runTask(controller->joinPartyById(QStringLiteral("wp_6001"))).has_value());
        // The history arrives after the join has returned. These two messages are the base for
        // later counts.
        QTRY_COMPARE_WITH_TIMEOUT(controller->chatMessages().size(), 2, 20000);
        QVERIFY(controller->streamsBound());
    }
    // The newest channel made; valid only once a join or create has opened one.
    FakePartyChannel &channel() { return *FakePartyChannel::made().last(); }

private Q_SLOTS:
    void init()
    {
        api.start();
        api.signIn();
        // The recorder is put in place before the controller exists, so no message can miss it.
        messages = putSeam<UserMessages>(std::make_shared<RecordedMessages>());
        // The stack starts empty for each test, and the routes are registered again so that pages
        // can be opened by name.
        Router::instance().resetForTest();
        registerAppRoutes(Router::instance());
        controller = std::make_unique<WatchPartyController>(nullptr);
        controller->socket().setChannelFactory(FakePartyChannel::factory());
    }
    void cleanup()
    {
        // The controller goes first, while the router and the sandbox it works with are still up.
        controller.reset();
        Router::instance().resetForTest();
        api.stop();
    }

    void quota_data()
    {
        QTest::addColumn<QVariant>("remaining");
        QTest::addColumn<QVariant>("limit");
        QTest::addColumn<bool>("canStart");
        QTest::addColumn<QString>("label");
        // A limit of -1 means unlimited and outweighs the 0 minutes remaining. Numbers stored as
        // strings are accepted as well.
        QTest::newRow("unlimited") << QVariant("0") << QVariant("-1") << true << "نامحدود";
        QTest::newRow("used up") << QVariant(0) << QVariant(120) << false << "0 از 120 دقیقه باقی‌مانده";
        QTest::newRow("minutes left") << QVariant("30") << QVariant("300") << true << "30 از 300 دقیقه باقی‌مانده";
        // The invalid QVariant tells the test to remove the limit key. Without a limit the plan
        // does not include parties, even with 45 minutes remaining.
        QTest::newRow("no limit stored") << QVariant(45) << QVariant() << false << "شامل پلن فعلی نیست";
        // Text that is no number is treated like a missing limit.
        QTest::newRow("limit not a number") << QVariant(45) << QVariant("many") << false << "شامل پلن فعلی نیست";
    }
    void quota()
    {
        QFETCH(QVariant, remaining);
        QFETCH(QVariant, limit);
        KeyValueStore::instance().write(QStringLiteral("watch_party_minutes_remaining"), remaining);
        // Removing the key, rather than just not writing it, keeps a limit already in the store
        // from standing in for the missing one.
        if (limit.isValid())
            KeyValueStore::instance().write(QStringLiteral("watch_party_minutes_limit"), limit);
        else
            KeyValueStore::instance().remove(QStringLiteral("watch_party_minutes_limit"));
        const WatchPartyQuota quota = readWatchPartyQuota();
        QTEST(quota.canStart, "canStart");
        QTEST(quota.label, "label");
    }

    // A create refreshes the quota, leaves the active room, then creates;
    // refused by the quota it leaves nothing.
    void createPartyOrder()
    {
        // Made through the service, not the controller, so the account has an active room,
        // wp_7001, that the controller must discover by asking the server.
        runTask(locator().get<V2WatchPartyService>().create(QStringLiteral("mv_101"), QStringLiteral("movie")));
        // Marks the log here so that the setup's own requests are not compared.
        const qsizetype before = api.apiRequests().size();
        const std::optional<WatchPartyModel> party =
            runTask(controller->createParty(QStringLiteral("mv_102"), QStringLiteral("movie"), QStringLiteral("private")));
        QVERIFY(party.has_value());
        QCOMPARE(party->id, QStringLiteral("wp_7002"));
        // The leave must come before the second create, and the quota check before both.
        QCOMPARE(requestsUpTo(api.apiRequests().mid(before), "POST /api/watch-parties"),
                 (QStringList{"GET /api/subscription", "GET /api/watch-parties/active",
                              "POST /api/watch-parties/wp_7001/leave", "POST /api/watch-parties"}));
        QVERIFY(controller->sessionActive());
        QVERIFY(!controller->isLoading());

        // The channel's join in the background ends with the chat history.
        QTRY_VERIFY_WITH_TIMEOUT(api.apiRequests().contains("GET /api/watch-parties/wp_7002/messages"), 20000);
        api.sandbox().control("POST", "subscription", {{"state", "free"}});
        // Taken only after the background join has finished; a late request of that join would
        // otherwise count as part of the refused create.
        const qsizetype refusedFrom = api.apiRequests().size();
        QVERIFY(!runTask(controller->createParty(QStringLiteral("mv_102"), QStringLiteral("movie"),
                                                 QStringLiteral("private")))
                     .has_value());
        QCOMPARE(controller->takeLastError(),
                 QStringLiteral("سهمیه دقیقه تماشای چندنفره در این دوره اشتراک تمام شده است. برای ادامه، اشتراک مناسب "
                                "تهیه کنید."));
        // The lone subscription request proves that the refusal came before the active room was
        // looked up or left.
        QCOMPARE(api.apiRequests().mid(refusedFrom), QStringList{"GET /api/subscription"});
        // A quota refusal is only recorded for the caller to take; no message is shown.
        QVERIFY(messages->shown.isEmpty());
    }

    // By code: one retry after ALREADY_ACTIVE, the second answer's message
    // recorded and shown. By id: no retry.
    void alreadyActive()
    {
        api.sandbox().setAnswer(refusal("POST", "/api/watch-parties/join", 409, "WATCH_PARTY_ALREADY_ACTIVE"));
        QVERIFY(!runTask(controller->joinParty(QStringLiteral("MAHTAB"))).has_value());
        // The scripted refusal answers both attempts: the first join and its single retry.
        QCOMPARE(api.requests("/api/watch-parties/join").size(), 2);
        QCOMPARE(controller->takeLastError(), kAlreadyActiveText);
        // Two refusals give one message, so the first one is not shown.
        QCOMPARE(messages->shown, QStringList{"تماشای گروهی: " + kAlreadyActiveText});

        api.sandbox().setAnswer(refusal("POST", "/api/watch-parties/wp_6001/join", 409, "WATCH_PARTY_ALREADY_ACTIVE"));
        QVERIFY(!runTask(controller->joinPartyById(QStringLiteral("wp_6001"))).has_value());
        QCOMPARE(api.requests("/api/watch-parties/wp_6001/join").size(), 1);
        // The list still holds the message from the join by code, hence last().
        QCOMPARE(messages->shown.last(), "تماشای گروهی: " + kAlreadyActiveText);
        QVERIFY(!controller->isLoading());
    }

    void joinByIdAnswers_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("shown");
        // This answer carries no error code; it is turned down for its empty room id.
        QTest::newRow("empty id") << QJsonObject{{"path", "/api/watch-parties/wp_6001/join"},
                                                 {"json", QJsonObject{{"data", QJsonObject{{"id", ""}}}}}}
                                  << "پاسخ سرور نامعتبر است (شناسه اتاق خالی).";
        QTest::newRow("not started") << refusal("POST", "/api/watch-parties/wp_6001/join", 409, "WATCH_PARTY_NOT_STARTED")
                                     << "این رویداد هنوز شروع نشده است. کمی قبل از شروع دوباره سر بزنید.";
        // The expected text differs from the answer's "refused", so the server's message is not
        // what gets shown.
        QTest::newRow("full, its own wording")
            << refusal("POST", "/api/watch-parties/wp_6001/join", 409, "WATCH_PARTY_FULL") << "ظرفیت این اتاق تکمیل است.";
    }
    void joinByIdAnswers()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, shown);
        api.sandbox().setAnswer(answer);
        QVERIFY(!runTask(controller->joinPartyById(QStringLiteral("wp_6001"))).has_value());
        QCOMPARE(controller->takeLastError(), shown);
        QCOMPARE(messages->shown, QStringList{"تماشای گروهی: " + shown});
        QVERIFY(!controller->hasParty());
    }

    // The create's 15 s limit gives the request up: its late answer
    // changes nothing.
    void createTimeLimit()
    {
        // Set up before the create starts, so that its time limit runs on this clock.
        FakeClock clock;
        // Holds the answer back long enough for the fake clock to pass the limit first.
        api.sandbox().setAnswer(QJsonObject{{"path", "/api/watch-parties"}, {"method", "POST"}, {"delay_ms", 3000}});
        // runTask would wait for the end; the test has to move the clock while the request is out.
        auto created = startTask(controller->createParty(QStringLiteral("mv_101"), QStringLiteral("movie"),
                                                         QStringLiteral("private")));
        // The create sends other requests first. Waiting for the POST makes sure that the limit
        // strikes this one.
        QTRY_COMPARE_WITH_TIMEOUT(api.requests("/api/watch-parties").size(), 1, 20000);
        clock.advance(WatchPartyController::createTimeoutMs);
        // No waiting here: advancing the clock must finish the task by itself.
        QVERIFY(created->done);
        QVERIFY(!created->take().has_value());
        QCOMPARE(controller->takeLastError(), QStringLiteral("اتصال به سرور زمان‌بر شد. دوباره تلاش کنید."));
        QVERIFY(!controller->isLoading());
        QVERIFY(!controller->hasParty());
    }

    // A lobby closed late carries an old generation and leaves the new
    // session alone.
    void endLobbySessionOfAnOldGeneration()
    {
        joinPublicRoom();
        const int generation = controller->sessionGeneration();
        // One less than the current generation stands for a lobby that belonged to an earlier
        // session.
        runTask(controller->endLobbySession(generation - 1));
        QVERIFY(controller->sessionActive());
        runTask(controller->endLobbySession(generation));
        QVERIFY(!controller->sessionActive());
        // Ending the session does not drop the party; the two are separate states.
        QVERIFY(controller->hasParty());
    }

    // Channel events: chat listed once, another profile's kick ignored, a
    // room ended without payload, recent reactions capped at 12.
    void channelEvents()
    {
        joinPublicRoom();
        QCOMPARE(FakePartyChannel::made().size(), 1);
        QCOMPARE(channel().sentEvents().count("party:join"), 1);

        // wpm_1 is already in the loaded history, so only wpm_new adds an entry: 2 + 1 = 3.
        channel().deliver("chat:message", QVariantMap{{"id", "wpm_1"}, {"profile_id", "pf_other_1"}, {"body", "سلام"}});
        channel().deliver("chat:message", QVariantMap{{"id", "wpm_new"}, {"profile_id", "pf_other_2"}, {"body", "hi"}});
        QCOMPARE(controller->chatMessages().size(), 3);

        // Sends "0" to "12", 13 reactions. The cap of 12 drops the oldest, so the list then begins
        // with "1".
        for (int i = 0; i < 13; ++i)
            runTask(controller->sendReaction(QString::number(i)));
        QCOMPARE(controller->recentReactions().size(), 12);
        QCOMPARE(controller->recentReactions().first(), QStringLiteral("1"));

        // The signed-in profile is pf_1001, so a kick naming pf_other_2 must neither remove the
        // party nor show a message.
        channel().deliver("party:kicked", QVariantMap{{"profile_id", "pf_other_2"}, {"banned", true}});
        QVERIFY(controller->hasParty());
        QVERIFY(messages->shown.isEmpty());

        // With no payload there is no reason to read, and the general text is shown. The message
        // appears at once, while the party is cleared a little later, hence the wait below.
        channel().deliver("party:ended", QVariant());
        QCOMPARE(messages->shown, QStringList{"تماشای گروهی: اتاق به پایان رسید"});
        QTRY_VERIFY_WITH_TIMEOUT(!controller->hasParty(), 20000);
        QVERIFY(!controller->sessionActive());
    }

    // Ended for the host's quota: the party's routes close first, then the
    // plans page opens on what is left.
    void endedForQuota()
    {
        joinPublicRoom();
        // Builds the stack home, lobby, watch, so the test can tell the party's routes from the
        // page beneath them.
        Router::instance().toNamed(QStringLiteral("/home"));
        Router::instance().toNamed(QStringLiteral("/watch-party/lobby/wp_6001"));
        Router::instance().toNamed(QStringLiteral("/watch-party/watch/wp_6001"));
        channel().deliver("party:ended", QVariantMap{{"reason", "WATCH_PARTY_QUOTA_EXHAUSTED"}});
        QStringList names;
        for (const RouteEntry &entry : Router::instance().stack())
            names << entry.name;
        // Home survives under the plans page; had the plans page opened first, closing the party
        // routes could have disturbed it.
        QCOMPARE(names, (QStringList{"/home", "/plans"}));
        QCOMPARE(messages->shown.first(), QStringLiteral("پایان تماشای گروهی: سهمیه دقیقه تماشای چندنفره میزبان تمام "
                                                         "شد. برای ادامه، اشتراک مناسب تهیه کنید."));
    }

    // The host hears its own snapshot back: only the status changes.
    void hostSnapshotChangesOnlyTheStatus()
    {
        const std::optional<WatchPartyModel> party =
            runTask(controller->createParty(QStringLiteral("mv_101"), QStringLiteral("movie"), QStringLiteral("private")));
        QVERIFY(party.has_value());
        // createParty returns before the channel is up. channel() needs one to exist, and an event
        // delivered before the streams are bound would not be heard.
        QTRY_VERIFY_WITH_TIMEOUT(controller->streamsBound() && !FakePartyChannel::made().isEmpty(), 20000);
        // The snapshot below names this party, so the socket must have taken on its id first.
        QTRY_VERIFY_WITH_TIMEOUT(controller->socket().partyId() == party->id, 20000);
        // The snapshot claims 90 s and playing. A host takes only the status from it, so position
        // and play state stay at 0 and false.
        channel().deliver("sync:state", QVariantMap{{"party_id", party->id}, {"status", "playing"}, {"position_ms", 90000},
                                                    {"is_playing", true}, {"host_profile_id", "pf_1001"}});
        QCOMPARE(controller->currentParty()->status, QStringLiteral("playing"));
        QCOMPARE(controller->currentParty()->positionSec, qint64(0));
        QVERIFY(!controller->currentParty()->isPlaying);
        QCOMPARE(controller->lastPositionSec(), qint64(0));
    }

    // Two joins of one party at once make one connection and one join.
    void oneJoinPerParty()
    {
        WatchPartyModel party;
        party.id = QStringLiteral("wp_6001");
        // With false the channel waits for serverConnects(), which keeps the first join pending
        // while the second one starts.
        controller->socket().setChannelFactory(FakePartyChannel::factory(false));
        auto first = startTask(controller->ensureJoined(party));
        auto second = startTask(controller->ensureJoined(party));
        // The second call has joined the pending attempt instead of opening a channel of its own.
        QCOMPARE(FakePartyChannel::made().size(), 1);
        channel().serverConnects();
        QTRY_VERIFY_WITH_TIMEOUT(first->done && second->done, 20000);
        first->take();
        second->take();
        QCOMPARE(FakePartyChannel::made().size(), 1);
        // One connection could still carry two joins, so the sent events are counted too.
        QCOMPARE(channel().sentEvents().count("party:join"), 1);
    }

    // The heartbeat that spends the room's last minute tells the member so
    // and the film plays on; the next one, refused, shows nothing more.
    void heartbeatUsesUpTheMinutes()
    {
        FakeClock clock;
        const std::optional<WatchPartyModel> party =
            runTask(controller->createParty(QStringLiteral("mv_101"), QStringLiteral("movie"), QStringLiteral("private")));
        QVERIFY(party.has_value());
        runTask(controller->startPartyAsHost());
        QCOMPARE(controller->currentParty()->status, QStringLiteral("playing"));
        // Leaves a single minute, which the next heartbeat uses up.
        api.sandbox().control("POST", "watch-parties/minutes", {{"remaining", 1}});
        FakePlayerEngine engine;
        // The film is running before the sync controller gets the engine, so the checks at the end
        // can show that it was not stopped.
        engine.reportPlayingState(true);
        // Works on the engine and the socket through pointers; both outlive it, as the engine is
        // declared earlier and the socket belongs to the controller.
        WatchPartySyncController sync(*controller->currentParty(), &engine, &controller->socket());
        const QString heartbeat = "/api/watch-parties/" + party->id + "/heartbeat";

        // One interval brings one heartbeat; the wait is for the server's real answer to it.
        clock.advance(WatchPartySyncController::heartbeatIntervalMs);
        QTRY_COMPARE_WITH_TIMEOUT(messages->shown,
                                  QStringList{"پایان تماشای گروهی: سهمیه دقیقه Watch Party در این دوره اشتراک تمام شد."},
                                  20000);
        QCOMPARE(api.requests(heartbeat).size(), 1);
        clock.advance(WatchPartySyncController::heartbeatIntervalMs);
        // Waits for the second request to arrive, so that the message count is read after that
        // heartbeat was sent.
        QTRY_COMPARE_WITH_TIMEOUT(api.requests(heartbeat).size(), 2, 20000);
        QCOMPARE(messages->shown.size(), 1);
        QVERIFY(engine.playing());
        // Looks at the calls as well as the state, since a pause followed by a resume would leave
        // the engine playing.
        QVERIFY(!engine.calls().contains(QStringLiteral("pause")));
        sync.onClose();
    }

    // A failed active-party load clears the loading flag all the same.
    // A lobby opened without its room finds the profile's active one and
    // keeps its session (its inline playback and the player's party
    // playback rest on it).
    void resumeWithoutARoomKeepsTheSession()
    {
        // Makes the signed-in profile a member of wp_6004 on the server alone; the controller has
        // no party yet and must find it.
        api.sandbox().control("POST", "watch-parties/member",
                              {{"party_id", "wp_6004"}, {"profile_id", "pf_1001"}, {"name", "سارا"}});
        runTask(controller->resumeLobbySession());
        QVERIFY(controller->hasParty());
        QCOMPARE(controller->currentParty()->id, QStringLiteral("wp_6004"));
        QVERIFY(controller->sessionActive());
    }

    void loadingClearedAfterAFailedLoad()
    {
        api.sandbox().setAnswer(QJsonObject{{"path", "/api/watch-parties/active"}, {"status", 500}, {"json", QJsonObject()}});
        // thrownBy returns the text of the exception, so a non-empty result shows that the failure
        // reached the caller.
        QVERIFY(!thrownBy(controller->loadActiveParty()).isEmpty());
        QVERIFY(!controller->isLoading());
    }
};

// A QCoreApplication is enough here: the tests need an event loop but no windows.
QTEST_GUILESS_MAIN(TestItWatchPartyController)
#include "tst_it_watch_party_controller.moc"
