/*
 * Feeds hand-built items and plain values to the hero rule functions and compares the results with
 * literal texts, so a changed wording or key format fails here. The chip and meta line tests are
 * table driven: Qt Test runs the `_data` slot first, then the test slot once for each row. The
 * other slots build their items in place and change one field at a time, so the order of steps
 * inside them matters. No state is shared between slots.
 */
#include "app/features/feature_home/presentation/home_v2_hero_rules.h"

#include <QTest>

using namespace HomeV2HeroRules;

// The hero banner's chips, badge, watch-list keys, meta line and carousel
// rules, and the watch-party card's texts.
class TestHomeV2HeroRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The comma, the Arabic comma and the pipe all split a tag text. Parts are trimmed, empties
    // and repeats dropped, and at most two chips kept: "a، b|c,a" gives a and b.
    void chips_data()
    {
        QTest::addColumn<QString>("tags"); // "-" absent
        QTest::addColumn<QString>("videoTags");
        QTest::addColumn<QStringList>("chips");
        QTest::newRow("three separators, a repeat") << "a، b|c,a" << "-" << QStringList{"a", "b"};
        QTest::newRow("repeat and empties skipped") << " a ,, a |b" << "-" << QStringList{"a", "b"};
        QTest::newRow("blank tags fall back") << "   " << "x|y|z" << QStringList{"x", "y"};
        QTest::newRow("only one") << "solo" << "x" << QStringList{"solo"};
        QTest::newRow("nothing") << "-" << "-" << QStringList{};
        // This text is not blank, so the video tags are not consulted even though splitting it
        // leaves no chips.
        QTest::newRow("separators only") << ",|،" << "x" << QStringList{};
    }
    void chips()
    {
        QFETCH(QString, tags);
        QFETCH(QString, videoTags);
        QFETCH(QStringList, chips);
        HomeItemData item;
        // "-" leaves the field untouched, which keeps an absent value distinct from an empty one.
        if (tags != "-")
            item.tags = tags;
        if (videoTags != "-")
            item.video_tags = videoTags;
        QCOMPARE(tagChips(item), chips);
    }

    void badgeAndPlay()
    {
        HomeItemData item;
        QCOMPARE(kindBadge(item), QStringLiteral("فیلم"));
        item.type = QStringLiteral("video");
        QCOMPARE(kindBadge(item), QStringLiteral("فیلم"));
        item.type = QStringLiteral("session");
        QCOMPARE(kindBadge(item), QStringLiteral("سریال"));

        // An empty larger picture must fall through to the 1x one.
        item.thumbnail_2x = QString();
        item.thumbnail_1x = QStringLiteral("one.jpg");
        QCOMPARE(playPicture(item), QStringLiteral("one.jpg"));
        item.thumbnail_2x = QStringLiteral("two.jpg");
        QCOMPARE(playPicture(item), QStringLiteral("two.jpg"));
        QCOMPARE(heroTag(item), QStringLiteral("home-v2-hero-"));
        item.tag = QStringLiteral("abc");
        QCOMPARE(heroTag(item), QStringLiteral("home-v2-hero-abc"));
    }

    // Both sides of the watch list produce the same key for the same title.
    void watchlistKeys()
    {
        HomeItemData series;
        series.id = QStringLiteral("42");
        series.type = QStringLiteral("session");
        SearchVideo entry;
        entry.id = QStringLiteral("42");
        entry.type = QStringLiteral("session");
        QCOMPARE(itemWatchlistKey(series), QStringLiteral("session:42"));
        QCOMPARE(entryWatchlistKey(entry), std::optional<QString>(QStringLiteral("session:42")));
        QCOMPARE(watchlistContentType(series), QStringLiteral("series"));

        // Without an id the tag takes its place in the key, and without a type the key starts with
        // "video".
        HomeItemData film;
        film.tag = QStringLiteral("t9");
        QCOMPARE(itemWatchlistKey(film), QStringLiteral("video:t9"));
        QCOMPARE(watchlistContentType(film), QStringLiteral("movie"));
        entry.type = QStringLiteral("video");
        QCOMPARE(entryWatchlistKey(entry), std::optional<QString>(QStringLiteral("video:42")));
        entry.type.reset();
        QCOMPARE(entryWatchlistKey(entry), std::optional<QString>(QStringLiteral("video:42")));
        // Without an id there is no key at all, rather than a bare "video:" that unrelated entries
        // would share.
        entry.id = QString();
        QCOMPARE(entryWatchlistKey(entry), std::nullopt);
    }

    void metaRow_data()
    {
        QTest::addColumn<QString>("imdb"); // "-" absent
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("shown"); // rating • text, as drawn
        QTest::newRow("rating, progress note hidden") << "7.8" << "45%" << "7.8";
        QTest::newRow("text only") << "-" << "2024" << "2024";
        QTest::newRow("both") << "7.8" << " 2024 " << "7.8 • 2024";
        QTest::newRow("empty rating") << "" << "-" << "";
        QTest::newRow("nothing") << "-" << "  " << "";
    }
    void metaRow()
    {
        QFETCH(QString, imdb);
        QFETCH(QString, subtitle);
        QFETCH(QString, shown);
        HomeItemData item;
        if (imdb != "-")
            item.imdb = imdb;
        if (subtitle != "-")
            item.subtitle = subtitle;
        // The namespace is spelled out because this slot has the same name and would hide the
        // function.
        const MetaRow row = HomeV2HeroRules::metaRow(item);
        QStringList parts;
        if (!row.rating.isEmpty())
            parts << row.rating;
        // The separator is appended on its own flag, so one set beside a lone rating would give
        // "7.8 •" and fail.
        if (row.separator)
            parts << QStringLiteral("•");
        if (!row.metaText.isEmpty())
            parts << row.metaText;
        QCOMPARE(parts.join(' '), shown);
        QCOMPARE(row.visible, !shown.isEmpty());
    }

    void carousel()
    {
        QVERIFY(!autoAdvances(1, 1.0, false));
        QVERIFY(autoAdvances(3, 1.0, false));
        // The second argument must exceed 0.01, so the bound itself does not advance.
        QVERIFY(!autoAdvances(3, 0.01, false));
        QVERIFY(autoAdvances(3, 0.011, false));
        QVERIFY(!autoAdvances(3, 1.0, true));
        QCOMPARE(nextIndex(0, 3), 1);
        // The index wraps after the last slide: 2 of 3 goes to 0.
        QCOMPARE(nextIndex(2, 3), 0);
        QCOMPARE(nextIndex(0, 1), 0);
        QVERIFY(isShort(360));
        QVERIFY(!isShort(430));
    }

    void watchPartyTexts()
    {
        QCOMPARE(watchPartyTitle(false), QStringLiteral("تماشای گروهی"));
        QCOMPARE(watchPartyTitle(true), QStringLiteral("اتاق تماشای فعال"));
        QCOMPARE(watchPartySubtitle(std::nullopt),
                 QStringLiteral("همزمان با دوستان تماشا کنید · پیوستن یا ساخت اتاق"));
        QCOMPARE(watchPartySubtitle(QStringLiteral("X7K2")), QStringLiteral("کد X7K2 — برای ادامه بزنید"));
    }
};

// The rules need no window, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestHomeV2HeroRules)
#include "tst_home_v2_hero_rules.moc"
