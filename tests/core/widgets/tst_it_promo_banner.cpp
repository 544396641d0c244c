/*
 * Follows a promo banner from its section data to the effects of a tap and of being seen. The
 * navigation tests pass a decoded JSON destination to PromoBannerNavigator and then look at the
 * places it can act on: the router, the party-sheet counter and the recording launcher. The
 * reporting tests read events back from the sandbox, where they may arrive after the call has
 * returned, so they wait with QTRY_COMPARE. init() makes home the current route and registers new
 * fakes, which is why "opened nothing" shows as home still being current.
 */
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/media/poster_image_tier.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/seams_messages.h"
#include "app/core/services/seams_watch_party.h"
#include "app/core/widgets/promo_banner/promo_banner.h"
#include "platform/json_value.h"
#include "tests/support/client_tap.h"
#include "tests/support/recording_launcher.h"
#include "tests/support/sandbox_session.h"
#include "tests/support/test_services.h"
#include "toolkit/router.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
// The watch-party sheet, counted.
class CountingPartyEntry : public WatchPartyHomeEntry
{
public:
    int opened = 0;
    bool withParty = false;
    void openWatchPartyFromHome(std::optional<WatchPartyModel> activeParty) override
    {
        ++opened;
        // Once an opening has carried a party the flag stays true, so a later opening without one
        // cannot hide it.
        withParty = withParty || activeParty.has_value();
    }
};

// Text that does not decode to an object becomes an empty map and raises no error, so a row has to
// hold valid JSON to test what its name says.
QVariantMap destination(const QString &json)
{
    return JsonValue::decodeObject(json.toUtf8()).value_or(QVariantMap());
}
} // namespace

// Where a banner's tap leads, and its impression report against the
// sandbox's analytics endpoint.
class TestItPromoBanner : public QObject
{
    Q_OBJECT

    SandboxApi api;
    std::shared_ptr<CountingPartyEntry> party;
    std::shared_ptr<RecordingLauncher> launcher;

    // Every banner event the sandbox received, as "event_type banner_id".
    QStringList bannerEvents() const
    {
        QStringList out;
        for (const QJsonValue &request : api.requests(QStringLiteral("/api/analytics/events"))) {
            const QJsonObject body = jsonBodyOf(request.toObject());
            const QString type = body.value(QStringLiteral("event_type")).toString();
            // Other analytics events share this endpoint and are left out, so they do not upset
            // the comparisons. A click on bn_9 is listed as "banner_click bn_9", in the order of
            // the request log.
            if (type.startsWith(QLatin1String("banner_")))
                out << type + QLatin1Char(' ') + body.value(QStringLiteral("banner_id")).toString();
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error()));
        registerAppRoutes(Router::instance());
    }
    void init()
    {
        api.start();
        Router::instance().resetForTest();
        // Comes after the reset, which would otherwise clear it; a destination that opens nothing
        // then leaves this route current.
        Router::instance().toNamed(AppRoutes::home);
        // Registered under the interface while the test keeps the concrete fake, so the count can
        // be read after the tap.
        party = putSeam<WatchPartyHomeEntry>(std::make_shared<CountingPartyEntry>());
        launcher = putSeam<UrlLauncher>(std::make_shared<RecordingLauncher>());
    }
    void cleanup()
    {
        api.stop();
        Router::instance().resetForTest();
    }

    // Each destination: the route it leaves current (the home route when it
    // opens nothing), the party sheet and what went to the desktop.
    void destinations_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<int>("party");
        QTest::addColumn<QStringList>("launched");

        const QVariantMap none;
        // The one row without a "type": the route name alone has to open the party sheet, and the
        // route stack stays at home.
        QTest::newRow("route watch_party without a type")
            << R"({"route": "watch_party"})" << AppRoutes::home << none << 1 << QStringList();
        QTest::newRow("subscription") << R"({"type": "subscription"})" << AppRoutes::plans << none << 0 << QStringList();
        QTest::newRow("in-app route") << R"({"type": "in_app_route", "route": "/search"})" << AppRoutes::search << none << 0
                                      << QStringList();
        // A missing route, like the empty slugs in other rows, opens nothing and is not an error.
        QTest::newRow("in-app route without a route")
            << R"({"type": "in_app_route"})" << AppRoutes::home << none << 0 << QStringList();
        QTest::newRow("movie with an empty slug")
            << R"({"type": "movie_detail", "slug": ""})" << AppRoutes::home << none << 0 << QStringList();
        // The slug is used twice, in the path and as the "tag" argument, and movie_detail becomes
        // the type "video".
        QTest::newRow("movie") << R"({"type": "movie_detail", "slug": "niloufar-glass-clocks"})"
                               << "/detail/niloufar-glass-clocks"
                               << QVariantMap{{"tag", "niloufar-glass-clocks"}, {"type", "video"}} << 0 << QStringList();
        QTest::newRow("series opens type session")
            << R"({"type": "series_detail", "slug": "sarvnaz-street-house"})" << "/detail/sarvnaz-street-house"
            << QVariantMap{{"tag", "sarvnaz-street-house"}, {"type", "session"}} << 0 << QStringList();
        // The title is not in the JSON; it is the second argument that destinations() passes to
        // navigate().
        QTest::newRow("collection opens the play list")
            << R"({"type": "collection_detail", "slug": "family-night"})" << AppRoutes::playList
            << QVariantMap{{"collectionSlug", "family-night"}, {"title", "شب خانواده"}} << 0 << QStringList();
        QTest::newRow("collection with an empty slug")
            << R"({"type": "collection_detail", "slug": ""})" << AppRoutes::home << none << 0 << QStringList();
        // Scheme and host both count: in the rows below a file or custom scheme launches nothing,
        // and neither does https with another host.
        QTest::newRow("external link of the service")
            << R"({"type": "external_url", "url": "https://help.orvanta.test/offer"})" << AppRoutes::home << none << 0
            << QStringList{"https://help.orvanta.test/offer"};
        QTest::newRow("external file link refused")
            << R"({"type": "external_url", "url": "file:///etc/passwd"})" << AppRoutes::home << none << 0
            << QStringList();
        QTest::newRow("external custom scheme refused")
            << R"({"type": "external_url", "url": "lunaveo-helper://run?cmd=x"})" << AppRoutes::home << none << 0
            << QStringList();
        QTest::newRow("external link of another site refused")
            << R"({"type": "external_url", "url": "https://example.com/x"})" << AppRoutes::home << none << 0
            << QStringList();
        // The type outweighs the route: "/search" is given but not opened.
        QTest::newRow("none") << R"({"type": "none", "route": "/search"})" << AppRoutes::home << none << 0
                              << QStringList();
        QTest::newRow("unknown kind") << R"({"type": "lottery"})" << AppRoutes::home << none << 0 << QStringList();
    }
    void destinations()
    {
        QFETCH(QString, destination);
        QFETCH(QString, route);
        QFETCH(QVariantMap, arguments);
        // This local hides the member of the same name, hence this->party further down.
        QFETCH(int, party);
        QFETCH(QStringList, launched);

        // The local string hides the helper function, and the leading :: reaches past it, since
        // names in the unnamed namespace can be found from global scope.
        runTask(PromoBannerNavigator::navigate(::destination(destination), QStringLiteral("شب خانواده")));

        Router &router = Router::instance();
        QCOMPARE(router.currentRoute(), route);
        const QVariantMap given = router.currentEntry().value(QStringLiteral("arguments")).toMap();
        // Walks the expected arguments, so extra ones on the route are not compared and a row that
        // expects none checks nothing here. A missing key reads as empty text and fails, as no
        // expected value is empty.
        for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
            QCOMPARE(given.value(it.key()).toString(), it.value().toString());
        QCOMPARE(this->party->opened, party);
        QVERIFY(!this->party->withParty);
        QStringList sent;
        for (const QUrl &url : launcher->launched)
            sent << url.toString();
        // Comparing whole lists also catches a second launch, or a launch on a row that expects
        // none.
        QCOMPARE(sent, launched);
    }

    // No destination opens nothing.
    void noDestination()
    {
        // A destination that is absent altogether, as opposed to the empty and unknown ones in the
        // table.
        runTask(PromoBannerNavigator::navigate(std::nullopt));
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::home);
        QCOMPARE(party->opened, 0);
    }

    // An in-app route that is already current is not pushed again.
    void currentInAppRouteStays()
    {
        // The route's name would not show a second push, since home on top of home is still home;
        // the depth of the stack does.
        const int depth = Router::instance().depth();
        runTask(PromoBannerNavigator::navigate(destination(R"({"type": "in_app_route", "route": "/home"})")));
        QCOMPARE(Router::instance().depth(), depth);
    }

    // 40 % on screen never counts; the first 45 % sends one impression and
    // later measures send nothing.
    void impressionOnce()
    {
        api.signIn();
        PromoBannerTracker tracker;
        // The names have to match the tracker's declared properties, because setProperty() with an
        // unknown name just adds a dynamic property and the tracker would not see the value.
        tracker.setProperty("trackingId", QStringLiteral("promo_plans_1"));
        tracker.setProperty("bannerId", QStringLiteral("bn_7"));
        tracker.setProperty("layoutScreen", QStringLiteral("home"));
        tracker.setProperty("sectionIndex", 3);
        tracker.setProperty("variantName", QStringLiteral("split"));
        const QString events = QStringLiteral("/api/analytics/events");
        // Watches the client's side of the traffic and is attached before the first measure, so
        // its count covers all of them.
        const auto tap = ClientTap::on(locator().get<LunaveoApiClient>().httpClient());

        // Repeated so that measures below the threshold are shown not to add up.
        for (int i = 0; i < 5; ++i)
            tracker.visibilityChanged(0.40);
        // The client's count proves that nothing left; the sandbox's list alone could be empty
        // because a request was still on its way.
        QCOMPARE(tap->sent(events), 0);
        QCOMPARE(bannerEvents(), QStringList());
        QVERIFY(!tracker.reported());

        // 0.45 is enough by itself. The rest grow, drop to 0.3 and return to 1.0, so a banner that
        // leaves the screen and comes back is not reported again.
        tracker.visibilityChanged(0.45);
        tracker.visibilityChanged(0.9);
        tracker.visibilityChanged(0.3);
        tracker.visibilityChanged(1.0);
        QTRY_COMPARE(bannerEvents(), QStringList{"banner_impression bn_7"});
        // Whatever the client sent has been answered, and it was that one.
        QTRY_COMPARE(tap->received(events), tap->sent(events));
        // Checked after the wait above, when a second request could no longer be in flight unseen.
        QCOMPARE(tap->sent(events), 1);
        QCOMPARE(bannerEvents(), QStringList{"banner_impression bn_7"});
        // last() needs a list that is not empty, which the comparison just before has established.
        const QJsonObject body = jsonBodyOf(api.requests(events).last().toObject());
        QCOMPARE(body.value(QStringLiteral("layout_screen")).toString(), QStringLiteral("home"));
        QCOMPARE(body.value(QStringLiteral("tracking_id")).toString(), QStringLiteral("promo_plans_1"));
    }

    // The banner's pictures named by a path come from the file base; full
    // addresses stay; none is none.
    void picturesUnderTheFileBase_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("shown");
        // "~": under the file base, which the test's set-up names.
        QTest::newRow("path") << "banners/bn_501.jpg" << "~banners/bn_501.jpg";
        QTest::newRow("full address") << "https://cdn.example/a.jpg" << "https://cdn.example/a.jpg";
        QTest::newRow("blank") << "  " << "";
    }
    void picturesUnderTheFileBase()
    {
        QFETCH(QString, given);
        QFETCH(QString, shown);
        // The expected address is built from this base, so the base has to be a real web address
        // for the comparison to mean anything.
        QVERIFY(PosterUrls::fileBase().startsWith(QStringLiteral("http")));
        // mid(1) drops the marker: "~banners/bn_501.jpg" becomes the file base, the images folder
        // and then "banners/bn_501.jpg".
        if (shown.startsWith(QLatin1Char('~')))
            shown = PosterUrls::fileBase() + QStringLiteral("/orvanta/images/") + shown.mid(1);
        PromoBannerModel banner;
        const QJsonObject values{{"id", "bn_1"}, {"title", "بنر"}, {"image_url", given}, {"icon_url", given}};
        // A section carries its "values" as JSON text and not as a nested map, so the object is
        // serialised first. Both pictures get the same input and have to follow the same rule.
        banner.setSection(QVariantMap{{"id", "sec_1"},
                                      {"values", QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact))}});
        QCOMPARE(banner.imageUrl(), shown);
        QCOMPARE(banner.iconUrl(), shown);
    }

    // A tap reports the click and follows the destination at once.
    void tapReportsAndNavigates()
    {
        api.signIn();
        PromoBannerModel banner;
        QVariantMap section{{"id", "sec_9"},
                            {"values", R"({"id": "bn_9", "title": "شب فیلم",
                                          "style_config": {"variant": "compact"},
                                          "destination": {"type": "subscription"}})"}};
        banner.setSection(section);
        // The variant is read from style_config inside the values, so this also shows that the
        // nested JSON was decoded.
        QCOMPARE(banner.variant(), QStringLiteral("compact"));
        banner.onTap();
        // Compared without waiting, because the navigation has to be done when onTap() returns;
        // the click report may still be under way and is waited for below.
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::plans);
        QTRY_COMPARE(bannerEvents(), QStringList{"banner_click bn_9"});
    }
};

QTEST_MAIN(TestItPromoBanner)
#include "tst_it_promo_banner.moc"
