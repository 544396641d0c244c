/*
 * Checks the rules that turn a v2 home layout into what the page draws: which cards lead it, which
 * rows become sections and in what shape, and the sizes and thresholds for a given width. The
 * functions under test take plain values and return plain values, so the tests share no state and
 * need no setup or order. Most expectations sit in data tables, where a marker such as "-", 0 or
 * -1 stands for an absent optional. Rows and cards come from three small helpers, and lists of
 * cards are compared by their tags.
 */
#include "app/features/feature_home/presentation/home_v2_content_rules.h"

#include <QTest>

using namespace HomeV2ContentRules;

namespace {

// Both fields are always set, so contentCard(QString()) has a tag that is present but empty, and
// an empty thumb is a picture field without text. The rules therefore have to look at the content,
// not just at whether the field is there.
HomeItemData contentCard(const QString &tag, const QString &thumb = QStringLiteral("p.jpg"))
{
    HomeItemData item;
    item.tag = tag;
    item.thumbnail_1x = thumb;
    return item;
}

// An empty title is passed on as absent, which is what makes a continue section fall back to its
// default title.
HomeCatagoryItemModel contentRow(const QString &viewName, QList<HomeItemData> items, const QString &title = QString())
{
    HomeCatagoryItemModel r(std::move(items), title.isEmpty() ? std::nullopt : std::optional<QString>(title), viewName);
    return r;
}

QStringList cardTags(const QList<HomeItemData> &items)
{
    QStringList tags;
    for (const HomeItemData &item : items)
        tags << item.tag.value_or(QStringLiteral("<none>"));
    return tags;
}

} // namespace

// The hero's titles, the section views with their keys and card shapes, the
// top block for a width and the load-more threshold of the v2 home page.
class TestHomeV2ContentRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void heroItems()
    {
        // Nine cards are one more than the hero takes: the result stops at "7", the eighth card.
        QList<HomeItemData> nine;
        for (int i = 0; i < 9; ++i)
            nine << contentCard(QString::number(i));

        // A carousel row wins wherever it stands, a promotional one included.
        QCOMPARE(cardTags(HomeV2ContentRules::heroItems(
                     {contentRow(QStringLiteral("grid"), {contentCard("g")}), contentRow(QStringLiteral("carousel_slider"), nine)})),
                 QStringList({"0", "1", "2", "3", "4", "5", "6", "7"}));
        // A carousel without cards does not block the search; the banner row behind it supplies
        // the hero.
        QCOMPARE(cardTags(HomeV2ContentRules::heroItems({contentRow(QStringLiteral("carousel_slider"), {}),
                                                       contentRow(QStringLiteral("banner"), {contentCard("b")})})),
                 QStringList{"b"});

        // Without one: the first poster row with pictures gives its pictured
        // cards; a row without any is passed over.
        const QList<HomeCatagoryItemModel> rows{
            contentRow(QStringLiteral("mini_slider"), {contentCard("blank", QStringLiteral("  "))}),
            contentRow(QStringLiteral("promo_banner"), {contentCard("promo")}),
            contentRow(QStringLiteral("grid"), {contentCard("a"), contentCard("none", QString()), contentCard("c")}),
            contentRow(QStringLiteral("grid"), {contentCard("later")}),
        };
        QCOMPARE(cardTags(HomeV2ContentRules::heroItems(rows)), QStringList({"a", "c"}));
        // Either thumbnail size is enough: this card has just the 2x picture and still qualifies.
        HomeItemData onlySecond = contentCard("second", QString());
        onlySecond.thumbnail_2x = QStringLiteral("big.jpg");
        QCOMPARE(cardTags(HomeV2ContentRules::heroItems({contentRow(QStringLiteral("grid"), {onlySecond})})),
                 QStringList{"second"});

        // A continue section never supplies the hero, even when its card has a picture and no
        // other row exists.
        QVERIFY(HomeV2ContentRules::heroItems({contentRow(QStringLiteral("continue_watchin"), {contentCard("x")})}).isEmpty());
    }

    void sectionKeys_data()
    {
        QTest::addColumn<QStringList>("fields"); // type, tag, id, common_tag; "-" for absent
        QTest::addColumn<QString>("key");
        // The key is a kind and an identity. A film uses its tag, and its id when the tag is
        // absent; a tag that is present but empty still wins and gives "video:", the key of a card
        // without identity. A "session" prefers the series tag, so the episodes of one show share
        // a key, and falls back to its own tag. Another type ignores the series tag.
        QTest::newRow("film by tag") << QStringList{"video", "t1", "9", "-"} << "video:t1";
        QTest::newRow("no type is a film") << QStringList{"-", "-", "9", "-"} << "video:9";
        QTest::newRow("empty tag is kept, not the id") << QStringList{"video", "", "9", "-"} << "video:";
        QTest::newRow("series by its series tag") << QStringList{"session", "e5", "9", "show"} << "session:show";
        QTest::newRow("series without series tag") << QStringList{"session", "e5", "9", "-"} << "session:e5";
        QTest::newRow("movie type is a film") << QStringList{"movie", "m", "-", "show"} << "video:m";
        QTest::newRow("nothing") << QStringList{"video", "-", "-", "-"} << "video:";
    }
    void sectionKeys()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, key);
        auto field = [&](int i) { return fields.at(i) == "-" ? std::nullopt : std::optional<QString>(fields.at(i)); };
        HomeItemData item;
        item.type = field(0);
        item.tag = field(1);
        item.id = field(2);
        item.common_tag = field(3);
        QCOMPARE(sectionItemKey(item), key);
    }

    // History first, then the server's cards; a card without identity and a
    // second card of the same series are dropped.
    void continueSectionDeduplicates()
    {
        HomeItemData historySeries = contentCard("ep3");
        historySeries.type = QStringLiteral("session");
        historySeries.common_tag = QStringLiteral("show");
        HomeItemData serverSeries = contentCard("ep1");
        serverSeries.type = QStringLiteral("session");
        serverSeries.common_tag = QStringLiteral("show");
        // This card has an id, but its tag is present and empty, so its key is the bare "video:"
        // and it is dropped.
        HomeItemData emptyTag = contentCard(QString());
        emptyTag.id = QStringLiteral("7");

        const QList<RowView> views = buildRowViews(
            {contentRow(QStringLiteral("continue_watchin"), {emptyTag, contentCard("film"), serverSeries, contentCard("new")})},
            alternateRhythm, {contentCard("film"), historySeries});
        QCOMPARE(views.size(), 1);
        QCOMPARE(views.first().kind, RowView::continueGrid);
        QCOMPARE(views.first().title, continueTitle);
        // The history gives "film" and "ep3". Of the server's cards, the second "film" repeats a
        // key, "ep1" shares "session:show" with "ep3", and "new" is the one left to add. The
        // history goes first, so its episode is the one that stays.
        QCOMPARE(cardTags(views.first().items), QStringList({"film", "ep3", "new"}));
    }

    void cardShapes_data()
    {
        QTest::addColumn<QString>("rhythm");
        QTest::addColumn<QStringList>("rows"); // view name | display type | aspect ("-" absent)
        QTest::addColumn<QString>("shapes");   // L or P per poster row
        // The shape is settled in steps. A known aspect, trimmed and in any case, decides first.
        // Without one, the "alternate" rhythm goes by the number of poster rows so far, starting
        // with landscape, while "flat" goes by the display type and then by the view name. An
        // unknown display type falls through to the name, so "grid|unknown" is landscape like a
        // plain grid.
        QTest::newRow("alternate by the counter")
            << "alternate" << QStringList{"grid|-|-", "mini_slider|-|-", "grid|-|-", "mini_slider|-|-"} << "LPLP";
        QTest::newRow("alternate ignores names and display types")
            << "alternate" << QStringList{"mini_slider|poster_row|-", "grid|top_10|-"} << "LP";
        QTest::newRow("a continue row does not count")
            << "alternate" << QStringList{"grid|-|-", "continue_watchin|-|-", "grid|-|-"} << "LP";
        // The counter alone would give "LP" here, so "PL" shows that both aspects took effect.
        QTest::newRow("aspect wins under any rhythm")
            << "alternate" << QStringList{"grid|-|portrait", "grid|-|  WIDE "} << "PL";
        QTest::newRow("aspect wins over display type")
            << "flat" << QStringList{"grid|poster_row|Landscape", "grid|top_10|tall"} << "LP";
        // The types overrule the names: a grid is landscape by name but portrait as "poster_row",
        // and "mini_slider" is portrait by name but landscape as "rail_row".
        QTest::newRow("display types")
            << "flat" << QStringList{"grid|poster_row|-", "grid|top_10|-", "mini_slider|rail_row|-"} << "PLL";
        QTest::newRow("view names") << "flat" << QStringList{"mini_slider|-|-", "grid|-|-", "grid|unknown|-"} << "PLL";
    }
    void cardShapes()
    {
        QFETCH(QString, rhythm);
        QFETCH(QStringList, rows);
        QFETCH(QString, shapes);
        QList<HomeCatagoryItemModel> models;
        for (const QString &spec : rows) {
            const QStringList parts = spec.split('|');
            HomeCatagoryItemModel r = contentRow(parts.at(0), {contentCard("x")});
            if (parts.at(1) != "-")
                r.displayType = parts.at(1);
            if (parts.at(2) != "-")
                r.rowAspect = parts.at(2);
            models << r;
        }
        QString got;
        for (const RowView &view : buildRowViews(models, rhythm, {}))
            if (view.kind == RowView::posterRow)
                got += view.landscape ? 'L' : 'P';
        QCOMPARE(got, shapes);
    }

    // Which rows become views, and where local history goes.
    void rowViews()
    {
        const QList<HomeItemData> history{contentCard("h")};
        // No layout rows: the history alone, titled "ادامه تماشا".
        QList<RowView> views = buildRowViews({}, alternateRhythm, history);
        QCOMPARE(views.size(), 1);
        QCOMPARE(views.first().title, continueTitle);

        // Empty rows, carousels and unknown views make nothing; the history
        // leads the page when the layout has no continue section.
        views = buildRowViews({contentRow(QStringLiteral("grid"), {}), contentRow(QStringLiteral("carousel_slider"), {contentCard("c")}),
                               contentRow(QStringLiteral("genre_row"), {contentCard("g")}),
                               contentRow(QStringLiteral("grid"), {contentCard("a")}, QStringLiteral("Row"))},
                              alternateRhythm, history);
        // Four rows and the history give two views: just the last grid has both cards and a view
        // name that is drawn here. The carousel is absent because heroItems takes care of it.
        QCOMPARE(views.size(), 2);
        QCOMPARE(views.at(0).kind, RowView::continueGrid);
        QCOMPARE(views.at(1).row.title, std::optional<QString>(QStringLiteral("Row")));

        // A continue section whose cards all lack an identity, without
        // history, shows nothing.
        QVERIFY(buildRowViews({contentRow(QStringLiteral("continue_watchin"), {contentCard(QString())})}, alternateRhythm, {})
                    .isEmpty());

        // A continue section of the layout keeps its place and title.
        views = buildRowViews({contentRow(QStringLiteral("grid"), {contentCard("a")}),
                               contentRow(QStringLiteral("continue_watchin"), {contentCard("s")}, QStringLiteral("Mine"))},
                              alternateRhythm, history);
        // Two views, not three: the history is merged into the layout's own section and is not put
        // at the top as well.
        QCOMPARE(views.size(), 2);
        QCOMPARE(views.at(1).title, QStringLiteral("Mine"));
        QCOMPARE(cardTags(views.at(1).items), QStringList({"h", "s"}));

        // A promotional row with cards is a promotional view; one without is nowhere.
        const QList<HomeCatagoryItemModel> all{contentRow(QStringLiteral("promo_banner"), {contentCard("p")}),
                                               contentRow(QStringLiteral("promo_banner"), {}),
                                               contentRow(QStringLiteral("grid"), {contentCard("a")})};
        // Three rows go in and two come out, because the promotional row without cards is in
        // neither list.
        QCOMPARE(promoRows(all).size(), 1);
        QCOMPARE(otherRows(all).size(), 1);
    }

    void rowsAndRhythmOfMissingParts()
    {
        // A missing layout and a layout whose data has no rows both read as an empty page, so
        // callers need no checks of their own. A missing rhythm means "alternate".
        QVERIFY(rowsOf(std::nullopt).isEmpty());
        HomeCatagory layout;
        layout.data = HomeCatagoryData{};
        QVERIFY(rowsOf(layout).isEmpty());
        QCOMPARE(rhythmOf(layout), alternateRhythm);
        layout.data->homeRowRhythm = QStringLiteral("flat");
        QCOMPARE(rhythmOf(layout), QStringLiteral("flat"));
    }

    void topBlock_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("hero");
        QTest::addColumn<bool>("chips");
        QTest::addColumn<int>("form");
        QTest::addColumn<double>("heroHeight");
        QTest::addColumn<double>("genresWidth"); // 0: none
        // Side by side starts at 900. There the hero is 0.52 of the width high and the genres are
        // 0.315 of it wide: 900 gives 468 and 283.5, 1000 gives 520 and 315. At 1200 the same
        // shares would be 624 and 378, and are held at 560 and 355. In the other forms the height
        // is 320 at 639 and 360 from 640 on.
        QTest::newRow("899 stacks") << 899.0 << true << true << int(TopBlock::stacked) << 360.0 << 0.0;
        QTest::newRow("900 side by side") << 900.0 << true << true << int(TopBlock::sideBySide) << 468.0 << 283.5;
        QTest::newRow("1200 clamped") << 1200.0 << true << true << int(TopBlock::sideBySide) << 560.0 << 355.0;
        QTest::newRow("1000") << 1000.0 << true << true << int(TopBlock::sideBySide) << 520.0 << 315.0;
        QTest::newRow("wide without chips") << 1400.0 << true << false << int(TopBlock::heroOnly) << 360.0 << 0.0;
        QTest::newRow("639 without chips") << 639.0 << true << false << int(TopBlock::heroOnly) << 320.0 << 0.0;
        QTest::newRow("640") << 640.0 << true << true << int(TopBlock::stacked) << 360.0 << 0.0;
        // The hero height is filled in even when there is no hero to draw, so it says nothing
        // about which blocks exist; the form does.
        QTest::newRow("genres alone") << 1400.0 << false << true << int(TopBlock::genresOnly) << 360.0 << 0.0;
        QTest::newRow("nothing") << 1400.0 << false << false << int(TopBlock::empty) << 360.0 << 0.0;
    }
    void topBlock()
    {
        QFETCH(double, width);
        QFETCH(bool, hero);
        QFETCH(bool, chips);
        QFETCH(int, form);
        QFETCH(double, heroHeight);
        QFETCH(double, genresWidth);
        const TopBlock block = assembleTopBlock(width, hero, chips);
        QCOMPARE(int(block.form), form);
        QCOMPARE(block.heroHeight, heroHeight);
        QCOMPARE(block.genresWidth.value_or(0), genresWidth);
        // The genres have a height exactly when they have a width, which is in the side-by-side
        // form. It equals the hero's, so the two panels end level.
        QCOMPARE(block.genresHeight.has_value(), genresWidth > 0);
        if (block.genresHeight)
            QCOMPARE(*block.genresHeight, heroHeight);
    }

    void loadMoreThreshold()
    {
        // More is loaded once 520 or less remains: 2000 - 1480 is exactly 520 and counts, while
        // 1479.9 leaves 520.1 and does not. A page of 300 is inside that distance from the start.
        QVERIFY(reachesLoadMore(1480, 2000));
        QVERIFY(!reachesLoadMore(1479.9, 2000));
        QVERIFY(reachesLoadMore(0, 300)); // a page shorter than the distance
    }

    void posterCards()
    {
        const CardSize narrowLand = posterCardSize(HomeV2LayoutMetrics::forWidth(true, 800), true);
        QCOMPARE(narrowLand.width, 200.0);
        QCOMPARE(narrowLand.height, 118.0);
        QCOMPARE(narrowLand.stripHeight, 126.0);
        const CardSize narrowPortrait = posterCardSize(HomeV2LayoutMetrics::forWidth(true, 800), false);
        QCOMPARE(narrowPortrait.width, 118.0);
        QCOMPARE(narrowPortrait.stripHeight, 168.0);
        const CardSize wideLand = posterCardSize(HomeV2LayoutMetrics::forWidth(true, 1300), true);
        QCOMPARE(wideLand.width, 260.0);
        // The wide landscape card keeps the proportions of the narrow one: 118 / 200 is 0.59, and
        // 260 * 0.59 is 153.4. The comparison allows a small difference for rounding.
        QVERIFY(qAbs(wideLand.height - 153.4) < 0.01);
        const CardSize widePortrait = posterCardSize(HomeV2LayoutMetrics::forWidth(true, 1300), false);
        QCOMPARE(widePortrait.width, 160.0);
        QVERIFY(qAbs(widePortrait.height - 227.8) < 0.05);
    }

    void posterHeroTags_data()
    {
        QTest::addColumn<QStringList>("row"); // id, slug, title; "-" absent
        QTest::addColumn<QString>("tag");
        // The row's part of the tag is the first one present of id, slug and title, and last the
        // identity passed in for the view. The card's tag and its position follow, so the same
        // film in two rows, or twice in one, gets different tags as long as the row keys differ or
        // the positions do.
        QTest::newRow("id") << QStringList{"12", "s", "T"} << "home-v2-poster-12-abc-3";
        QTest::newRow("slug") << QStringList{"-", "s", "T"} << "home-v2-poster-s-abc-3";
        QTest::newRow("title") << QStringList{"-", "-", "T"} << "home-v2-poster-T-abc-3";
        QTest::newRow("view identity") << QStringList{"-", "-", "-"} << "home-v2-poster-#7-abc-3";
    }
    void posterHeroTags()
    {
        QFETCH(QStringList, row);
        QFETCH(QString, tag);
        auto field = [&](int i) { return row.at(i) == "-" ? std::nullopt : std::optional<QString>(row.at(i)); };
        HomeCatagoryItemModel model;
        model.id = field(0);
        model.slug = field(1);
        model.title = field(2);
        QCOMPARE(posterHeroTag(posterRowKey(model, QStringLiteral("#7")), contentCard("abc"), 3), tag);
    }

    void seeAll()
    {
        HomeCatagoryItemModel model;
        model.id = QStringLiteral("44");
        model.title = QStringLiteral("Top");
        const QVariantMap args = seeAllArguments(model);
        QCOMPARE(args.value("homeCatagoryItemID").toString(), QStringLiteral("44"));
        // Without a slug the collection is addressed by the row's id, "44". Once a slug is set it
        // takes that place.
        QCOMPARE(args.value("collectionSlug").toString(), QStringLiteral("44"));
        QCOMPARE(args.value("type").toString(), QStringLiteral("more_autogenerated"));
        QCOMPARE(args.value("title").toString(), QStringLiteral("Top"));
        QCOMPARE(args.value("videoType").toString(), QStringLiteral("both"));
        model.slug = QStringLiteral("top-films");
        QCOMPARE(seeAllArguments(model).value("collectionSlug").toString(), QStringLiteral("top-films"));
    }

    void cardFade()
    {
        QCOMPARE(cardFadeStart(0, false), std::optional<double>(0.0));
        // Each card starts 0.075 after the one before: 3 * 0.075 is 0.225 and 6 * 0.075 is 0.45.
        // Card 7 and later cards get no start, and with the second argument true even card 0 has
        // none. The tolerance is needed because these products are not exact in binary.
        QVERIFY(qAbs(*cardFadeStart(3, false) - 0.225) < 1e-9);
        QVERIFY(qAbs(*cardFadeStart(6, false) - 0.45) < 1e-9);
        QCOMPARE(cardFadeStart(7, false), std::nullopt);
        QCOMPARE(cardFadeStart(0, true), std::nullopt);
    }

    // The featured form only with its five places filled; a shorter list is
    // one row of equal cards (no large card beside a small one and gaps).
    void continueGridForm_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("featured");
        QTest::addColumn<int>("columns");
        // The featured form needs both a width of 640 and five cards. The simple column count is
        // worked out on its own, even for a list that is shown as featured: from 640 on it is the
        // number of cards held between 2 and 4, so five give 4 and one gives 2; below 640 it is 2.
        QTest::newRow("640, five") << 640.0 << 5 << true << 4;
        QTest::newRow("639, five") << 639.0 << 5 << false << 2;
        QTest::newRow("1200, two") << 1200.0 << 2 << false << 2;
        QTest::newRow("1200, three") << 1200.0 << 3 << false << 3;
        QTest::newRow("1200, four") << 1200.0 << 4 << false << 4;
        QTest::newRow("1200, one") << 1200.0 << 1 << false << 2;
        QTest::newRow("600, three") << 600.0 << 3 << false << 2;
    }
    void continueGridForm()
    {
        QFETCH(double, width);
        QFETCH(int, count);
        QFETCH(bool, featured);
        QFETCH(int, columns);
        QCOMPARE(continueGridFeatured(width, count), featured);
        QCOMPARE(continueSimpleColumns(width, count), columns);
    }

    void continueGrid()
    {
        // The height does not grow evenly with the width: the first 200 add 35, the next 200 add
        // 20.
        QCOMPARE(continueFeaturedHeight(800), 265.0);
        QCOMPARE(continueFeaturedHeight(1000), 300.0);
        QCOMPARE(continueFeaturedHeight(1200), 320.0);
    }

    void continueProgress_data()
    {
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<double>("progress"); // -1: none
        // A number directly before "%", with or without a space, becomes a fraction held between
        // 0.05 and 0.98. Zero is not raised to 0.05 but means no progress at all. Persian digits
        // are not read as a number, so "قسمت ۳" in front of "45%" does no harm. A number too large
        // for an integer still ends at 0.98.
        QTest::newRow("35 %") << "35 %" << 0.35;
        QTest::newRow("35%") << "35%" << 0.35;
        QTest::newRow("2% is raised") << "2%" << 0.05;
        QTest::newRow("100% is held back") << "100%" << 0.98;
        QTest::newRow("inside a text") << "قسمت ۳ — 45% دیده شده" << 0.45;
        QTest::newRow("0%") << "0%" << -1.0;
        QTest::newRow("Persian digits") << "۴۵%" << -1.0;
        QTest::newRow("no percent") << "2024" << -1.0;
        QTest::newRow("huge") << "99999999999999999999%" << 0.98;
    }
    void continueProgress()
    {
        QFETCH(QString, subtitle);
        QFETCH(double, progress);
        const std::optional<double> got = HomeV2ContentRules::continueProgress(subtitle);
        // Compared with a tolerance, since the fraction comes from a division; the message prints
        // -1 when nothing was found.
        if (progress < 0)
            QCOMPARE(got, std::nullopt);
        else
            QVERIFY2(got && qAbs(*got - progress) < 1e-9, qPrintable(QString::number(got.value_or(-1))));
        QCOMPARE(HomeV2ContentRules::continueProgress(std::nullopt), std::nullopt);
    }

    void genrePanel_data()
    {
        QTest::addColumn<int>("chips");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("gridHeight"); // 0: no fixed height
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("rowHeight"); // 0: none
        // Three columns start at a width of 500, and at most eight chips are shown. The rows are
        // the chips divided by the columns, rounded up: 8 over 3 gives 3, 8 over 2 gives 4, and
        // forty chips give the same 4.
        QTest::newRow("500 wide, three columns") << 8 << 500.0 << 0.0 << 3 << 3 << 0.0;
        QTest::newRow("499 wide, two columns") << 8 << 499.0 << 0.0 << 2 << 4 << 0.0;
        QTest::newRow("forty chips show eight") << 40 << 499.0 << 0.0 << 2 << 4 << 0.0;
        // With a fixed height the gaps of 8 between rows are taken off first: three rows have two
        // gaps, so (250 - 16) / 3 is 78. The result is held between 76 and 112. Four rows in 200
        // would get 44 and are raised to 76, which makes the grid taller than the height given;
        // one row in 500 is cut to 112.
        QTest::newRow("fixed height, five chips") << 5 << 300.0 << 250.0 << 2 << 3 << (250.0 - 16) / 3;
        QTest::newRow("fixed height, rows clamped up") << 8 << 300.0 << 200.0 << 2 << 4 << 76.0;
        QTest::newRow("fixed height, rows clamped down") << 2 << 300.0 << 500.0 << 2 << 1 << 112.0;
    }
    void genrePanel()
    {
        QFETCH(int, chips);
        QFETCH(double, width);
        QFETCH(double, gridHeight);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(double, rowHeight);
        const GenreGrid grid
            = genrePanelGrid(chips, width, gridHeight > 0 ? std::optional<double>(gridHeight) : std::nullopt);
        QCOMPARE(grid.columns, columns);
        QCOMPARE(grid.rows, rows);
        QCOMPARE(grid.rowHeight.value_or(0), rowHeight);
    }
};

// The rules need no window, so a main with a plain QCoreApplication is enough and the tests can
// run without a display.
QTEST_GUILESS_MAIN(TestHomeV2ContentRules)
#include "tst_home_v2_content_rules.moc"
