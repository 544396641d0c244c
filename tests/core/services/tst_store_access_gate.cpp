/*
 * Checks how a build meant for a store decides between the full and the demo catalogue, from the
 * typed answer up to the page that ends on screen. Each test writes flags into a temporary
 * key-value store, calls the functions or controllers under test, then reads back the flags,
 * request headers, route stack and overlays. The flags are the shared state: the answer evaluation
 * feeds the screen controller, whose resolution writes them, and the headers and navigation follow
 * from them. Set-up gives every test a new store and a router holding only the splash page, so the
 * expected stacks start from "/".
 */
#include "app/core/config/app_channel_config.h"
#include "app/core/routes/app_routes.h"
#include "app/core/screens/store_access_gate_screen_controller.h"
#include "app/core/services/api_failover_service.h"
#include "app/core/services/local_store.h"
#include "app/core/services/store_access_gate_headers.h"
#include "app/core/utils/store_access_gate_navigation.h"
#include "platform/dotenv.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"
#include "toolkit/overlay_host.h"
#include "toolkit/router.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// Lets the optional result be used as a test data column: addColumn and QFETCH both need its
// metatype. It has to stand at namespace scope, ahead of the first such use.
Q_DECLARE_METATYPE(std::optional<StoreAccessGateResult>)

namespace {
// Hides the asynchronous write behind runTask, so tests can list their starting flags as plain
// statements.
void store(const QString &key, const QVariant &value) { runTask(localStoreWrite(key, value)); }

// Both flags are needed: init switches USE_V2_API on, and in that mode "logined" without a sign of
// a session does not count as signed in.
void signIn()
{
    store(QStringLiteral("logined"), true);
    store(QStringLiteral("v2_session_present"), true);
}

// The configured channel is "full" in both cases; what makes a store build here is the channel
// kept in the local store. Its value has blanks and capitals, so each test that uses a store build
// also relies on trimming and case folding.
void makeStoreBuild(bool store_)
{
    locator().put<AppChannelConfig>(std::make_shared<AppChannelConfig>(QStringLiteral("full")));
    if (store_)
        store(StoreAccessKeys::nativeAppChannel, QStringLiteral("  STORE "));
}

// Names run from the bottom page to the top one, so opening home over the splash page gives "/",
// "/home".
QStringList stackNames()
{
    QStringList names;
    for (const RouteEntry &entry : Router::instance().stack())
        names << entry.name;
    return names;
}
} // namespace

// The catalogue choice of store builds: its flags and headers, the silent
// resolution, the road to home through the gate, and the gate screen.
class TestStoreAccessGate : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempKeyValueStore> m_store;
    // Looked up at each call instead of being kept, because init installs the services again for
    // each test and cleanup resets the locator.
    StoreAccessGateNavigation *navigation() { return locator().find<StoreAccessGateNavigation>(); }
    OverlayHost *overlays() { return locator().find<OverlayHost>(); }

private Q_SLOTS:
    // Routes are registered once while init resets the router before each test, so the tests count
    // on the registrations outliving resetForTest.
    void initTestCase() { registerAppRoutes(Router::instance()); }
    void init()
    {
        // The store and the environment come before installCoreServices, so whatever the services
        // read while being set up belongs to this test.
        m_store = std::make_unique<TempKeyValueStore>();
        DotEnv::instance().setValues({{QStringLiteral("USE_V2_API"), QStringLiteral("true")}});
        installCoreServices();
        Router::instance().resetForTest();
        Router::instance().offAll(AppRoutes::splash);
    }
    void cleanup()
    {
        // Services are dropped while the store still exists, so none of them is left behind
        // pointing at a store that is gone.
        locator().reset();
        DotEnv::instance().clear();
        m_store.reset();
    }

    // Three outcomes are kept apart from "no answer": a blank input yields an empty optional, not
    // the wrong result, which lets the screen ask for input instead of treating it as a mistake.
    void answers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<std::optional<StoreAccessGateResult>>("result");
        const auto full = std::optional(StoreAccessGateResult::mainApp);
        const auto demo = std::optional(StoreAccessGateResult::demoCatalog);
        const auto wrong = std::optional(StoreAccessGateResult::wrong);
        QTest::newRow("Persian five with blanks") << QStringLiteral("  ۵ ") << full;
        QTest::newRow("ASCII five") << "5" << full;
        QTest::newRow("English word in capitals") << "FIVE" << full;
        QTest::newRow("Persian word with ZWNJ and blanks") << QStringLiteral("پن\u200cج ") << full;
        QTest::newRow("Persian word with heh") << QStringLiteral("پنجه") << full;
        // Only the Persian digit five (U+06F5) is folded to "5". The Arabic-Indic five (U+0665)
        // looks much alike but is a different character and counts as wrong.
        QTest::newRow("Arabic-Indic five") << QStringLiteral("\u0665") << wrong;
        QTest::newRow("another number") << "6" << wrong;
        // No setting is made here, so this matches the built-in hidden answer, after inner blanks
        // and case are taken out.
        QTest::newRow("hidden answer in capitals with blanks") << "GOL NARAK" << demo;
        QTest::newRow("blank") << "   " << std::optional<StoreAccessGateResult>();
    }
    void answers()
    {
        QFETCH(QString, answer);
        QFETCH(std::optional<StoreAccessGateResult>, result);
        QCOMPARE(evaluateStoreAccessAnswer(answer), result);
    }

    void normalisation()
    {
        // Traced: the blanks go, "۱۲" becomes "12", "Five" becomes "five" and the zero-width
        // non-joiner is dropped, leaving "12five".
        QCOMPARE(normalizeStoreAccessAnswer(QStringLiteral(" ۱۲ Five\u200c ")), QStringLiteral("12five"));
        QCOMPARE(normalizeStoreAccessAnswer(QStringLiteral("\u0665")), QStringLiteral("\u0665"));
    }

    void hiddenAnswerIsASetting()
    {
        // The setting replaces the built-in hidden answer and does not add to it, hence the old
        // word is wrong below. It is normalised like the input: "Bluemoon" and "blue moon" both
        // come down to "bluemoon".
        DotEnv::instance().set(QStringLiteral("STORE_ACCESS_HIDDEN_ANSWER"), QStringLiteral("Bluemoon"));
        QCOMPARE(evaluateStoreAccessAnswer(QStringLiteral("blue moon")), StoreAccessGateResult::demoCatalog);
        QCOMPARE(evaluateStoreAccessAnswer(QStringLiteral("golnarak")), StoreAccessGateResult::wrong);
    }

    // Two rules can be read from the rows. The channel is "store" only for a store build that is
    // neither resolved nor marked as robot. Restricted mode needs a store build that is unresolved
    // or marked as robot, so a robot mark in a full build adds its header without restricting
    // anything.
    void headers_data()
    {
        QTest::addColumn<bool>("storeBuild");
        QTest::addColumn<bool>("robot");
        QTest::addColumn<bool>("resolved");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("robotHeader");
        QTest::addColumn<bool>("restricted");
        QTest::newRow("full build") << false << false << false << "full" << false << false;
        QTest::newRow("full build, demo phone") << false << true << false << "full" << true << false;
        QTest::newRow("full build, resolved") << false << false << true << "full" << false << false;
        QTest::newRow("store build, unresolved") << true << false << false << "store" << false << true;
        QTest::newRow("store build, resolved full") << true << false << true << "full" << false << false;
        QTest::newRow("store build, robot unresolved") << true << true << false << "full" << true << true;
        QTest::newRow("store build, resolved demo") << true << true << true << "full" << true << true;
    }
    void headers()
    {
        QFETCH(bool, storeBuild);
        QFETCH(bool, robot);
        QFETCH(bool, resolved);
        QFETCH(QString, channel);
        QFETCH(bool, robotHeader);
        QFETCH(bool, restricted);
        makeStoreBuild(storeBuild);
        if (robot)
            runTask(markRobotUser());
        if (resolved) {
            // Written by hand, because applyStoreAccessResolution with "full" would clear the
            // robot mark that the row has just chosen.
            store(StoreAccessKeys::gateResolved, true);
            store(StoreAccessKeys::runtimeChannel, QStringLiteral("full"));
        }
        // Comparing the whole list fixes the order too, and means that an ordinary user gets no
        // robot header at all, not one with another value.
        QList<std::pair<QString, QString>> expected{{QStringLiteral("x-app-channel"), channel}};
        if (robotHeader)
            expected.append({QStringLiteral("x-robot-user"), QStringLiteral("1")});
        QCOMPARE(appChannelHeaders(), expected);
        QCOMPARE(isStoreRestrictedMode(), restricted);
    }

    // Both choices store the channel "full"; the demo one travels in the
    // robot header.
    void resolutionStoresFullForBothChoices_data()
    {
        // The channel column is what the caller asks for, not what is stored: asking for "store"
        // still stores "full" and leaves the user marked as robot.
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("robot");
        QTest::newRow("full catalogue") << "full" << false;
        QTest::newRow("demo catalogue") << "store" << true;
    }
    void resolutionStoresFullForBothChoices()
    {
        QFETCH(QString, channel);
        QFETCH(bool, robot);
        // The pending flag and the robot mark are both set first, so the checks can show that
        // resolving removes the flag in either case and clears the mark only for "full".
        store(StoreAccessKeys::googleGatePending, true);
        runTask(markRobotUser());
        runTask(applyStoreAccessResolution(channel));
        QCOMPARE(localStoreRead(StoreAccessKeys::runtimeChannel), QVariant(QStringLiteral("full")));
        QCOMPARE(localStoreRead(StoreAccessKeys::gateResolved), QVariant(true));
        QCOMPARE(isRobotUser(), robot);
        QVERIFY(!localStoreRead(StoreAccessKeys::googleGatePending).isValid());
    }

    // Silent resolution needs three things at once: a store build, a signed-in user and no pending
    // Google gate. Each of the first three rows breaks exactly one of them and must stay
    // unresolved.
    void silentResolution_data()
    {
        QTest::addColumn<bool>("storeBuild");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("resolved");
        QTest::newRow("full build") << false << true << false << false;
        QTest::newRow("signed out") << true << false << false << false;
        QTest::newRow("Google gate pending") << true << true << true << false;
        QTest::newRow("unresolved") << true << true << false << true;
    }
    void silentResolution()
    {
        QFETCH(bool, storeBuild);
        QFETCH(bool, signedIn);
        QFETCH(bool, pending);
        QFETCH(bool, resolved);
        makeStoreBuild(storeBuild);
        if (signedIn)
            signIn();
        if (pending)
            store(StoreAccessKeys::googleGatePending, true);
        // Besides the flag, the failover client's own header is checked for signed-in store
        // builds: it must say "full" once resolved, and still "store" while the Google gate is
        // pending.
        runTask(ensureStoreAccessResolved());
        QCOMPARE(isStoreGateResolved(), resolved);
        // The clients carry the channel the flags name.
        if (storeBuild && signedIn)
            QCOMPARE(locator().get<ApiFailoverService>().plainFailoverClient().headers().value(
                         QStringLiteral("x-app-channel")),
                     resolved ? QStringLiteral("full") : QStringLiteral("store"));
    }

    // In a full build the gate never shows, even with a pending flag.
    void fullBuildRunsTheContinuationAtOnce()
    {
        makeStoreBuild(false);
        signIn();
        store(StoreAccessKeys::googleGatePending, true);
        bool ran = false;
        // The continuation may run later from the event loop, so the check after it waits. The
        // stack staying at "/" shows that no gate page was opened on the way.
        navigation()->runAfterGate([&ran] { ran = true; });
        QTRY_VERIFY(ran);
        QCOMPARE(stackNames(), QStringList{"/"});
    }

    void goHomeWhenHomeIsCurrentShowsOnlyTheMessage()
    {
        Router::instance().offAll(AppRoutes::home);
        // Watching the signal, and not just the stack, catches a needless reopening of home, which
        // would leave the same route names behind.
        QSignalSpy navigations(&Router::instance(), &Router::navigated);
        navigation()->goHome(false, QStringLiteral("با موفقیت وارد شدید"));
        QTRY_VERIFY(overlays()->snackId() != 0);
        QCOMPARE(overlays()->snackProperties().value("message").toString(), QStringLiteral("با موفقیت وارد شدید"));
        QCOMPARE(navigations.count(), 0);
        // An empty message shows nothing: the road after it shows only its
        // own.
        overlays()->hideSnack();
        // Created after hideSnack so that the hiding is not counted. A count of one at the end
        // then proves that the empty message caused no change of its own.
        QSignalSpy snacks(overlays(), &OverlayHost::snackChanged);
        navigation()->goHome(false, QString());
        navigation()->goHome(false, QStringLiteral("بعدی"));
        QTRY_COMPARE(overlays()->snackProperties().value("message").toString(), QStringLiteral("بعدی"));
        QCOMPARE(snacks.count(), 1);
    }

    // The flag picks how much is replaced. With false only the top page goes: splash and plans
    // become splash and home. With true the whole stack goes, leaving home alone.
    void goHomeReplacesTheRouteOrTheStack()
    {
        Router::instance().toNamed(AppRoutes::plans);
        navigation()->goHome(false);
        QTRY_COMPARE(stackNames(), (QStringList{"/", "/home"}));
        Router::instance().toNamed(AppRoutes::plans);
        navigation()->goHome(true);
        QTRY_COMPARE(stackNames(), QStringList{"/home"});
    }

    // A pending Google gate in a store build: the gate is the only page, with
    // the continuation waiting; even signed out, where nothing is resolved.
    void pendingGateReplacesTheStack()
    {
        makeStoreBuild(true);
        store(StoreAccessKeys::googleGatePending, true);
        bool ran = false;
        navigation()->runAfterGate([&ran] { ran = true; }, QStringLiteral("خوش آمدید"));
        QTRY_COMPARE(stackNames(), QStringList{"/StoreAccessGateScreen"});
        QVERIFY(!ran);
        QVERIFY(navigation()->hasPendingGateContinuation());
        QVERIFY(QStringLiteral("/StoreAccessGateScreen").toLower().contains(QStringLiteral("storeaccessgate")));
        // Copied out of the router, since the entry's place in the stack is lost once a later
        // navigation replaces it.
        const RouteEntry gate = *Router::instance().current();
        QCOMPARE(gate.screen, QStringLiteral("StoreAccessGateScreen"));
        const std::optional<StoreAccessGateArgs> args = StoreAccessGateArgs::fromArguments(gate.arguments);
        // QVERIFY leaves the test on failure, so the dereferences below are reached only with
        // arguments that could be read.
        QVERIFY(args);
        // runAfterGate was given no target, so home is the default. The message is carried in the
        // arguments until the gate is passed.
        QCOMPARE(args->targetRoute, QStringLiteral("/home"));
        QCOMPARE(args->successMessage, std::optional<QString>(QStringLiteral("خوش آمدید")));
        QVERIFY(!isStoreGateResolved());

        // The right answer runs the waiting continuation and resolves full.
        StoreAccessGateScreenController screen;
        // The controller gets the current entry, and with it the arguments just checked, as it
        // would when shown as that page.
        screen.setPage(Router::instance().currentEntry());
        screen._submit(QStringLiteral("۵"));
        QTRY_VERIFY(ran);
        // The continuation is used up once it has run, so a later answer cannot run it again.
        QVERIFY(!navigation()->hasPendingGateContinuation());
        QVERIFY(isStoreGateResolved());
        QVERIFY(!isRobotUser());
        QTRY_COMPARE(overlays()->snackProperties().value("message").toString(), QStringLiteral("خوش آمدید"));
    }

    // The confirmation is the result the dialog is closed with. Confirming a wrong answer resolves
    // to the demo catalogue, while declining only clears the input. The hidden answer reaches the
    // same demo state without a dialog.
    void gateScreenAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QVariant>("confirmation"); // invalid: no dialog expected
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<bool>("resolved");
        QTest::addColumn<bool>("robot");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("empty") << "" << QVariant() << "لطفاً پاسخ را وارد کنید." << false << false << false;
        QTest::newRow("wrong, confirmed") << "هفت" << QVariant(true) << "" << true << true << false;
        QTest::newRow("wrong, try again") << "هفت" << QVariant(false) << "" << false << false << true;
        QTest::newRow("hidden answer, no dialog") << "GOLNARAK" << QVariant() << "" << true << true << false;
        QTest::newRow("right answer after a demo choice") << "five" << QVariant() << "" << true << false << false;
    }
    void gateScreenAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(QVariant, confirmation);
        QFETCH(QString, errorText);
        QFETCH(bool, resolved);
        QFETCH(bool, robot);
        QFETCH(bool, cleared);
        makeStoreBuild(true);
        runTask(markRobotUser());
        // Every row starts marked as robot, except those that expect neither a resolution nor a
        // mark. The "five" row keeps the mark on purpose, to show that the right answer takes it
        // away.
        if (!robot && !resolved)
            runTask(clearRobotUser());
        // Default arguments and no waiting continuation, so after resolving the screen has to find
        // its own way to home.
        Router::instance().pushAndRemoveAll(StoreAccessGateNavigation::gateScreen,
                                            StoreAccessGateNavigation::gateScreen, StoreAccessGateArgs().toMap());
        StoreAccessGateScreenController screen;
        screen.setPage(Router::instance().currentEntry());
        // The spy has to exist before the answer is submitted, or a signal sent during the call
        // would be missed.
        QSignalSpy clears(&screen, &StoreAccessGateScreenController::answerCleared);
        screen._submit(answer);
        QCOMPARE(screen.errorText(), errorText);
        if (confirmation.isValid()) {
            QCOMPARE(overlays()->dialogViews(), QStringList{StoreAccessGateScreenController::confirmDialogView});
            overlays()->close(overlays()->topDialogId(), confirmation);
        } else {
            QVERIFY(!overlays()->hasOpenDialog());
        }
        // Applying the answer is asynchronous; waiting for the home page first means the flags
        // below are read after the work is done.
        if (resolved)
            QTRY_COMPARE(stackNames(), QStringList{"/home"});
        QCOMPARE(isStoreGateResolved(), resolved);
        QCOMPARE(isRobotUser(), robot);
        QCOMPARE(clears.count(), cleared ? 1 : 0);
        // The screen stays busy after a resolved answer, as it is being replaced, but must be
        // usable again after an empty or declined one.
        QCOMPARE(screen.busy(), resolved);
        if (!resolved)
            QVERIFY(!localStoreRead(StoreAccessKeys::runtimeChannel).isValid());
    }

    // A second press while an answer is being applied is ignored.
    void busyScreenIgnoresPresses()
    {
        makeStoreBuild(true);
        StoreAccessGateScreenController screen;
        screen._submit(QStringLiteral("5"));
        QVERIFY(screen.busy());
        // An empty answer would normally set an error text, so the text staying empty shows that
        // the second press was dropped. No event loop runs between the two calls, which keeps the
        // first one in progress.
        screen._submit(QString());
        QCOMPARE(screen.errorText(), QString());
    }
};

// The class with Q_OBJECT lives in a .cpp file, so the generated .moc has to be included after it
// or the test will not link.
QTEST_MAIN(TestStoreAccessGate)
#include "tst_store_access_gate.moc"
