/*
 * Calls the classic home's rule functions directly with plain values, without a repository, a
 * store or a router. Two helpers build rows, one of them from a short text spec, and a third turns
 * the chosen view back into text, so a table line can state a whole case. The tables concentrate
 * on limits, testing values at or beside the point where a result changes, and on missing or
 * unreadable input, which has to give a defined fallback.
 */
#include "app/features/feature_home/presentation/home_classic_rules.h"
#include "app/features/feature_home/presentation/home_classic_views.h"

#include <QTest>

namespace {
// Ids count from "10" and tags from "t0", so a test can tell which of the two a result was built
// from. Zero cards give an empty list, which is not the same as a missing one.
HomeCatagoryItemModel classicRow(const QString &viewName, int cards, const QString &valueType = QStringLiteral("video"))
{
    QList<HomeItemData> items;
    for (int i = 0; i < cards; ++i) {
        HomeItemData item;
        item.id = QString::number(10 + i);
        item.tag = QStringLiteral("t%1").arg(i);
        items.append(item);
    }
    HomeCatagoryItemModel row(items, QStringLiteral("row"), viewName);
    row.valueType = valueType;
    return row;
}

// "grid:3,carousel_slider:1" -> rows.
QList<HomeCatagoryItemModel> classicRows(const QString &spec)
{
    QList<HomeCatagoryItemModel> rows;
    // Empty parts are skipped, so an empty spec gives no rows at all.
    for (const QString &part : spec.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList nameAndCount = part.split(QLatin1Char(':'));
        // A name without a count gets one card: "grid" means the same as "grid:1".
        rows.append(classicRow(nameAndCount.at(0), nameAndCount.value(1, QStringLiteral("1")).toInt()));
    }
    return rows;
}

// Signed-in state is written out only for the gallery, but a banner is appended to whatever view
// has one. A banner on a row that should have none therefore makes the comparison fail.
QString choiceText(const LegacyHomeRow &choice)
{
    QString text = legacyRowViewName(choice.view);
    if (choice.view == LegacyRowView::gallery)
        text += choice.signedIn ? QStringLiteral(" +strip") : QStringLiteral(" alone");
    if (choice.bannerItem)
        text += QStringLiteral(" banner %1").arg(*choice.bannerItem);
    return text;
}
} // namespace

// The classic home's rules: which view a row gets, the banner between grid
// rows, row colours and sizes, the grid's card metrics and arrows, a row
// item's tap, the continue-watching row and the history cards.
class TestHomeClassicRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowChoice_data()
    {
        // Names are matched exactly, including case, and the continue row's key is the spelling
        // without the final g. A row with no cards, an unknown name or an index outside the list
        // gives "nothing" and not an error.
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("history");
        QTest::addColumn<QString>("expected");
        QTest::newRow("carousel signed in") << "carousel_slider:2" << 0 << true << false << "gallery +strip";
        QTest::newRow("carousel signed out: gallery and gap only") << "carousel_slider:2" << 0 << false << false
                                                                   << "gallery alone";
        QTest::newRow("extended slider") << "extended_slider:2" << 0 << true << false << "extendedSlider";
        QTest::newRow("banner") << "banner:1" << 0 << true << false << "banner";
        QTest::newRow("category") << "catagory:3" << 0 << true << false << "catagory";
        QTest::newRow("mini slider") << "mini_slider:1" << 0 << true << false << "miniSlider";
        QTest::newRow("first grid") << "grid:1" << 0 << true << false << "grid";
        QTest::newRow("continue with history") << "continue_watchin:1" << 0 << true << true << "continueWatching";
        // The continue row is the one here that depends on the history flag: without history the
        // same row is not shown.
        QTest::newRow("continue without history") << "continue_watchin:1" << 0 << true << false << "nothing";
        QTest::newRow("17-letter continue name") << "continue_watching:1" << 0 << true << true << "nothing";
        QTest::newRow("case differs") << "Grid:2" << 0 << true << false << "nothing";
        QTest::newRow("unknown name") << "promo:2" << 0 << true << false << "nothing";
        QTest::newRow("no cards") << "grid:0" << 0 << true << false << "nothing";
        QTest::newRow("index past the rows") << "grid:1" << 1 << true << false << "nothing";
        QTest::newRow("negative index") << "grid:1" << -1 << true << false << "nothing";
    }
    void rowChoice()
    {
        QFETCH(QString, rows);
        QFETCH(int, index);
        QFETCH(bool, signedIn);
        QFETCH(bool, history);
        QFETCH(QString, expected);
        QCOMPARE(choiceText(buildLegacyHomeRow(classicRows(rows), index, signedIn, history)), expected);
    }

    // A row whose item list is absent, as opposed to the empty list of "grid:0", must also give
    // nothing. History and sign-in are on, so neither of them is the cause.
    void missingItemListGivesNothing()
    {
        HomeCatagoryItemModel row(std::nullopt, QStringLiteral("x"), HomeViewName::grid);
        QCOMPARE(buildLegacyHomeRow({row}, 0, true, true).view, LegacyRowView::nothing);
    }

    // Grid rows 1 to 4 counted up to and including each row: the banner
    // before the 2nd and 4th, cycling through the first carousel's items.
    void interleavedBanner_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("banners");
        // The second grid gets carousel item 0 and the fourth gets item 1; the first and third get
        // none.
        QTest::newRow("3-item carousel") << "carousel_slider:3,grid,grid,grid,grid"
                                         << QStringList{"-", "-", "0", "-", "1"};
        // The second banner would be item 1, but the carousel has only item 0, so the count wraps
        // round.
        QTest::newRow("1-item carousel starts over") << "carousel_slider:1,grid,grid,grid,grid"
                                                     << QStringList{"-", "-", "0", "-", "0"};
        // The mini slider between the grids is not counted, so the banners fall at positions 1 and
        // 4. The carousel is looked for in the whole page, not just above the grid.
        QTest::newRow("carousel after the grids still counts") << "grid,grid,mini_slider,grid,grid,carousel_slider:2"
                                                               << QStringList{"-", "0", "-", "-", "1", "-"};
        QTest::newRow("no carousel") << "grid,grid,grid,grid" << QStringList{"-", "-", "-", "-"};
        // An empty carousel has no item to cycle through, so the second grid goes without a
        // banner.
        QTest::newRow("empty carousel") << "carousel_slider:0,grid,grid" << QStringList{"-", "-", "-"};
    }
    void interleavedBanner()
    {
        QFETCH(QString, rows);
        QFETCH(QStringList, banners);
        const QList<HomeCatagoryItemModel> page = classicRows(rows);
        QStringList shown;
        for (int i = 0; i < page.size(); ++i) {
            // Asks for each position separately with the whole page, since the banner depends on
            // the other rows too.
            const std::optional<int> item = buildLegacyHomeRow(page, i, true, false).bannerItem;
            shown << (item ? QString::number(*item) : QStringLiteral("-"));
        }
        QCOMPARE(shown, banners);
    }

    void rowColour_data()
    {
        // Colour and alpha are QVariant columns so that an invalid one can stand for a missing
        // value; the lambda in the test turns it into nullopt.
        QTest::addColumn<QVariant>("viewColor");
        QTest::addColumn<QVariant>("colorAlpha");
        QTest::addColumn<QString>("rgb");
        QTest::addColumn<int>("alpha");
        QTest::newRow("opacity after + is ignored") << QVariant("#ff0000+0.5") << QVariant() << "#ff0000" << 255;
        QTest::newRow("alpha 128") << QVariant("#ff0000+0.5") << QVariant("128") << "#ff0000" << 128;
        // 300 is 256 + 44, so the low 8 bits leave 44.
        QTest::newRow("alpha 300 keeps its low 8 bits") << QVariant("#ff0000") << QVariant("300") << "#ff0000" << 44;
        QTest::newRow("alpha not an integer") << QVariant("#00ff00") << QVariant("half") << "#00ff00" << 255;
        QTest::newRow("no colour") << QVariant() << QVariant() << "#1a1a2e" << 255;
        // The alpha is applied to the fallback colour as well: an unreadable colour with "64"
        // gives #1a1a2e at 64.
        QTest::newRow("unreadable colour") << QVariant("#zzz") << QVariant("64") << "#1a1a2e" << 64;
        QTest::newRow("six digits without #") << QVariant("0000ff") << QVariant() << "#0000ff" << 255;
    }
    void rowColour()
    {
        QFETCH(QVariant, viewColor);
        QFETCH(QVariant, colorAlpha);
        QFETCH(QString, rgb);
        QFETCH(int, alpha);
        const auto text = [](const QVariant &v) { return v.isValid() ? std::optional(v.toString()) : std::nullopt; };
        const QColor color = legacyRowColor(text(viewColor), text(colorAlpha));
        QCOMPARE(color.name(), rgb);
        QCOMPARE(color.alpha(), alpha);
    }

    // Unlike legacyRowColor, parseRowColor does use the part after the plus sign. Without it, or
    // if it is not a number, the opacity is 0.8. The tolerance of 0.01 is wider than one step of
    // an 8-bit alpha, about 0.004.
    void parsedOpacity()
    {
        QVERIFY(qAbs(parseRowColor(QStringLiteral("#ff0000+0.5")).alphaF() - 0.5f) < 0.01f);
        QVERIFY(qAbs(parseRowColor(QStringLiteral("#ff0000")).alphaF() - 0.8f) < 0.01f);
        QVERIFY(qAbs(parseRowColor(QStringLiteral("#ff0000+abc")).alphaF() - 0.8f) < 0.01f);
        QCOMPARE(legacyRowSize(QStringLiteral("140.5")), 140.5);
        // Text that is not a number and a missing value both fall back to 200.
        QCOMPARE(legacyRowSize(QStringLiteral("wide")), 200.0);
        QCOMPARE(legacyRowSize(std::nullopt), 200.0);
    }

    void cardMetrics_data()
    {
        QTest::addColumn<double>("card");
        QTest::addColumn<double>("window");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("scale");
        QTest::newRow("800") << 200.0 << 800.0 << 200.0 << 1.0;
        // This window lies halfway between the two results around it: 220 between 200 and 240, and
        // 1.175 between 1.0 and 1.35.
        QTest::newRow("1050") << 200.0 << 1050.0 << 220.0 << 1.175;
        QTest::newRow("2000") << 200.0 << 2000.0 << 240.0 << 1.35;
        // A card already wider than the 240 for this window is not shrunk, while the scale still
        // grows to 1.35.
        QTest::newRow("wide card keeps its width") << 300.0 << 2000.0 << 300.0 << 1.35;
    }
    void cardMetrics()
    {
        QFETCH(double, card);
        QFETCH(double, window);
        QFETCH(double, width);
        QFETCH(double, scale);
        const MoviesSeriesMetrics metrics = MoviesSeriesMetrics::forWidth(card, window);
        QCOMPARE(metrics.cardWidth, width);
        QCOMPARE(metrics.scale, scale);
    }

    void arrows_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("maxOffset");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("forward");
        // With two items both arrows stay hidden, although an offset of 50 out of 400 would
        // otherwise show them.
        QTest::newRow("2 items: none") << 2 << 50.0 << 400.0 << false << false;
        // Three items with nothing to scroll still show the forward arrow, although the position
        // is at the end.
        QTest::newRow("fits the window: forward only") << 3 << 0.0 << 0.0 << false << true;
        QTest::newRow("offset 20 hides back") << 5 << 20.0 << 400.0 << false << true;
        QTest::newRow("offset 21 shows back") << 5 << 21.0 << 400.0 << true << true;
        // 400 - 380 leaves exactly 20, and 20 still counts as being at the end, just as an offset
        // of 20 still counts as the start.
        QTest::newRow("20 from the end hides forward") << 5 << 380.0 << 400.0 << true << false;
    }
    void arrows()
    {
        QFETCH(int, items);
        QFETCH(double, offset);
        QFETCH(double, maxOffset);
        QFETCH(bool, back);
        QFETCH(bool, forward);
        QCOMPARE(GridHomeViewController::_updateArrowVisibility(items, offset, maxOffset), (GridArrows{back, forward}));
    }

    // An item without an id keeps its place as an empty entry, so positions in the id list match
    // those in the row. In the text it appears as null.
    void gridIds()
    {
        HomeCatagoryItemModel row = classicRow(HomeViewName::grid, 2);
        row.items->append(HomeItemData());
        const QList<std::optional<QString>> ids = GridHomeViewController::itemIdsOf(row);
        QCOMPARE(ids.size(), 3);
        QVERIFY(!ids.at(2));
        QCOMPARE(GridHomeViewController::idsListText(ids), QStringLiteral("[10, 11, null]"));
    }

    void rowItemTap_data()
    {
        QTest::addColumn<QString>("valueType");
        QTest::addColumn<QVariant>("tags");
        QTest::addColumn<bool>("withTag");
        QTest::addColumn<int>("kind");
        QTest::newRow("video") << "video" << QVariant() << true << int(HomeRowItemTarget::title);
        QTest::newRow("video without tag") << "video" << QVariant() << false << int(HomeRowItemTarget::none);
        // A link with https opens outside. The http one in the next row is treated like any other
        // tags text and leads to the play list.
        QTest::newRow("secure link") << "data" << QVariant("https://example.test/x") << true
                                     << int(HomeRowItemTarget::externalLink);
        QTest::newRow("plain link") << "data" << QVariant("http://example.test/x") << true
                                    << int(HomeRowItemTarget::playList);
        QTest::newRow("data without tags") << "data" << QVariant() << true << int(HomeRowItemTarget::none);
        QTest::newRow("other value type") << "page" << QVariant("x") << true << int(HomeRowItemTarget::none);
    }
    void rowItemTap()
    {
        QFETCH(QString, valueType);
        QFETCH(QVariant, tags);
        QFETCH(bool, withTag);
        QFETCH(int, kind);
        HomeCatagoryItemModel row = classicRow(HomeViewName::catagory, 1, valueType);
        // A reference into the row, so the changes below reach the row that is passed to the rule.
        HomeItemData &item = (*row.items)[0];
        item.title = QStringLiteral("فیلم");
        if (tags.isValid())
            item.tags = tags.toString();
        if (!withTag)
            item.tag.reset();
        const HomeRowItemTarget target = homeRowItemTarget(row, 0);
        QCOMPARE(int(target.kind), kind);
        if (target.kind == HomeRowItemTarget::title)
            QCOMPARE(target.heroTag, QStringLiteral("home-item-t0"));
        if (target.kind == HomeRowItemTarget::playList) {
            // The play list is opened with the item's id and title. No image is set on the item,
            // so the background image is an empty text.
            QCOMPARE(target.playListArguments.value("homeCatagoryItemID").toString(), QStringLiteral("10"));
            QCOMPARE(target.playListArguments.value("type").toString(), QStringLiteral("custom"));
            QCOMPARE(target.playListArguments.value("backGroundImage").toString(), QString());
            QCOMPARE(target.playListArguments.value("title").toString(), QStringLiteral("فیلم"));
        }
        // The row has one item, so index 1 is past the end and gives no target, whatever the value
        // type.
        QCOMPARE(homeRowItemTarget(row, 1).kind, HomeRowItemTarget::none);
    }

    void continueLayout_data()
    {
        // Both limits belong to the larger device: 599.9 is still mobile with 8 cards, 600 is a
        // tablet with 12 and 1024 a desktop with 15.
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("device");
        QTest::addColumn<int>("maxCards");
        QTest::newRow("599.9") << 599.9 << int(DeviceType::mobile) << 8;
        QTest::newRow("600") << 600.0 << int(DeviceType::tablet) << 12;
        QTest::newRow("1024") << 1024.0 << int(DeviceType::desktop) << 15;
    }
    void continueLayout()
    {
        QFETCH(double, width);
        QFETCH(int, device);
        QFETCH(int, maxCards);
        const ResponsiveConfig config = ResponsiveConfig::forWidth(width);
        QCOMPARE(int(config.device), device);
        QCOMPARE(config.maxCards, maxCards);
    }

    void continueProgress_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<bool>("check");
        // A duration of 0 gives a progress of 0 and is not divided by.
        QTest::newRow("duration 0") << qint64(30) << qint64(0) << 0.0 << "redAccent" << false;
        // 5400/6000 is exactly 0.9, which is enough for green, but the check badge needs more than
        // 0.9. One second later it appears.
        QTest::newRow("0.9: green, no check") << qint64(5400) << qint64(6000) << 0.9 << "green" << false;
        QTest::newRow("past 0.9: check") << qint64(5401) << qint64(6000) << 5401.0 / 6000 << "green" << true;
        // 7000/6000 is limited to 1.0, so the bar cannot run past its end.
        QTest::newRow("past the end: full") << qint64(7000) << qint64(6000) << 1.0 << "green" << true;
        QTest::newRow("0.6: orange") << qint64(60) << qint64(100) << 0.6 << "orange" << false;
    }
    void continueProgress()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        QFETCH(double, value);
        QFETCH(QString, bar);
        QFETCH(bool, check);
        const WatchProgress progress = watchProgress(position, duration);
        QCOMPARE(progress.value, value);
        QCOMPARE(progress.barColor, bar);
        QCOMPARE(progress.checkBadge, check);
    }

    // The chip needs a rating of at least 8, read without surrounding spaces. 7.95 is not rounded
    // up, and text or a missing rating shows no chip.
    void topRatingChip()
    {
        QVERIFY(bannerShowsTopRating(QStringLiteral("8")));
        QVERIFY(bannerShowsTopRating(QStringLiteral(" 8.2 ")));
        QVERIFY(!bannerShowsTopRating(QStringLiteral("7.95")));
        QVERIFY(!bannerShowsTopRating(QStringLiteral("abc")));
        QVERIFY(!bannerShowsTopRating(std::nullopt));
    }

    void watchTime_data()
    {
        // Below one hour the text has minutes and seconds; from 3600 on, hours come first. For
        // example, 36125 is 10 × 3600 + 2 × 60 + 5, giving "10:02:05".
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "00:00";
        QTest::newRow("59") << qint64(59) << "00:59";
        QTest::newRow("75") << qint64(75) << "01:15";
        QTest::newRow("3599") << qint64(3599) << "59:59";
        QTest::newRow("3600") << qint64(3600) << "01:00:00";
        QTest::newRow("36125") << qint64(36125) << "10:02:05";
        QTest::newRow("hours not capped") << qint64(360000) << "100:00:00";
    }
    void watchTime()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(formatWatchTime(seconds), text);
    }
};

QTEST_MAIN(TestHomeClassicRules)
#include "tst_home_classic_rules.moc"
