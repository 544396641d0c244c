#include "app/core/api/layout_home_mapper.h"
#include "app/core/api/v2_layout_service.h"
#include "app/core/services/seams_genres.h"
#include "app/core/services/splash_bootstrap_service.h"
#include "app/core/services/home_layout_cache.h"
#include "platform/key_value_store.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_app.h"
#include "tests/support/test_services.h"
#include "toolkit/service_registry.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

namespace {
V2LayoutService &layouts() { return locator().get<V2LayoutService>(); }

// Row ids in display order, used to compare whole pages at once. A row without an id shows as "-"
// and so keeps its position, and absent rows give an empty list.
QStringList rowIds(const HomeCatagory &home)
{
    QStringList ids;
    for (const HomeCatagoryItemModel &row : home.data->rows.value_or(QList<HomeCatagoryItemModel>()))
        ids << row.id.value_or(QStringLiteral("-"));
    return ids;
}

QVariantMap sectionsLayout(const QVariantList &sections) { return {{QStringLiteral("sections"), sections}}; }

// A minimal section with a single item. Its tracking_id is what the mapper turns into the row id,
// so this row appears as "row_1" in rowIds().
QVariantMap posterRow()
{
    return QVariantMap{{"type", "poster_row"}, {"title", "ردیف"}, {"tracking_id", "row_1"},
                       {"items", QVariantList{QVariantMap{{"content_id", "mv_101"}, {"title", "فیلم"}}}}};
}

// The categories mapping of the categories tab, standing in for it: keeps
// what it was handed.
class RecordingCategoriesMapping : public CategoriesLayoutMapping
{
public:
    // Both fields stay empty until the service calls the mapping. The "mapped" status it returns
    // lets the test see that the service passes the mapping's page on.
    QVariantMap layout;
    QMap<QString, QVariantMap> collections;
    HomeCatagory mapCategoriesLayout(const QVariantMap &l, const QMap<QString, QVariantMap> &c) override
    {
        layout = l;
        collections = c;
        HomeCatagory page;
        page.status = QStringLiteral("mapped");
        return page;
    }
};
} // namespace

class TestItV2LayoutService : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxApp> m_app;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(Sandbox::instance().isRunning(), qPrintable(Sandbox::instance().error())); }
    void init()
    {
        m_app = std::make_unique<SandboxApp>();
        // The parked layout is not owned by SandboxApp, so a new app alone would not remove one
        // left behind by an earlier test.
        clearPrefetchedHomeLayout();
    }
    void cleanup() { m_app.reset(); }

    // The sandbox's home uses every section kind: the duplicate, the empty
    // collection, the promo without items and the unknown type go.
    void homeLayout()
    {
        const HomeCatagory home = runTask(layouts().fetchHome());
        QCOMPARE(rowIds(home), (QStringList{"home_hero_tv", "home_continue", "promo_home_subscribe", "home_trending",
                                            "home_hero", "home_landscape", "home_collection_family", "home_editors",
                                            "home_rail", "promo_home_party", "home_top10", "home_editorial_grid"}));
        // The whole query object is compared, so an extra parameter fails too. For a guest this
        // shows that no profile_id is sent.
        const QJsonObject query = m_app->requests(QStringLiteral("/api/layouts/home")).at(0)[QStringLiteral("query")].toObject();
        QCOMPARE(query, (QJsonObject{{"platform", "ios"}, {"mature_allowed", "1"}}));

        // Signed in with the adult content off: the profile and the flag go
        // with the request, and the sandbox leaves adult titles out.
        m_app->signIn(QStringLiteral("pf_1001"));
        // The result is ignored because only the second recorded request, at index 1, is of
        // interest here.
        runTask(layouts().fetchHome());
        const QJsonObject signedIn =
            m_app->requests(QStringLiteral("/api/layouts/home")).at(1)[QStringLiteral("query")].toObject();
        QCOMPARE(signedIn, (QJsonObject{{"platform", "ios"}, {"profile_id", "pf_1001"}, {"mature_allowed", "0"}}));
    }

    void continueWatchingBecomesTheFirstRow()
    {
        m_app->signIn(QStringLiteral("pf_1001"));
        // The merge works on the raw layout map, before mapping. Mapping the result afterwards
        // shows that the added section is one the mapper understands and places ahead of "row_1".
        const QVariantMap merged =
            runTask(layouts().mergeContinueWatching(sectionsLayout({posterRow()}), QStringLiteral("pf_1001")));
        const HomeCatagory home = LayoutHomeMapper::mapHome(merged);
        QCOMPARE(rowIds(home), (QStringList{"home_continue_dynamic", "row_1"}));
        const HomeCatagoryItemModel &row = home.data->rows->first();
        QCOMPARE(row.title, QStringLiteral("ادامه تماشا"));
        QCOMPARE(row.viewName, HomeViewName::continueWatchin);
        const HomeItemData first = row.items->first();
        QCOMPARE(first.id, QStringLiteral("mv_102"));
        // The progress of the entry reaches the item as a ready-made percentage text.
        QCOMPARE(first.subtitle, QStringLiteral("43%"));
        QCOMPARE(first.tag, QStringLiteral("last-train-asemanabad"));
        QCOMPARE(first.title, QStringLiteral("آخرین قطار به آسمان‌آباد"));
        const QJsonObject query =
            m_app->requests(QStringLiteral("/api/continue-watching")).at(0)[QStringLiteral("query")].toObject();
        QCOMPARE(query, (QJsonObject{{"profile_id", "pf_1001"}}));
    }

    // An empty answer, a failed request and an answer that is not a list
    // leave the layout as it was.
    void continueWatchingLeavesTheLayout_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QJsonObject>("answer");
        // The empty object means that nothing is scripted, so the sandbox's own answer for this
        // profile is used.
        QTest::newRow("no entries") << "pf_1003" << QJsonObject();
        QTest::newRow("server error") << "pf_1001" << QJsonObject{{"status", 500}, {"json", QJsonObject{{"message", "x"}}}};
        // The list sits inside an object here. The merge wants the list at the top level, so this
        // counts as no entries.
        QTest::newRow("not a list") << "pf_1001" << QJsonObject{{"json", QJsonObject{{"entries", QJsonArray()}}}};
    }
    void continueWatchingLeavesTheLayout()
    {
        QFETCH(QString, profile);
        QFETCH(QJsonObject, answer);
        m_app->signIn(profile);
        if (!answer.isEmpty()) {
            answer.insert(QStringLiteral("path"), QStringLiteral("/api/continue-watching"));
            Sandbox::instance().setAnswer(answer);
        }
        const QVariantMap layout = sectionsLayout({posterRow()});
        // Comparing the complete maps shows that not even an empty continue-watching section was
        // added.
        QCOMPARE(runTask(layouts().mergeContinueWatching(layout, profile)), layout);
    }

    void profileHome()
    {
        // Nobody signed in, or no profile: nothing, without a request.
        QVERIFY(!runTask(layouts().fetchProfileHome()));
        // Signed in but with no profile chosen, which is a separate case from the guest above.
        m_app->signIn(std::nullopt);
        QVERIFY(!runTask(layouts().fetchProfileHome()));
        // Covers both calls above: an empty result alone would not show that no request was made.
        QCOMPARE(m_app->count(QStringLiteral("/api/layouts/home")), 0);

        // The server's own continue-watching section takes the entries.
        m_app->signIn(QStringLiteral("pf_1001"));
        const std::optional<HomeCatagory> home = runTask(layouts().fetchProfileHome());
        QVERIFY(home);
        // The row is at index 1, where homeLayout() also finds it. The entries therefore filled
        // the existing section, and no "home_continue_dynamic" row was put in front.
        const HomeCatagoryItemModel &row = home->data->rows->at(1);
        QCOMPARE(row.id, QStringLiteral("home_continue"));
        QCOMPARE(row.items->first().subtitle, QStringLiteral("43%"));

        // Any failure is nothing.
        Sandbox::instance().setAnswer({{"path", "/api/layouts/home"}, {"status", 503}});
        // The profile is still signed in, so the empty result comes from the scripted 503, which
        // is swallowed and not thrown to the caller.
        QVERIFY(!runTask(layouts().fetchProfileHome()));
    }

    void profileLayoutHoldsItsBannersOnly()
    {
        const HomeCatagory page = runTask(layouts().fetchProfileLayout());
        QCOMPARE(page.data->page, QStringLiteral("profile"));
        // The row rhythm and the row widths below must be unset, not merely zero or empty, for
        // this page.
        QVERIFY(!page.data->homeRowRhythm);
        QCOMPARE(page.data->rows->size(), 3);
        for (const HomeCatagoryItemModel &row : *page.data->rows) {
            QCOMPARE(row.viewName, HomeViewName::promoBanner);
            QVERIFY(!row.viewWidth);
        }
    }

    // Collections with fewer than 3 items are fetched, each once, at once;
    // larger ones are not; one that fails is left out.
    void categoriesFetchTheSmallCollections()
    {
        auto mapping = putSeam<CategoriesLayoutMapping>(std::make_shared<RecordingCategoriesMapping>());
        const HomeCatagory page = runTask(layouts().fetchCategoriesLayout());
        QCOMPARE(page.status, QStringLiteral("mapped"));
        QVERIFY(mapping->layout.contains(QStringLiteral("sections")));

        QStringList asked;
        for (const QJsonValue &entry : Sandbox::instance().requests(0)) {
            const QString path = entry[QStringLiteral("path")].toString();
            // The layout request is in the same log, so only collection paths are taken. Cutting
            // off the prefix leaves the slug.
            if (!path.startsWith(QLatin1String("/api/collections/")))
                continue;
            asked << path.mid(QStringLiteral("/api/collections/").size());
            QCOMPARE(entry[QStringLiteral("query")].toObject(), (QJsonObject{{"platform", "ios"}, {"mature_allowed", "1"}}));
        }
        // The collections are fetched concurrently, so their order in the log is not fixed.
        // Sorting makes the comparison stable while a slug fetched twice would still show up
        // twice.
        asked.sort();
        QCOMPARE(asked, (QStringList{"family-night", "new-releases", "no-such-collection", "series-marathon",
                                     "short-films"}));
        QStringList fetched = mapping->collections.keys();
        // QMap returns its keys in ascending order, so no sort is needed. "no-such-collection" was
        // asked for above but is absent here because its request failed.
        QCOMPARE(fetched, (QStringList{"family-night", "new-releases", "series-marathon", "short-films"}));
        QCOMPARE(mapping->collections.value("family-night").value("slug").toString(), QStringLiteral("family-night"));
    }

    void collectionSlugsStayOneSegment()
    {
        // The first slug is refused without a request. The second is sent with its slashes encoded
        // as one segment, names no collection and is left out, so the result is empty although one
        // request was made.
        const QVariantMap layout = sectionsLayout({
            QVariantMap{{"type", "collection"}, {"destination", QVariantMap{{"slug", ".."}}}},
            QVariantMap{{"type", "collection"}, {"destination", QVariantMap{{"slug", "family-night/../x"}}}},
        });
        QVERIFY(runTask(layouts().prefetchCollections(layout)).isEmpty());
        QStringList paths;
        for (const QJsonValue &entry : Sandbox::instance().requests(0))
            paths << entry[QStringLiteral("path")].toString();
        QCOMPARE(paths, QStringList{"/api/collections/family-night%2F..%2Fx"});
    }

    // The start-up prefetch, as the app wires it: the layout is written to
    // the cache and parked for the first home paint, and the log says so.
    void startupPrefetchCachesAndParks()
    {
        // Created before the prefetch so that the two log lines checked at the end are captured.
        LogCapture log;
        runTask(SplashBootstrapService::prefetchHomeLayout());
        const std::optional<HomeCatagory> cached = HomeLayoutCache::read();
        QVERIFY(cached);
        // The cache is read back through its own reader, so this covers storing and loading the
        // layout as well as fetching it.
        QCOMPARE(rowIds(*cached).first(), QStringLiteral("home_hero_tv"));
        // The parked layout keeps the rows' display types, which the cache
        // does not store; the rest is the same.
        const std::optional<HomeCatagory> parked = takePrefetchedHomeLayout();
        QVERIFY(parked);
        QCOMPARE(parked->toJson(), cached->toJson());
        QCOMPARE(parked->data->rows->first().displayType, QStringLiteral("hero_banner"));
        // Both messages name the same key, so the layout was stored and parked for the same guest
        // home, and each happened exactly once.
        QCOMPARE(log.matching(QStringLiteral("[HomeLayoutCache] wrote home_layout_v4_ios_guest_1")).size(), 1);
        QCOMPARE(log.matching(QStringLiteral("parked for home_layout_v4_ios_guest_1")).size(), 1);

    }
};

QTEST_GUILESS_MAIN(TestItV2LayoutService)
#include "tst_it_v2_layout_service.moc"
