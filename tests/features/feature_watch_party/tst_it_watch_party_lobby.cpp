#include "toolkit/controller_registry.h"
#include "toolkit/router.h"
#include "app/core/routes/app_routes.h"
#include "app/features/feature_watch_party/presentation/watch_party_controller.h"
#include "app/features/feature_watch_party/presentation/watch_party_lobby_page.h"
#include "app/features/feature_watch_party/presentation/watch_party_watch_page.h"
#include "tests/support/fake_dialog_presenter.h"
#include "tests/support/fake_party_channel.h"
#include "tests/support/party_screen_world.h"
#include "tests/support/player_test_doubles.h"
#include "tests/support/sandbox_session.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

// The lobby page's controller over the sandbox's demo public room (hosted by
// another member), its channel scripted.
class TestItWatchPartyLobby : public QObject
{
    Q_OBJECT
    PartyScreenWorld world;
    SandboxApi &api = world.api;
    std::shared_ptr<RecordedMessages> &messages = world.messages;
    std::shared_ptr<FakeDialogPresenter> &dialogs = world.dialogs;
    WatchPartyController *controller = nullptr;

    FakePartyChannel &lobbyChannel() { return *FakePartyChannel::made().last(); }
    // The lobby opened as a guest of "wp_6001", its chat history loaded.
    std::unique_ptr<WatchPartyLobbyPageState> openLobby()
    {
        Router::instance().toNamed(QStringLiteral("/watch-party/lobby/wp_6001"));
        auto page = std::make_unique<WatchPartyLobbyPageState>();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(page->messages()->rowCount() == 2, 20000); }();
        return page;
    }
    // The party watch page opened at `location` over the home page.
    std::unique_ptr<WatchPartyWatchPageState> openWatchPage(const QString &location)
    {
        Router::instance().toNamed(location);
        auto page = std::make_unique<WatchPartyWatchPageState>();
        page->setPage(Router::instance().currentEntry());
        return page;
    }

private Q_SLOTS:
    void init()
    {
        world.begin();
        controller = ensureWatchPartyController();
        controller->socket().setChannelFactory(FakePartyChannel::factory());
        QVERIFY(runTask(controller->joinPartyById(QStringLiteral("wp_6001"))).has_value());
    }
    void cleanup() { world.end(); }

    // Closing the lobby and opening it again at once: the old page's end of
    // its session comes after the new page began another, and leaves it be,
    // whichever of the two pages was made first.
    void reopenedLobbyKeepsItsSession()
    {
        auto first = openLobby();
        QVERIFY(controller->sessionActive());
        first.reset();
        auto second = std::make_unique<WatchPartyLobbyPageState>();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(controller->sessionActive());

        // A page made before the old one goes (a route replaced, the start
        // route over the first page): the old one's end leaves it be too.
        auto third = std::make_unique<WatchPartyLobbyPageState>();
        second.reset();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(controller->sessionActive());

        third.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!controller->sessionActive(), 20000);
        // Going back is not leaving.
        QVERIFY(controller->hasParty());
        QVERIFY(api.requests("/api/watch-parties/wp_6001/leave").isEmpty());
    }

    // The lobby opened on its own (the start route, a link at start): the
    // session finds its room through the active party and keeps its visit,
    // going on to the voice and the title's playback.
    void lobbyWithoutAHeldRoomTakesTheActiveOne()
    {
        ControllerRegistry::instance().clear();
        controller = ensureWatchPartyController();
        controller->socket().setChannelFactory(FakePartyChannel::factory());
        QVERIFY(!controller->hasParty());
        auto page = openLobby();
        QCOMPARE(controller->currentParty()->id, QStringLiteral("wp_6001"));
        QVERIFY(controller->sessionActive());
        QTRY_VERIFY_WITH_TIMEOUT(controller->lobbyVoiceWanted(), 20000);
        page->ensureInlinePlayback();
        QTRY_VERIFY_WITH_TIMEOUT(controller->hasInlineArgs(), 20000);
        QCOMPARE(api.requests("/api/playback/start").size(), 1);
    }

    // A link to the room already current fetches nothing: its playback is
    // prepared again and the lobby takes the page's place.
    void watchPageOfTheCurrentParty()
    {
        const QStringList before = api.apiRequests();
        auto page = openWatchPage(QStringLiteral("/watch-party/watch/wp_6001"));
        QTRY_COMPARE_WITH_TIMEOUT(Router::instance().currentRoute(), QStringLiteral("/WatchPartyLobbyPage"), 20000);
        QCOMPARE(Router::instance().depth(), 2);
        QVERIFY(!api.apiRequests().mid(before.size()).contains(QStringLiteral("GET /api/watch-parties/wp_6001")));
        QCOMPARE(controller->playbackPartyId(), std::optional<QString>(QStringLiteral("wp_6001")));
        QVERIFY(messages->shown.isEmpty());
    }

    // An id the server does not know, one that decodes to ".." and one
    // holding "/" and "?": the failure is said and the page closes; ".."
    // sends nothing, the others reach only the party's own path.
    void watchPageFailures_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("unknown") << "/watch-party/watch/wp_missing"
                                 << QStringList{"GET /api/watch-parties/wp_missing"};
        QTest::newRow("dot dot") << "/watch-party/watch/%2E%2E" << QStringList{};
        QTest::newRow("slash and query") << "/watch-party/watch/a%2Fb%3Fc"
                                         << QStringList{"GET /api/watch-parties/a%2Fb%3Fc"};
    }
    void watchPageFailures()
    {
        QFETCH(QString, location);
        QFETCH(QStringList, sent);
        // Another room is current: the page must fetch the one it names.
        const QStringList before = api.apiRequests();
        auto page = openWatchPage(location);
        QTRY_COMPARE_WITH_TIMEOUT(messages->shown.size(), 1, 20000);
        QVERIFY2(messages->shown.first().startsWith(QStringLiteral("خطا: بارگذاری اتاق ناموفق: ")),
                 qPrintable(messages->shown.first()));
        QCOMPARE(Router::instance().currentRoute(), QStringLiteral("/home"));
        // The joined room's own traffic goes on meanwhile.
        QStringList pageSent = api.apiRequests().mid(before.size());
        pageSent.removeIf([](const QString &request) { return request.contains(QStringLiteral("wp_6001")); });
        QCOMPARE(pageSent, sent);
        QCOMPARE(controller->currentParty()->id, QStringLiteral("wp_6001"));
    }

    // The exit action leaves the room, then the lobby goes back.
    void exitLeaves()
    {
        auto page = openLobby();
        const qsizetype depth = Router::instance().stack().size();
        page->leave();
        QTRY_COMPARE_WITH_TIMEOUT(api.requests("/api/watch-parties/wp_6001/leave").size(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(Router::instance().stack().size(), depth - 1, 20000);
        QVERIFY(!page->hasParty());
    }

    // A public room: counts and the slow-mode rule, no quota note for a
    // guest; the invite link reaches the clipboard with the code in capitals.
    void header()
    {
        auto page = openLobby();
        QVERIFY(page->isPublic());
        QVERIFY(!page->showQuotaNote());
        QCOMPARE(page->emptyChatHint(), QStringLiteral("اولین پیام را شما بفرستید"));
        page->copyInvite();
        QVERIFY(QGuiApplication::clipboard()->text().endsWith(QStringLiteral("/app/party/MAHTAB")));
        QCOMPARE(messages->shown.last(), QStringLiteral("کپی شد: لینک دعوت در کلیپ‌بورد ذخیره شد"));
    }

    // Blank input sends nothing; the bar offers sending only with text; a
    // message goes out trimmed and the field empties.
    void sendMessage()
    {
        auto page = openLobby();
        WatchPartyLobbyCommInputBarState bar;
        // A public room: its slow-mode rule, and no push-to-talk.
        QVERIFY(bar.isPublic());
        QCOMPARE(bar.slowModeNoteText(), QStringLiteral("حالت آهسته: هر 10 ثانیه یک پیام"));
        controller->setChatInput(QStringLiteral("   "));
        QVERIFY(!bar.hasText());
        page->sendMessage();
        QCOMPARE(lobbyChannel().sentEvents().count("chat:send"), 0);
        controller->setChatInput(QStringLiteral("  سلام  "));
        QVERIFY(bar.hasText());
        page->sendMessage();
        QCOMPARE(lobbyChannel().sent.last().event, QStringLiteral("chat:send"));
        QCOMPARE(lobbyChannel().sent.last().payload.value("body").toString(), QStringLiteral("سلام"));
        QCOMPARE(controller->chatInput(), QString());
        QVERIFY(!bar.hasText());
    }

    // A guest holding another member's message may only report it; the
    // chosen row acts once the panel is gone. Own messages offer nothing,
    // and a guest gets no kick panel.
    void messageActions()
    {
        auto page = openLobby();
        lobbyChannel().deliver("chat:message",
                               QVariantMap{{"id", "wpm_mine"}, {"profile_id", "pf_1001"}, {"name", "من"}, {"body", "x"}});
        QCOMPARE(page->messages()->rowCount(), 3);
        QVERIFY(!page->showMessageActions(2));
        QVERIFY(dialogs->shown.isEmpty());

        dialogs->answer = QStringLiteral("report");
        QVERIFY(page->showMessageActions(0));
        QCOMPARE(dialogs->shown.last().dialog, QStringLiteral("WatchPartyLobbyPanel"));
        QCOMPARE(page->panelRows()->rowCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(api.requests("/api/watch-parties/wp_6001/messages/"
                                               + controller->chatMessages().first().id + "/report").size(),
                                  1, 20000);
        QVERIFY(!page->showKickMemberPanel(0));
    }
};

QTEST_MAIN(TestItWatchPartyLobby)
#include "tst_it_watch_party_lobby.moc"
