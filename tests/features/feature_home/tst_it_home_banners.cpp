#include "app/features/feature_home/presentation/home_v2_banner_states.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/routes/app_routes.h"
#include "tests/support/client_tap.h"
#include "tests/support/fake_clock.h"
#include "tests/support/sandbox_session.h"
#include "app/core/services/seams_watch_party.h"
#include "tests/support/test_services.h"
#include "toolkit/router.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace {
HomeItemData slide(const QString &id, const QString &type = QStringLiteral("video"))
{
    HomeItemData item;
    item.id = id;
    item.tag = id + QStringLiteral("-tag");
    item.type = type;
    item.title = id;
    return item;
}

// The party sheet as the card opens it.
class RecordedPartyEntry : public WatchPartyHomeEntry
{
public:
    QList<std::optional<WatchPartyModel>> opened;
    void openWatchPartyFromHome(std::optional<WatchPartyModel> activeParty) override { opened << activeParty; }
};
} // namespace

// The hero banner's carousel and watch list, and the watch-party card,
// against the sandbox's watch list and party rooms (pf_1001's watch list
// holds mv_101 and the series sr_202).
class TestItHomeBanners : public QObject
{
    Q_OBJECT

    SandboxApi api;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error()));
        registerAppRoutes(Router::instance());
    }
    void init()
    {
        api.start();
        Router::instance().offAll(QStringLiteral("/home"));
    }
    void cleanup() { api.stop(); }

    // Every five seconds of the app clock, with two or more slides, while
    // more than 1 % is on screen; around from the last to the first.
    void heroAdvances()
    {
        FakeClock clock;
        HomeV2HeroBannerState hero;
        hero.setItems({slide("a"), slide("b"), slide("c")});
        hero.start();
        clock.advance(4999);
        QCOMPARE(hero.currentIndex(), 0);
        clock.advance(1);
        QCOMPARE(hero.currentIndex(), 1);

        hero.setVisibleFraction(0.01);
        clock.advance(10000);
        QCOMPARE(hero.currentIndex(), 1);
        hero.setVisibleFraction(0.4);
        clock.advance(5000);
        QCOMPARE(hero.currentIndex(), 2);
        clock.advance(5000);
        QCOMPARE(hero.currentIndex(), 0);

        // Held by the pointer, or covered by another page: no step.
        hero.setPressed(true);
        clock.advance(5000);
        QCOMPARE(hero.currentIndex(), 0);
        hero.setPressed(false);
        Router::instance().toNamed(QStringLiteral("/login_screen"));
        clock.advance(5000);
        QCOMPARE(hero.currentIndex(), 0);
        Router::instance().back();

        // A list of another length shows the first slide; the same length
        // keeps the slide.
        clock.advance(5000);
        QCOMPARE(hero.currentIndex(), 1);
        hero.setItems({slide("x"), slide("y"), slide("z")});
        QCOMPARE(hero.currentIndex(), 1);
        hero.setItems({slide("x"), slide("y")});
        QCOMPARE(hero.currentIndex(), 0);

        HomeV2HeroBannerState single;
        single.setItems({slide("only")});
        single.start();
        clock.advance(20000);
        QCOMPARE(single.currentIndex(), 0);
    }

    // Both sides of the watch list meet on "session:sr_202"; a failed
    // removal keeps the filled bookmark.
    void heroWatchlist()
    {
        api.signIn("pf_1001");
        HomeV2HeroBannerState hero;
        hero.setItems({slide("sr_202", QStringLiteral("session")), slide("mv_105")});
        QVERIFY(!hero.bookmarked());
        runTask(hero._loadWatchlist());
        QVERIFY(hero.watchlistLoaded());
        QVERIFY(hero.watchlistKeys().contains(QStringLiteral("session:sr_202")));
        QVERIFY(hero.bookmarked());

        api.sandbox().setAnswer(QJsonObject{{"path", "/api/watchlist/*"}, {"method", "DELETE"}, {"status", 500}});
        runTask(hero._toggleWatchlist());
        QCOMPARE(api.requests(QStringLiteral("/api/watchlist/series/sr_202")).size(), 1);
        QVERIFY(hero.bookmarked());

        // Adding the second slide's film fills its bookmark.
        hero.setCurrentIndex(1);
        QVERIFY(!hero.bookmarked());
        runTask(hero._toggleWatchlist());
        QVERIFY(hero.bookmarked());
        const QJsonArray sent = api.requests(QStringLiteral("/api/watchlist"));
        QCOMPARE(jsonBodyOf(sent.last().toObject()).value("content_type").toString(), QStringLiteral("movie"));
    }

    // Signed out: the sign-in screen opens and nothing is sent.
    void heroSignedOutToggle()
    {
        HomeV2HeroBannerState hero;
        hero.setItems({slide("mv_101")});
        runTask(hero._loadWatchlist());
        QVERIFY(hero.watchlistLoaded());
        runTask(hero._toggleWatchlist());
        QCOMPARE(Router::instance().currentRoute(), QStringLiteral("/login_screen"));
        QVERIFY(api.apiRequests().isEmpty());
        QVERIFY(!hero.bookmarked());
    }

    void partySignedOut()
    {
        HomeV2WatchPartyBannerState banner;
        QVERIFY(!banner.loading());
        QVERIFY(!banner.hasParty());
        QCOMPARE(banner.title(), QStringLiteral("تماشای گروهی"));
        QVERIFY(api.apiRequests().isEmpty());
    }

    // An active party shows its code; a failed refresh keeps it.
    void partyActiveThenFailedRefresh()
    {
        api.signIn("pf_1001");
        const QJsonObject party{{"id", "wp_9"}, {"invite_code", "X7K2"}, {"status", "playing"}};
        api.sandbox().setAnswer(QJsonObject{{"path", "/api/watch-parties/active"}, {"json", QJsonObject{{"party", party}}}});
        HomeV2WatchPartyBannerState banner;
        QVERIFY(banner.loading());
        QTRY_VERIFY(!banner.loading());
        QCOMPARE(banner.title(), QStringLiteral("اتاق تماشای فعال"));
        QCOMPARE(banner.subtitle(), QStringLiteral("کد X7K2 — برای ادامه بزنید"));

        api.sandbox().setAnswer(QJsonObject{{"path", "/api/watch-parties/active"}, {"status", 500}});
        const auto tap = ClientTap::on(locator().get<LunaveoApiClient>().httpClient());
        HomeV2WatchPartyBannerState::refreshActive();
        // The failed refresh has reached the client.
        QTRY_COMPARE(tap->received(QStringLiteral("/api/watch-parties/active")), 1);
        QCOMPARE(api.requests(QStringLiteral("/api/watch-parties/active")).size(), 2);
        QVERIFY(banner.hasParty());
        QCOMPARE(banner.activeParty()->inviteCode, QStringLiteral("X7K2"));

        // The card's tap hands its own party to the sheet.
        const auto entry = putSeam<WatchPartyHomeEntry>(std::make_shared<RecordedPartyEntry>());
        banner.open();
        QCOMPARE(entry->opened.size(), 1);
        QCOMPARE(entry->opened.first()->id, QStringLiteral("wp_9"));
    }

    // The card made last is the one a party change reloads; the older one
    // going away does not clear it.
    void currentCard()
    {
        auto older = std::make_unique<HomeV2WatchPartyBannerState>();
        auto newer = std::make_unique<HomeV2WatchPartyBannerState>();
        QCOMPARE(HomeV2WatchPartyBannerState::current(), newer.get());
        older.reset();
        QCOMPARE(HomeV2WatchPartyBannerState::current(), newer.get());
        newer.reset();
        QCOMPARE(HomeV2WatchPartyBannerState::current(), nullptr);
        HomeV2WatchPartyBannerState::refreshActive();
    }
};

QTEST_GUILESS_MAIN(TestItHomeBanners)
#include "tst_it_home_banners.moc"
