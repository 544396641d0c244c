/*
 * Checks how a raw home layout becomes the list of rows the home page shows. Layouts come from
 * fixture files or short inline JSON, go through LayoutHomeMapper, and the resulting records are
 * compared with a golden file or field by field. The golden test covers the whole mapping at once,
 * while the others pin single rules: which view a section type gets, which slug a card carries,
 * and how collection and promo rows are filled. Bad input is covered too: some shapes are dropped
 * quietly, others must throw JsonTypeError. The media hosts and the key-value store are
 * process-wide, so they are set up again before each test.
 */
#include "app/core/api/layout_home_mapper.h"
#include "app/core/utils/record_json.h"
#include "platform/json_value.h"
#include "platform/key_value_store.h"
#include "tests/support/media_hosts.h"
#include "tests/support/record_fixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
// The mapped tree as JSON, with the two fields that live only in memory
// written into each row, so one golden file holds everything the mapper
// decides.
QJsonObject goldenForm(const HomeCatagory &home)
{
    // The loop reads mapped and written with the same index, so it relies on toJson() writing one
    // array entry for each row, in row order. A row left out there would pair the memory fields
    // with the wrong row.
    QJsonObject json = home.toJson();
    QJsonObject data = json.value(QStringLiteral("data")).toObject();
    QJsonArray rows;
    const QList<HomeCatagoryItemModel> mapped = home.data->rows.value_or(QList<HomeCatagoryItemModel>());
    const QJsonArray written = data.value(QStringLiteral("data")).toArray();
    for (int i = 0; i < written.size(); ++i) {
        QJsonObject row = written.at(i).toObject();
        row.insert(QStringLiteral("display_type (memory)"), RecordJson::jsonText(mapped.at(i).displayType));
        row.insert(QStringLiteral("row_aspect (memory)"), RecordJson::jsonText(mapped.at(i).rowAspect));
        rows.append(row);
    }
    // QJsonObject hands out copies, so the extended rows have to be put back into data, and data
    // back into json. Without both inserts the returned tree would lack the two memory fields.
    data.insert(QStringLiteral("data"), rows);
    json.insert(QStringLiteral("data"), data);
    return json;
}

QVariantMap section(const QByteArray &json) { return jsonObject(json); }

// Runs one section through the full mapHome() path, so the row also gets the defaults that the
// section builders alone do not set. The throw comes before first(), which must not be called on
// an empty list: a section that was dropped ends the test here.
HomeCatagoryItemModel onlyRow(const QByteArray &sectionJson)
{
    // The layout holds nothing but its sections, so page-level fields such as the status are
    // absent and play no part in the row tests.
    const HomeCatagory home = LayoutHomeMapper::mapHome(
        QVariantMap{{QStringLiteral("sections"), QVariantList{section(sectionJson)}}});
    if (home.data->rows->size() != 1)
        throw std::runtime_error("expected exactly one row");
    return home.data->rows->first();
}
} // namespace

// Qt Test calls init() before each test function, and for a function with a _data twin before each
// of its data rows, so no row sees state from the one before.
class TestLayoutHomeMapper : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The expected pictures in fetchedCollectionRow() are built on the test hosts, so these
        // must be in place before anything is mapped. The store is reset before it is opened in
        // memory, which lets init() run again for each test in the same process.
        useTestMediaHosts();
        KeyValueStore::instance().resetForTest();
        KeyValueStore::instance().initInMemory();
    }
    void cleanupTestCase()
    {
        // Runs once, after the last test. Between tests no clean-up is needed, since init() sets
        // the state up anew.
        DotEnv::instance().clear();
        KeyValueStore::instance().resetForTest();
    }

    // The whole home mapping against its golden file: de-duplication by
    // tracking id, by collection slug and by type, title and order (the first
    // wins); the view names, sizes, display types and aspects; a collection
    // without items, a promo section without items, a row whose cards have
    // nothing to show, and the unknown and missing types dropped; the card
    // tags and pictures; the row defaults; both kinds of promo row.
    void homeMatchesGolden()
    {
        const HomeCatagory home = LayoutHomeMapper::mapHome(fixtureObject("layouts/home_sections.json"));
        const QJsonObject actual = goldenForm(home);
        // A golden file that does not parse gives an empty object here, which then differs from
        // the mapped tree and fails the test.
        const QJsonObject expected = QJsonDocument::fromJson(readFixture("layouts/home_sections.expected.json")).object();
        // Key order does not count in this comparison, because QJsonObject keeps its keys sorted,
        // but the order of the rows in their array does. On a difference the mapped tree is
        // written out indented, ready to be compared with the golden file; QFAIL runs whether or
        // not the file could be opened.
        if (actual != expected) {
            const QString path = QDir::temp().filePath(QStringLiteral("home_sections.actual.json"));
            QFile out(path);
            if (out.open(QIODevice::WriteOnly))
                out.write(QJsonDocument(actual).toJson(QJsonDocument::Indented));
            QFAIL(qPrintable(QStringLiteral("mapped home differs from the golden file; actual written to ") + path));
        }
    }

    // The same facts asserted by name, so a failure says which rule broke.
    void homeRowsInOrder()
    {
        const HomeCatagory home = LayoutHomeMapper::mapHome(fixtureObject("layouts/home_sections.json"));
        QCOMPARE(home.status, QStringLiteral("success"));
        QCOMPARE(home.code, QStringLiteral("200"));
        QVERIFY(!home.message);
        QCOMPARE(home.data->page, QStringLiteral("home"));
        QCOMPARE(home.data->homeRowRhythm, QStringLiteral("alternate"));
        // A row without a title is listed as "-", so it keeps its place and shows up in the
        // comparison.
        QStringList titles;
        for (const HomeCatagoryItemModel &row : *home.data->rows)
            titles << row.title.value_or(QStringLiteral("-"));
        // The first "trending" and the first "family-night" collection win;
        // "new-releases" has no items, "no_cards" nothing to show, the second
        // top 10 repeats type, title and order.
        QCOMPARE(titles, (QStringList{"ویژهٔ امشب", "پربیننده‌ها", "ادامه تماشا", "یک ماه رایگان", "با دوستان ببینید",
                                      "شب خانوادگی", "انتخاب سردبیر", "ده‌تای برتر"}));
        // Both top 10 sections have the same title, so the list above cannot tell which of them
        // was kept. The id of the first card in the last of the eight rows can.
        QCOMPARE(home.data->rows->at(7).items->first().id, QStringLiteral("mv_10"));
    }

    void rowKindTable_data()
    {
        // The visibility column is a piece of JSON pasted between the braces of visibility_rules;
        // left empty, it gives an empty object. An empty displayType stands for a row with no
        // display type, because the test reads the field with an empty fallback.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("visibility");
        QTest::addColumn<QString>("viewName");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("displayType");

        QTest::newRow("hero_carousel") << "hero_carousel" << "" << "carousel_slider" << "140" << "420" << "hero_banner";
        QTest::newRow("hero_carousel_tv") << "hero_carousel_tv" << "" << "carousel_slider" << "140" << "420"
                                          << "hero_banner";
        QTest::newRow("poster_row") << "poster_row" << "" << "mini_slider" << "320" << "200" << "poster_row";
        QTest::newRow("landscape_row") << "landscape_row" << "" << "grid" << "140" << "220" << "landscape_row";
        QTest::newRow("rail_row") << "rail_row" << "" << "grid" << "140" << "220" << "rail_row";
        QTest::newRow("top_10") << "top_10" << "" << "grid" << "140" << "220" << "top_10";
        QTest::newRow("editorial_grid") << "editorial_grid" << "" << "grid" << "140" << "220" << "editorial_grid";
        // Without a display type a collection is treated as a poster_row, down to the 320 by 200
        // size.
        QTest::newRow("collection, default display") << "collection" << "" << "mini_slider" << "320" << "200"
                                                     << "poster_row";
        // The display type chooses the view but not the hero size: this row gets carousel_slider
        // at the default height of 220, while a hero_carousel section gets 420.
        QTest::newRow("collection as hero") << "collection" << R"("display_type": "hero_banner")"
                                            << "carousel_slider" << "140" << "220" << "hero_banner";
        // A display type the mapper does not know is kept as it came, here "mosaic", and the row
        // falls back to the grid view with its 140 by 220 size.
        QTest::newRow("collection, unknown display") << "editorial_collection" << R"("display_type": "mosaic")"
                                                     << "grid" << "140" << "220" << "mosaic";
        QTest::newRow("continue watching") << "continue_watching" << "" << "continue_watchin" << "140" << "160" << "";
        QTest::newRow("promo banner takes the defaults") << "promo_banner" << "" << "promo_banner" << "140" << "220"
                                                         << "";
    }
    void rowKindTable()
    {
        QFETCH(QString, type);
        QFETCH(QString, visibility);
        QFETCH(QString, viewName);
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QString, displayType);
        // The two-argument arg() fills both places in one pass, so a percent sign inside the
        // visibility text would not be taken for a place marker. The single card has a title
        // because a row with nothing to show is dropped, and onlyRow() would then throw.
        const QByteArray json = QStringLiteral(R"({"type": "%1", "title": "t", "tracking_id": "r",
            "visibility_rules": {%2},
            "items": [{"content_id": "mv_1", "title": "a", "destination": {"slug": "s1"}}]})")
                                    .arg(type, visibility)
                                    .toUtf8();
        const HomeCatagoryItemModel row = onlyRow(json);
        QCOMPARE(row.viewName, viewName);
        QCOMPARE(row.viewWidth, width);
        QCOMPARE(row.viewHeight, height);
        QCOMPARE(row.displayType.value_or(QString()), displayType);
        // Colour and alpha are checked without a column of their own: they are the same for all
        // the section types in the table.
        QCOMPARE(row.viewColor, QStringLiteral("#1A1A2E"));
        QCOMPARE(row.colorAlpha, QStringLiteral("255"));
    }

    void destinationSlug_data()
    {
        // The rows spell out the order of choice for a card's tag: a filled content_slug, then the
        // id if the destination is a collection, then a filled slug, and the id as the last
        // resort.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("tag");
        QTest::newRow("no destination: the id") << R"({"content_id": "mv_1"})" << "mv_1";
        // This destination is also a collection_detail route, so the row shows that content_slug
        // is looked at before the collection rule.
        QTest::newRow("content_slug first") << R"({"content_id": "mv_1", "destination": {"content_slug": "cs", "slug": "s", "route": "collection_detail"}})"
                                            << "cs";
        QTest::newRow("collection_detail: the id") << R"({"content_id": "mv_1", "destination": {"route": "collection_detail", "slug": "s"}})"
                                                   << "mv_1";
        QTest::newRow("collection type: the id") << R"({"content_id": "mv_1", "destination": {"type": "collection", "slug": "s"}})"
                                                 << "mv_1";
        QTest::newRow("slug") << R"({"content_id": "mv_1", "destination": {"route": "content_detail", "slug": "s"}})"
                              << "s";
        // Empty slugs count as missing, and a numeric id is turned into text: 12 becomes "12".
        QTest::newRow("empty slugs: the id") << R"({"content_id": 12, "destination": {"content_slug": "", "slug": ""}})"
                                             << "12";
        // A destination of the wrong type is ignored here, whereas a section of the wrong type
        // makes the mapping throw.
        QTest::newRow("destination not an object") << R"({"content_id": "mv_1", "destination": "s"})" << "mv_1";
    }
    void destinationSlug()
    {
        QFETCH(QString, item);
        QFETCH(QString, tag);
        QCOMPARE(LayoutHomeMapper::mapSectionItem(section(item.toUtf8())).tag, tag);
    }

    // A collection fetched on its own: the row is the collection's, the
    // title the section's, the aspect the section's; the cards read the
    // content objects with either set of keys.
    void fetchedCollectionRow()
    {
        // The section's title is empty, and the row comes out with the collection's title. The
        // section's 2:3 aspect has no rival in the collection, and its tracking id gives way to
        // the collection's id col_2.
        const QVariantMap sec = section(R"({"type": "collection", "title": "", "tracking_id": "cat_family",
            "visibility_rules": {"row_aspect": "2:3"}, "destination": {"slug": "family-night"}, "items": []})");
        const QVariantMap collection = section(R"({"id": "col_2", "slug": "family-night", "title": "شب خانوادگی",
            "display_type": "landscape_row", "items": [
              {"contentType": "series", "customTitle": "نام سفارشی",
               "content": {"id": "sr_1", "slug": "house", "rating": 8, "releaseYear": 2022, "image": "posters/house.jpg",
                           "landscape_image": "backdrops/house.jpg", "description": "قصه"}},
              {"content": {"id": "mv_2", "title": "ماهی", "slug": "fish", "imdbRating": "7.4",
                           "posterUrl": "", "content_type": "movie"}},
              {"content": "not an object"}
            ]})");
        const HomeCatagoryItemModel row = LayoutHomeMapper::collectionRow(sec, collection);
        QCOMPARE(row.id, QStringLiteral("col_2"));
        QCOMPARE(row.slug, QStringLiteral("family-night"));
        QCOMPARE(row.title, QStringLiteral("شب خانوادگی"));
        QCOMPARE(row.viewName, HomeViewName::grid);
        QCOMPARE(row.rowAspect, QStringLiteral("2:3"));
        // Three entries go in and two cards come out: the entry whose content is plain text is
        // dropped without failing the rest.
        QCOMPARE(row.items->size(), 2);

        const HomeItemData series = row.items->at(0);
        // The content object has no title of its own; the name comes from customTitle on the entry
        // around it.
        QCOMPARE(series.title, QStringLiteral("نام سفارشی"));
        QCOMPARE(series.type, QStringLiteral("session"));
        QCOMPARE(series.imdb, QStringLiteral("8"));
        // The subtitle joins the parts that are present. The numeric rating 8 and the year 2022
        // give "IMDb 8 • 2022", while the film below has no year and stops after its rating.
        QCOMPARE(series.subtitle, QStringLiteral("IMDb 8 • 2022"));
        QCOMPARE(series.desc, QStringLiteral("قصه"));
        // Relative picture paths are completed with the file host and the image folder. The small
        // thumbnail takes the image, the large one the landscape image.
        QCOMPARE(series.thumbnail_1x, kFileBase + QStringLiteral("/orvanta/images/posters/house.jpg"));
        QCOMPARE(series.thumbnail_2x, kFileBase + QStringLiteral("/orvanta/images/backdrops/house.jpg"));

        const HomeItemData film = row.items->at(1);
        QCOMPARE(film.title, QStringLiteral("ماهی"));
        QCOMPARE(film.type, QStringLiteral("video"));
        QCOMPARE(film.subtitle, QStringLiteral("IMDb 7.4"));
        // With an empty posterUrl and no other picture, both addresses are built from the slug
        // "fish", in the 300 and 600 folders.
        QCOMPARE(film.thumbnail_1x, kImageHost + QStringLiteral("/files/image/videos/300/fish.jpg"));
        QCOMPARE(film.thumbnail_2x, kImageHost + QStringLiteral("/files/image/videos/600/fish.jpg"));

        // A collection entry that is not an object fails the mapping.
        QVariantMap broken = collection;
        // Only the copy is changed. Here the entry itself is text, not just its content, and that
        // is what turns a dropped card into an exception.
        broken.insert(QStringLiteral("items"), QVariantList{QStringLiteral("x")});
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, LayoutHomeMapper::collectionRow(sec, broken));
    }

    void promoRowWithoutBannerObject()
    {
        // Without a banner object the item itself serves as the banner, so the row's title is the
        // item's and not the section's.
        const HomeCatagoryItemModel row = onlyRow(R"({"type": "promo_banner", "title": "سکشن", "tracking_id": "promo_x",
            "items": [{"content_id": 7, "title": "بنر", "image_url": "banners/x.jpg", "destination": {"route": "plans"}}]})");
        QCOMPARE(row.id, QStringLiteral("promo_x"));
        QCOMPARE(row.title, QStringLiteral("بنر"));
        QCOMPARE(row.valueType, QStringLiteral("promo"));
        // The banner travels in the row as JSON text, so it is decoded again to look inside. The
        // numeric id 7 has become text, and the card style was filled in although the input names
        // none.
        const QVariantMap banner = *JsonValue::decodeObject(row.values->toUtf8());
        QCOMPARE(banner.value("id").toString(), QStringLiteral("7"));
        QCOMPARE(banner.value("tracking_id").toString(), QStringLiteral("promo_x"));
        QCOMPARE(banner.value("style_config").toMap(), (QVariantMap{{"variant", "card"}}));
        QCOMPARE(banner.value("destination").toMap().value("route").toString(), QStringLiteral("plans"));
        // The promo picture keeps its relative path as given, unlike the collection pictures,
        // which get a host put in front.
        QCOMPARE(row.items->first().thumbnail_1x, QStringLiteral("banners/x.jpg"));
        QCOMPARE(row.items->first().type, QStringLiteral("promo"));
    }

    // The profile layout uses the banner builder alone: no section defaults.
    void promoBuilderAlone()
    {
        // The builder hands back an empty result where there is no row to make, both for a promo
        // section without items and for a section of another type, so a caller has to test it
        // before use. Width and colour stay unset here; the rows from mapHome() have them.
        const auto row = LayoutHomeMapper::mapPromoBannerSection(
            section(R"({"type": "promo_banner", "tracking_id": "p", "items": [{"banner": {"title": "b", "slug": "plans"}}]})"));
        QVERIFY(row);
        QVERIFY(!row->viewWidth);
        QVERIFY(!row->viewColor);
        QCOMPARE(row->items->first().tag, QStringLiteral("plans"));
        QVERIFY(!LayoutHomeMapper::mapPromoBannerSection(section(R"({"type": "promo_banner", "items": []})")));
        QVERIFY(!LayoutHomeMapper::mapPromoBannerSection(section(R"({"type": "poster_row", "items": [{"title": "a"}]})")));
    }

    void sectionThatIsNotAnObjectFailsTheMapping()
    {
        // One bad section fails the whole layout. A layout with no sections at all is accepted and
        // gives a present but empty list, so its rows can be read without a check.
        const QVariantMap layout{{QStringLiteral("sections"), QVariantList{QStringLiteral("x")}}};
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, LayoutHomeMapper::mapHome(layout));
        const HomeCatagory empty = LayoutHomeMapper::mapHome(QVariantMap{});
        QVERIFY(empty.data->rows->isEmpty());
    }

    void hasContent()
    {
        // Three stages are checked: a blank row, a view name with an empty item list, and the same
        // list with one item. A default-constructed item is enough to count as content for this
        // view; none of its fields need a value.
        HomeCatagoryItemModel row;
        QVERIFY(!HomeCatagoryItemModel::hasContent(row));
        row.viewName = HomeViewName::continueWatchin;
        row.items = QList<HomeItemData>();
        QVERIFY(!HomeCatagoryItemModel::hasContent(row));
        row.items->append(HomeItemData());
        QVERIFY(HomeCatagoryItemModel::hasContent(row));
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included after it;
// without that its meta-object would be undefined at link time.
QTEST_GUILESS_MAIN(TestLayoutHomeMapper)
#include "tst_layout_home_mapper.moc"
