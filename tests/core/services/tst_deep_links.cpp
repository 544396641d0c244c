/*
 * Checks where links and notification actions lead: to a route, to a page opener, to a party join,
 * to the payment or Google sign-in step, or nowhere. The tests enter through the notification
 * handler, the link dispatch, the party flows and the profile set-up resumption. The real route
 * table and router take the navigations, while recording doubles replace the other steps and write
 * into one shared list. Expected results are therefore plain lines of text: router signals turned
 * into "verb name arguments", plus the doubles' calls. init() rebuilds the doubles and puts the
 * router on the search page before each test or data row.
 */
#include "app/core/routes/app_routes.h"
#include "app/core/services/app_startup.h"
#include "app/core/services/deep_link_service.h"
#include "app/core/services/notification_deep_link_handler.h"
#include "app/core/services/party_link_join.h"
#include "app/core/services/seams_notifications.h"
#include "app/core/services/seams_payments.h"
#include "app/core/services/seams_session.h"
#include "app/core/services/seams_support.h"
#include "app/core/services/seams_watch_party.h"
#include "app/core/widgets/root_link_wrappers.h"
#include "platform/dotenv.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"
#include "toolkit/router.h"

#include <QMetaEnum>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// Every step outside the links records what it was asked.
struct LinkCalls
{
    // One list for all the doubles, so the order of calls across different steps is kept.
    QStringList calls;
};

// Logs the request first and then answers with a value the test can change, so a refused join is
// visible in the log as well.
class RecordingPartyJoin : public WatchPartyLinkJoin
{
public:
    // Inside the parentheses "log" is the parameter, which hides the member of the same name; the
    // member is initialised from it.
    explicit RecordingPartyJoin(std::shared_ptr<LinkCalls> log) : log(std::move(log)) {}
    // False by default, so a test that leaves it alone sees the join fail and a party page open
    // instead.
    bool joins = false;
    QCoro::Task<bool> joinParty(QString code) override
    {
        log->calls << QStringLiteral("join code ") + code;
        co_return joins;
    }
    QCoro::Task<bool> joinPartyById(QString id) override
    {
        log->calls << QStringLiteral("join event ") + id;
        co_return joins;
    }
    std::shared_ptr<LinkCalls> log;
};

// One object serves two interfaces; init() registers the same instance under both.
class RecordingPageOpeners : public SupportPageOpener, public NewsPageOpener
{
public:
    explicit RecordingPageOpeners(std::shared_ptr<LinkCalls> log) : log(std::move(log)) {}
    void openSupportPage() override { log->calls << QStringLiteral("support page"); }
    void openNewsPage() override { log->calls << QStringLiteral("news page"); }
    std::shared_ptr<LinkCalls> log;
};

class TakingPayments : public PaymentReturnLinks
{
public:
    explicit TakingPayments(std::shared_ptr<LinkCalls> log) : log(std::move(log)) {}
    bool handleUri(const QUrl &uri) override
    {
        // Decided by the path alone; the scheme and the host are not looked at. A link that is not
        // taken leaves no trace in the log.
        const bool takes = uri.path() == QLatin1String("/payment-return");
        if (takes)
            log->calls << QStringLiteral("payment");
        return takes;
    }
    std::shared_ptr<LinkCalls> log;
};

class WaitingGoogleSignIn : public GoogleSignInRedirect
{
public:
    explicit WaitingGoogleSignIn(std::shared_ptr<LinkCalls> log) : log(std::move(log)) {}
    // dispatch() sets this per row, to show that the same redirect is handled or ignored depending
    // on whether a sign-in is waiting.
    bool awaiting = false;
    bool isAwaitingCallback() const override { return awaiting; }
    void completeCallback(const QUrl &) override { log->calls << QStringLiteral("google"); }
    std::shared_ptr<LinkCalls> log;
};

// Reports that set-up is needed whenever it is asked. An empty log therefore means that the check
// itself was skipped, not that it answered no.
class RecordingSetup : public ProfileSetupResume
{
public:
    explicit RecordingSetup(std::shared_ptr<LinkCalls> log) : log(std::move(log)) {}
    QCoro::Task<bool> needsSetup() override
    {
        log->calls << QStringLiteral("needsSetup");
        co_return true;
    }
    QCoro::Task<> resume() override
    {
        log->calls << QStringLiteral("resume");
        co_return;
    }
    std::shared_ptr<LinkCalls> log;
};

// QVariantMap iterates in key order, so the text does not depend on the order of insertion:
// profile_id comes before resume, and resume before tag. An empty value still prints its key, as
// in "commonTag=". Arguments that are not a map give an empty string.
QString describeArguments(const QVariant &arguments)
{
    const QVariantMap map = arguments.toMap();
    QStringList parts;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        parts << it.key() + QLatin1Char('=') + it.value().toString();
    return parts.join(QLatin1Char(' '));
}
} // namespace

// App links, notification actions and the opened-links dispatch, against the
// app's real route table; each navigation is read as verb, route name and
// arguments.
class TestDeepLinks : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempKeyValueStore> m_store;
    std::shared_ptr<LinkCalls> m_log;
    // Kept with its concrete type so that a test can change the answer after the double has been
    // registered.
    std::shared_ptr<RecordingPartyJoin> m_party;
    std::shared_ptr<WaitingGoogleSignIn> m_google;

    // What happened since the test began: navigations ("push /video/42
    // resume=true tag=42") and the other steps' calls, in order.
    QStringList happened(const QSignalSpy &navigations) const
    {
        QStringList out;
        for (const QList<QVariant> &navigation : navigations) {
            // The signal carries the verb and then the route name. The enum's key is looked up
            // through the meta-object, so the expected lines read "ToNamed" or "Push" instead of
            // numbers.
            const auto verb = navigation.at(0).value<Router::Verb>();
            const QString name = navigation.at(1).toString();
            QString line = QString::fromLatin1(QMetaEnum::fromType<Router::Verb>().valueToKey(int(verb))) + QLatin1Char(' ') + name;
            // The arguments come from the router's current page, not from the signal. They are
            // added to a line only if its name is that of the current page, so a navigation that
            // has since been covered by another page appears without them.
            const RouteEntry *current = Router::instance().current();
            if (current && current->name == name) {
                const QString arguments = describeArguments(current->arguments);
                if (!arguments.isEmpty())
                    line += QLatin1Char(' ') + arguments;
            }
            out << line;
        }
        // All navigations come first and the logged calls after them, each group in its own order.
        // A row that expects both has to list them that way.
        return out + m_log->calls;
    }

private Q_SLOTS:
    // Runs once for the whole class, while the router is reset around each test; the routes are
    // not registered again after a reset.
    void initTestCase() { registerAppRoutes(Router::instance()); }

    void init()
    {
        m_store = std::make_unique<TempKeyValueStore>();
        installCoreServices();
        // The Google rows in dispatch_data() use this same scheme; changing one without the other
        // would stop the redirect from being recognised.
        DotEnv::instance().set(QStringLiteral("GOOGLE_OAUTH_REDIRECT_SCHEME"), QStringLiteral("com.googleusercontent.apps.test"));
        m_log = std::make_shared<LinkCalls>();
        // Registers the double under its interface and hands back the concrete pointer, which
        // m_party keeps.
        m_party = putSeam<WatchPartyLinkJoin>(std::make_shared<RecordingPartyJoin>(m_log));
        auto openers = std::make_shared<RecordingPageOpeners>(m_log);
        putSeam<SupportPageOpener>(openers);
        putSeam<NewsPageOpener>(openers);
        putSeam<PaymentReturnLinks>(std::make_shared<TakingPayments>(m_log));
        m_google = putSeam<GoogleSignInRedirect>(std::make_shared<WaitingGoogleSignIn>(m_log));
        Router::instance().resetForTest();
        // Starting on search makes a link to home a real navigation, since home is not opened over
        // itself. It happens before a test creates its signal spy, so it is not counted.
        Router::instance().offAll(AppRoutes::search);
    }
    void cleanup()
    {
        Router::instance().resetForTest();
        DotEnv::instance().clear();
        m_store.reset();
    }

    // The expected list is empty for a link that is refused. Party joins fail in these rows, and
    // the page that opens as a result is filtered out in the test body.
    void handleUri_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QStringList>("result");
        const auto rows = [](const char *name, const char *link, bool taken, QStringList result) {
            QTest::newRow(name) << QString::fromUtf8(link) << taken << result;
        };
        rows("watch with query", "lunaveo://watch/42?resume=true&profile_id=7", true,
             {"ToNamed /video/42 profile_id=7 resume=true tag=42"});
        // With no id in the path the "id" query supplies it, and a missing resume is filled in as
        // false.
        rows("watch by id query", "lunaveo://watch?id=42", true, {"ToNamed /video/42 resume=false tag=42"});
        rows("episode", "app://series/9/episode/31", true, {"ToNamed /video/31 series_id=9 tag=31"});
        // Same shape as the row above with a different middle word, so the handler has to check
        // that word and not just take the last number.
        rows("season is no episode", "app://series/9/season/31", false, {});
        // Without "//" there is no host, so the kind is read from the first path segment.
        rows("no host", "lunaveo:watch/42", true, {"ToNamed /video/42 resume=false tag=42"});
        // URL parsing lower-cases the host, so "Watch" arrives as "watch". A path keeps its case,
        // which is why the next row is refused.
        rows("host lower-cased", "lunaveo://Watch/42", true, {"ToNamed /video/42 resume=false tag=42"});
        rows("kind from the path is exact", "lunaveo:Watch/42", false, {});
        // Codes are upper-cased before the join. Four characters are enough here, and the three of
        // the next row are not.
        rows("party code from the path", "lunaveo:party/abcd", true, {"join code ABCD"});
        rows("party code too short", "lunaveo://party/abc", false, {});
        // In the app's own scheme "event" is a keyword, not a five-letter party code, so without
        // an id there is nothing to join.
        rows("party event without id", "lunaveo://party/event", false, {});
        rows("party event", "lunaveo://party/event/77", true, {"join event 77"});
        rows("party event by query", "lunaveo://party/event?id=78", true, {"join event 78"});
        // The slug serves as both route segment and tag; the remaining arguments are passed along
        // empty and so still show in the line.
        rows("content", "lunaveo://content/golnar", true, {"ToNamed /detail/golnar commonTag= deepLinking=true heroTag= pic= tag=golnar type="});
        rows("detail without id", "lunaveo://detail", false, {});
        rows("home", "lunaveo://home", true, {"ToNamed /home"});
        rows("tonight", "app://tonight", true, {"ToNamed /home"});
        rows("subscription", "lunaveo://subscription", true, {"Push /PlanScreen"});
        rows("support", "lunaveo://support", true, {"support page"});
        // This handler refuses web links. The https party links in dispatch_data() are accepted by
        // the dispatch instead.
        rows("other scheme", "https://orvanta.test/watch/42", false, {});
        rows("unknown kind", "lunaveo://nothing/1", false, {});
        // The id is one path segment of the player's route: it cannot add a
        // query of its own.
        rows("encoded query in the id", "lunaveo://watch/x%3Flink%3Dhttp%3A%2F%2Fevil", true,
             {"ToNamed /video/x%3Flink%3Dhttp%3A%2F%2Fevil resume=false tag=x?link=http://evil"});
    }
    void handleUri()
    {
        QFETCH(QString, link);
        QFETCH(bool, taken);
        QFETCH(QStringList, result);
        QSignalSpy navigations(&Router::instance(), &Router::navigated);
        QCOMPARE(NotificationDeepLinkHandler::handleUri(QUrl(link)), taken);
        QStringList seen = happened(navigations);
        // With joins left at false a party link also opens a party page. partyFlows() covers those
        // pages, so their lines are dropped here and the join call remains.
        seen.removeIf([](const QString &line) { return line.startsWith(QLatin1String("Push /WatchParty")); });
        QCOMPARE(seen, result);
    }

    // The player is not opened again over itself; its own route sees the
    // encoded id as the tag and no "link" query.
    void playerRouteIsNotDuplicated()
    {
        QVERIFY(NotificationDeepLinkHandler::handleUri(QUrl(QStringLiteral("lunaveo://watch/42"))));
        const int depth = Router::instance().depth();
        // The link still counts as taken, so the caller does not treat it as unknown; only the
        // stack depth shows that no second player was opened.
        QVERIFY(NotificationDeepLinkHandler::handleUri(QUrl(QStringLiteral("lunaveo://watch/42"))));
        QCOMPARE(Router::instance().depth(), depth);

        QVERIFY(NotificationDeepLinkHandler::handleUri(QUrl(QStringLiteral("lunaveo://watch/x%3Flink%3Dhttp%3A%2F%2Fevil"))));
        const RouteEntry *player = Router::instance().current();
        QVERIFY(player);
        // These are the parameters the router parsed from the route itself, unlike the arguments
        // passed along with the navigation, which happened() prints.
        QCOMPARE(player->params.value(QStringLiteral("tag")).toString(), QStringLiteral("x?link=http://evil"));
        QVERIFY(!player->params.contains(QStringLiteral("link")));
    }

    void handleAction_data()
    {
        QTest::addColumn<QVariantMap>("action");
        QTest::addColumn<QStringList>("result");
        // The news page is missing from the result: a link in the action outranks its type.
        QTest::newRow("deep link first") << QVariantMap{{"type", "news"}, {"deep_link", "lunaveo://subscription"}}
                                         << QStringList{"Push /PlanScreen"};
        QTest::newRow("trending without ids") << QVariantMap{{"type", "trending"}} << QStringList{};
        QTest::newRow("unknown type") << QVariantMap{{"type", "unknown"}, {"tag", "x"}} << QStringList{};
        // The content id becomes the video id, and resume is true without being asked for, whereas
        // a plain watch link defaults to false.
        QTest::newRow("continue watching") << QVariantMap{{"type", "continue_watching"}, {"content_id", "42"}, {"profile_id", "7"}}
                                           << QStringList{"ToNamed /video/42 profile_id=7 resume=true tag=42"};
        // An action with just a series id leads to the series' detail page, not to the player.
        QTest::newRow("new episode") << QVariantMap{{"type", "new_episode"}, {"series_id", "s9"}}
                                     << QStringList{"ToNamed /detail/s9 commonTag= deepLinking=true heroTag= pic= tag=s9 type="};
        QTest::newRow("news") << QVariantMap{{"type", "news"}} << QStringList{"news page"};
        QTest::newRow("support reply") << QVariantMap{{"type", "support_reply"}} << QStringList{"support page"};
        QTest::newRow("support message") << QVariantMap{{"type", "support_message"}} << QStringList{"support page"};
        QTest::newRow("purchase intent") << QVariantMap{{"type", "purchase_intent"}} << QStringList{"Push /PlanScreen"};
        // The link is also read under the key "deeplink". Once a link is present the type is no
        // longer consulted, so a broken one opens nothing, not even the news page.
        QTest::newRow("a link that does not parse") << QVariantMap{{"type", "news"}, {"deeplink", "lunaveo://wa tch/%zz"}}
                                                    << QStringList{};
    }
    void handleAction()
    {
        QFETCH(QVariantMap, action);
        QFETCH(QStringList, result);
        QSignalSpy navigations(&Router::instance(), &Router::navigated);
        runTask(NotificationDeepLinkHandler::handleAction(action));
        QCOMPARE(happened(navigations), result);
    }

    // "lunaveo://home" opens home whatever the type; home is not opened again
    // over itself.
    void actionLinkOpensHome()
    {
        QSignalSpy navigations(&Router::instance(), &Router::navigated);
        const QVariantMap action{{"type", "trending"}, {"tag", "t1"}, {"deep_link", "lunaveo://home"}};
        runTask(NotificationDeepLinkHandler::handleAction(action));
        QCOMPARE(happened(navigations), QStringList{"ToNamed /home"});
        runTask(NotificationDeepLinkHandler::handleAction(action));
        // The spy covers both calls, so a size of one means that the second added no navigation.
        QCOMPARE(navigations.size(), 1);
    }

    // A failed subscription read still opens the plans.
    void paymentApprovedOpensPlansAfterAFailedSync()
    {
        // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
        // exception is then stored in the task and surfaces where the task is awaited, not at the
        // call.
        setSubscriptionAnswer([]() -> QCoro::Task<QVariant> { throw std::runtime_error("subscription down"); co_return QVariant(); });
        QSignalSpy navigations(&Router::instance(), &Router::navigated);
        runTask(NotificationDeepLinkHandler::handleAction({{"type", "payment_approved"}}));
        QCOMPARE(happened(navigations), QStringList{"Push /PlanScreen"});
    }

    // These rows pass through the whole chain of steps, where handleUri_data() tests the app link
    // handler alone. The result column holds the doubles' calls; navigations are merely counted.
    void dispatch_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("googleWaits");
        QTest::addColumn<QStringList>("result");
        const auto rows = [](const char *name, const char *link, bool googleWaits, QStringList result) {
            QTest::newRow(name) << QString::fromUtf8(link) << googleWaits << result;
        };
        rows("short party code", "lunaveo://party/abc", false, {});
        rows("party code", "lunaveo://party/abcd", false, {"join code ABCD"});
        rows("party event without id", "lunaveo://party/event", false, {});
        rows("service host join", "https://www.orvanta.test/join/party/abcde", false, {"join code ABCDE"});
        // An event id keeps its case, while a party code is upper-cased.
        rows("service host event", "https://www.orvanta.test/party/event/Ev-9", false, {"join event Ev-9"});
        rows("service host party/event at the end", "https://www.orvanta.test/party/event", false, {"join code EVENT"});
        rows("foreign host", "https://example.com/join/party/abcde", false, {});
        rows("plain http", "http://www.orvanta.test/join/party/abcde", false, {});
        // Under https "party" is just a foreign host name; the host names the kind of link only in
        // the app's own schemes.
        rows("made-up host party", "https://party/abcde", false, {});
        // The host "invite" means nothing itself; the "party" segment in the path leads to the
        // code.
        rows("app scheme on any host", "lunaveo://invite/party/abcde", false, {"join code ABCDE"});
        rows("payment step", "lunaveo-pay://return/payment-return", false, {"payment"});
        rows("google redirect awaited", "com.googleusercontent.apps.test:/oauth2callback?code=1", true, {"google"});
        rows("google redirect not awaited", "com.googleusercontent.apps.test:/oauth2callback?code=1", false, {});
        // The app's own links end the dispatch before any later step.
        rows("first taker ends it", "lunaveo://party/abcde", true, {"join code ABCDE"});
    }
    void dispatch()
    {
        QFETCH(QString, link);
        QFETCH(bool, googleWaits);
        QFETCH(QStringList, result);
        m_google->awaiting = googleWaits;
        QSignalSpy navigations(&Router::instance(), &Router::navigated);
        // Nothing is awaited between this call and the checks, so the steps must finish within it;
        // the doubles answer without suspending.
        DeepLinkService::dispatch(QUrl(link));
        QStringList seen = m_log->calls;
        QCOMPARE(seen, result);
        // The condition covers the whole "||" expression: no calls, or a first call that is not a
        // join, means no navigation. Testing isEmpty() first keeps first() off an empty list. A
        // join gives exactly one navigation, because it fails here and a party page opens instead.
        QCOMPARE(navigations.size(), result.isEmpty() || !result.first().startsWith(QLatin1String("join")) ? 0 : 1);
    }

    // A join that finds the party opens its lobby; without one (or without
    // the party part), the join page with the code or the events page.
    void partyFlows_data()
    {
        QTest::addColumn<bool>("partyPart");
        QTest::addColumn<bool>("joins");
        QTest::addColumn<QString>("byCode");
        QTest::addColumn<QString>("byEvent");
        QTest::newRow("joined") << true << true << "/WatchPartyLobbyPage" << "/WatchPartyLobbyPage";
        // The code is handed to the join page so that it can be shown there; the event flow is
        // compared by page name alone.
        QTest::newRow("not joined") << true << false << "/WatchPartyJoinPage code=ABCD" << "/WatchPartyEventsPage";
        QTest::newRow("no party part") << false << false << "/WatchPartyJoinPage code=ABCD" << "/WatchPartyEventsPage";
    }
    void partyFlows()
    {
        QFETCH(bool, partyPart);
        QFETCH(bool, joins);
        QFETCH(QString, byCode);
        QFETCH(QString, byEvent);
        m_party->joins = joins;
        // Removes the double that init() registered. The next row gets it back, as init() runs
        // again before it.
        if (!partyPart)
            locator().remove<WatchPartyLinkJoin>();
        runTask(openPartyByCode(QStringLiteral("ABCD")));
        const RouteEntry *page = Router::instance().current();
        // Trimming removes the space left over when the page has no arguments, as for the lobby.
        QCOMPARE((page->name + QLatin1Char(' ') + describeArguments(page->arguments)).trimmed(), byCode);
        runTask(openPartyEvent(QStringLiteral("77")));
        QCOMPARE(Router::instance().current()->name, byEvent);
    }

    // On return to the front: nothing on a sign-in screen or with the v2
    // switch off; otherwise the set-up check and then its resumption.
    void resumeListener_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("v2");
        QTest::addColumn<QStringList>("calls");
        // The order matters: resuming comes after the check has said that set-up is needed.
        QTest::newRow("home") << "/home" << true << QStringList{"needsSetup", "resume"};
        QTest::newRow("login route") << "/login_screen" << true << QStringList{};
        QTest::newRow("profile choice") << "/ProfileChooseScreen" << true << QStringList{};
        QTest::newRow("v2 off") << "/home" << false << QStringList{};
    }
    void resumeListener()
    {
        QFETCH(QString, route);
        QFETCH(bool, v2);
        QFETCH(QStringList, calls);
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), v2 ? QStringLiteral("true") : QStringLiteral("false"));
        useScriptedStartup();
        // Registered in this test alone, and it writes to the same log as the other doubles.
        putSeam<ProfileSetupResume>(std::make_shared<RecordingSetup>(m_log));
        // The home and login routes replace the whole stack by name. The profile choice is pushed
        // instead, with mid(1) dropping the leading slash: "/ProfileChooseScreen" becomes
        // "ProfileChooseScreen".
        if (route.startsWith(QLatin1String("/home")) || route.startsWith(QLatin1String("/login")))
            Router::instance().offAll(route);
        else
            Router::instance().push(route.mid(1), route.mid(1));
        runTask(ProfileSetupResumeListenerState::resumeProfileSetupIfNeeded());
        QCOMPARE(m_log->calls, calls);
    }
};

// A core application without a GUI is enough, as pages are checked through router entries and
// signals.
QTEST_GUILESS_MAIN(TestDeepLinks)
#include "tst_deep_links.moc"
