/*
 * Turns small JSON layouts into rows and compares them with the expected HomeCatagory page.
 * Documents go through categoriesDocument, or come from categoriesFallbackDocument, and then to
 * mapCategoriesLayout, categoriesSectionKey or mapCategoriesGenreRow. Fetched collections are
 * passed in as a map from slug to answer, so no network is needed. A method ending in _data fills
 * the table for the method of the same name, which runs once per row. No state is kept between
 * tests.
 */
#include "app/features/feature_categories/data/categories_layout_mapping.h"

#include "app/core/utils/record_json.h"
#include "platform/json_value.h"

#include <QTest>

namespace {
// A layout document written as JSON, decoded as the HTTP layer decodes it.
QVariantMap categoriesDocument(const char *json)
{
    // A document that can't be decoded ends the whole program through qFatal. A typing mistake in
    // a fixture so can't pass for the error that wrongKinds expects from the mapping.
    QString error;
    const std::optional<QVariantMap> document = JsonValue::decodeObject(QByteArray(json), &error);
    if (!document)
        qFatal("fixture: %s", qPrintable(error));
    return *document;
}

QList<HomeCatagoryItemModel> categoriesRows(const HomeCatagory &page)
{
    // A page without data and data without a row list both give an empty list, so callers can't
    // tell them from a page with zero rows.
    return page.data && page.data->rows ? *page.data->rows : QList<HomeCatagoryItemModel>();
}

QStringList categoriesRowIds(const HomeCatagory &page)
{
    QStringList ids;
    // A row without an id shows as "-" and so still counts in the comparison.
    for (const HomeCatagoryItemModel &row : categoriesRows(page))
        ids << row.id.value_or(QStringLiteral("-"));
    return ids;
}

// The collection answer of "/collections/<slug>" for the fetched map.
QVariantMap fetchedCollection(const QString &slug)
{
    // The id is the same for any slug and differs from the tracking ids in the layouts, so a row
    // called col_x came from a fetched answer and not from its section.
    QVariantMap answer = categoriesDocument(R"({"id": "col_x", "title": "fetched", "items": [
        {"content": {"id": "mv_9", "title": "from the collection", "slug": "nine", "content_type": "movie"},
         "contentType": "movie"}]})");
    answer.insert(QStringLiteral("slug"), slug);
    return answer;
}
} // namespace

// The categories layout as rows: which sections give rows, in what form,
// and which documents are refused.
class TestCategoriesMapping : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One document with every rule of the de-duplication and the kinds:
    // repeated tracking ids and slugs, a dropped section keeping its key,
    // fetched and inline collections, and sections that give no row.
    void sectionsAndKeys()
    {
        // The two genre grids share the key genre_grid:g and c1 and c2 share collection:fam; in
        // both pairs the second section is dropped. The answer for "fam" replaces the inline mv_1,
        // c3 has no answer and uses its own items, and c4 has neither, so it gives no row.
        const QVariantMap layout = categoriesDocument(R"({"sections": [
            {"type": "genre_grid", "tracking_id": "g", "items": [{"content_id": "1", "title": "درام"}]},
            {"type": "genre_grid", "tracking_id": "g", "title": "again", "items": [{"content_id": "2"}]},
            {"type": "collection", "tracking_id": "c1", "destination": {"slug": "fam"},
             "items": [{"content_id": "mv_1", "title": "inline"}]},
            {"type": "collection", "tracking_id": "c2", "destination": {"slug": "fam"},
             "items": [{"content_id": "mv_2"}]},
            {"type": "collection", "tracking_id": "c3",
             "items": [{"content_id": "mv_3", "title": "own items", "content_type": "series",
                        "destination": {"slug": "unfetched"}}]},
            {"type": "collection", "tracking_id": "c4", "destination": {"slug": "nothing"}},
            {"type": "mystery", "tracking_id": "dropped", "items": [{"content_id": "x"}]},
            {"type": "mystery", "tracking_id": "dropped", "items": [{"content_id": "y"}]},
            {"type": "genre_row", "tracking_id": "row", "items": []},
            {"type": "genre_row", "tracking_id": "row", "items": [{"content_id": "z"}]},
            {"type": "editorial_collection", "tracking_id": "e", "destination": {"slug": "ed"},
             "items": [{"content_id": "mv_4"}]},
            {"type": "hero_banner", "tracking_id": "h", "items": [{"content_id": "mv_5"}]}
        ]})");
        QMap<QString, QVariantMap> fetched;
        fetched.insert(QStringLiteral("fam"), fetchedCollection(QStringLiteral("fam")));
        // With an answer ready for "ed", the lack of a second col_x in the result shows that an
        // editorial_collection is left out for its type and not for want of data.
        fetched.insert(QStringLiteral("ed"), fetchedCollection(QStringLiteral("ed")));

        const HomeCatagory page = mapCategoriesLayout(layout, fetched);
        QCOMPARE(page.status, QStringLiteral("success"));
        QCOMPARE(page.code, QStringLiteral("200"));
        QCOMPARE(page.data->page, QStringLiteral("categories"));
        // The row of "fam" is the fetched collection's (its id and slug);
        // the genre row without items claimed its key for the one after it.
        QCOMPARE(categoriesRowIds(page), (QStringList{"g", "col_x", "c3"}));

        const QList<HomeCatagoryItemModel> rows = categoriesRows(page);
        // The first grid has no title and gets the default; the title of the dropped second grid
        // is not taken over.
        QCOMPARE(rows.at(0).title, CategoriesLayout::gridTitle);
        QCOMPARE(rows.at(1).items->first().title, QStringLiteral("from the collection"));
        const HomeCatagoryItemModel &inline_ = rows.at(2);
        QCOMPARE(inline_.viewName, HomeViewName::miniSlider);
        QCOMPARE(inline_.viewWidth, QStringLiteral("320"));
        QCOMPARE(inline_.viewHeight, QStringLiteral("200"));
        QCOMPARE(inline_.valueType, QStringLiteral("video"));
        // Its full list opens the collection its items name.
        QCOMPARE(inline_.slug, std::optional<QString>(QStringLiteral("unfetched")));
        const HomeItemData item = inline_.items->first();
        QCOMPARE(item.title, QStringLiteral("own items"));
        // The content_type "series" becomes the item type "session", while the row's valueType is
        // "video".
        QCOMPARE(item.type, QStringLiteral("session"));
        QCOMPARE(item.tag, QStringLiteral("unfetched"));
    }

    // A key is the section's type followed by what identifies it. A collection's own slug goes
    // before its tracking id, and a slug found in its items is used when it has none. The genre
    // rows use the tracking id, or else title and order.
    void keys_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::newRow("collection slug") << R"({"type": "collection", "tracking_id": "t", "destination": {"slug": "s"}})"
                                         << "collection:s";
        // Items are searched in order: the number 1 and the destination given as text are passed
        // over, and the third item supplies the slug. The key raises no error for such items,
        // unlike the mapping in wrongKinds.
        QTest::newRow("slug of an item") << R"({"type": "collection", "items": [1, {"destination": "x"},
                                             {"destination": {"slug": "from-item"}}]})"
                                         << "collection:from-item";
        QTest::newRow("tracking id") << R"({"type": "genre_row", "tracking_id": 7})" << "genre_row:7";
        // Empty text counts as no tracking id, so the key moves on to title and order.
        QTest::newRow("empty tracking id") << R"({"type": "genre_row", "tracking_id": "", "title": "t", "order": 3})"
                                           << "genre_row:t:3";
        // Missing parts are written as "null", so sections without any of these fields share one
        // key.
        QTest::newRow("nothing") << R"({})" << "null:null:null";
    }
    void keys()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        // constData points into a temporary byte array that lives until the end of this full
        // expression, so the document has to be decoded within it.
        QCOMPARE(categoriesSectionKey(categoriesDocument(section.toUtf8().constData())), key);
    }

    // The count line: a JSON number above 0, rounded; text and other
    // values give none.
    void genreItems_data()
    {
        QTest::addColumn<QString>("meta");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("12") << R"({"content_count": 12})" << "۱۲ عنوان";
        QTest::newRow("7.5") << R"({"content_count": 7.5})" << "۸ عنوان";
        QTest::newRow("0") << R"({"content_count": 0})" << "";
        QTest::newRow("-3") << R"({"content_count": -3})" << "";
        QTest::newRow("text") << R"({"content_count": "12"})" << "";
        QTest::newRow("no count") << R"({})" << "";
    }
    void genreItems()
    {
        QFETCH(QString, meta);
        QFETCH(QString, subtitle);
        // The meta value goes in as raw JSON before decoding, so the table can vary the JSON type
        // of content_count as well as its value.
        const QString json = QStringLiteral(R"({"type": "genre_row", "items": [{"content_id": 3, "title": "درام",
            "image_url": "genres/drama.jpg", "destination": {"slug": "drama"}, "meta": %1}]})").arg(meta);
        const HomeCatagoryItemModel row = mapCategoriesGenreRow(categoriesDocument(json.toUtf8().constData()));
        QCOMPARE(row.viewWidth, QStringLiteral("178"));
        // A genre row without a title stays without one, whereas a genre grid gets gridTitle.
        QVERIFY(!row.title);
        const HomeItemData item = row.items->first();
        QCOMPARE(item.id, QStringLiteral("3"));
        QCOMPARE(item.tag, QStringLiteral("drama"));
        QCOMPARE(item.thumbnail_1x, QStringLiteral("genres/drama.jpg"));
        QCOMPARE(item.thumbnail_2x, QStringLiteral("genres/drama.jpg"));
        QCOMPARE(item.type, QStringLiteral("genre"));
        // value_or turns an absent subtitle into empty text, so an empty cell in the table stands
        // for no count line.
        QCOMPARE(item.subtitle.value_or(QString()), subtitle);
    }

    // A banner row keeps the home defaults, as the banner conversion sets no
    // size; a genre without a destination opens nothing.
    void bannerAndDefaults()
    {
        const HomeCatagory page = mapCategoriesLayout(categoriesDocument(R"({"sections": [
            {"type": "promo_banner", "tracking_id": "p", "items": [{"content_id": "bn", "banner": {"id": "bn",
             "title": "تبلیغ", "image_url": "banners/b.jpg"}}]},
            {"type": "genre_grid", "title": "ژانرهای ما", "items": [{"title": "بی‌نشان"}]}
        ]})"), {});
        const QList<HomeCatagoryItemModel> rows = categoriesRows(page);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).viewName, HomeViewName::promoBanner);
        QCOMPARE(rows.at(0).viewWidth, QStringLiteral("140"));
        QCOMPARE(rows.at(0).viewHeight, QStringLiteral("220"));
        QCOMPARE(rows.at(0).viewColor, QStringLiteral("#1A1A2E"));
        QCOMPARE(rows.at(1).title, QStringLiteral("ژانرهای ما"));
        QCOMPARE(rows.at(1).viewWidth, QStringLiteral("160"));
        QCOMPARE(rows.at(1).items->first().tag, QString());
    }

    // These documents are valid JSON with one value of the wrong kind. The mapping throws instead
    // of leaving the section out, so one such section fails the whole layout.
    void wrongKinds_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("sections not a list") << R"({"sections": {}})";
        QTest::newRow("section not an object") << R"({"sections": [3]})";
        // The type "mystery" gives no row, yet its items are still checked, so a wrong kind is
        // refused even in a section that would be dropped.
        QTest::newRow("items not a list") << R"({"sections": [{"type": "mystery", "items": "x"}]})";
        QTest::newRow("genre item not an object") << R"({"sections": [{"type": "genre_grid", "items": [1]}]})";
        QTest::newRow("destination not an object")
            << R"({"sections": [{"type": "genre_row", "items": [{"destination": "drama"}]}]})";
        QTest::newRow("meta not an object") << R"({"sections": [{"type": "genre_row", "items": [{"meta": 4}]}]})";
        QTest::newRow("inline item not an object")
            << R"({"sections": [{"type": "collection", "tracking_id": "c", "items": ["mv_1"]}]})";
    }
    void wrongKinds()
    {
        QFETCH(QString, layout);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, mapCategoriesLayout(categoriesDocument(layout.toUtf8().constData()), {}));
    }

    // The fallback grid: one row of every genre; without genres no row.
    void fallback()
    {
        // The id and typeShow differ, so the tag check below shows that the slug comes from
        // typeShow.
        TypeShow drama;
        drama.id = QStringLiteral("gn_drama");
        drama.typeShow = QStringLiteral("drama");
        drama.typeShowTitle = QStringLiteral("درام");
        drama.iconUrl = QStringLiteral("genres/drama.jpg");
        TypeShow bare;
        bare.typeShow = QStringLiteral("sci-fi");
        bare.typeShowTitle = QStringLiteral("علمی");
        // The fallback is built as a layout document and takes the same path as any other layout,
        // so its row follows the same rules.
        const HomeCatagory page = mapCategoriesLayout(categoriesFallbackDocument({drama, bare}), {});
        QCOMPARE(categoriesRowIds(page), QStringList{CategoriesLayout::fallbackTrackingId});
        const HomeCatagoryItemModel row = categoriesRows(page).first();
        QCOMPARE(row.title, QStringLiteral("ژانرها"));
        QCOMPARE(row.items->size(), 2);
        QCOMPARE(row.items->at(0).tag, QStringLiteral("drama"));
        QCOMPARE(row.items->at(0).thumbnail_1x, QStringLiteral("genres/drama.jpg"));
        QVERIFY(!row.items->at(0).subtitle);
        // The second genre has no iconUrl, and the item's thumbnail is absent too instead of being
        // empty text.
        QVERIFY(!row.items->at(1).thumbnail_1x);

        QVERIFY(categoriesRows(mapCategoriesLayout(categoriesFallbackDocument({}), {})).isEmpty());
    }
};

// The class is declared in this source file, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestCategoriesMapping)
#include "tst_categories_mapping.moc"
