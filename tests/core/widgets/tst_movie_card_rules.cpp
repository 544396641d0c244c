/*
 * Checks the rules behind the movie card's label, parts, sizes and links, mostly as tables of
 * inputs and expected results. The rules are called as static functions, so the tests share no
 * state, need no set-up and can run in any order. Optional text keeps an absent value apart from a
 * blank one. MovieCardLogic appears where its result takes another form than that of the rules, a
 * plain number in place of an optional.
 */
#include "app/core/widgets/movie_card/movie_card_logic.h"
#include "app/core/widgets/movie_card/movie_card_rules.h"
#include "tests/support/test_metatypes.h"

#include <QTest>

#include <cmath>
#include <optional>

using OptText = std::optional<QString>;

class TestMovieCardRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The type line: a given label unless blank, else by the type in any case.
    void typeLabel_data()
    {
        QTest::addColumn<OptText>("given");
        QTest::addColumn<OptText>("type");
        QTest::addColumn<QString>("label");
        // A given label outweighs the type and is trimmed: the blanks around the year are gone
        // from the result.
        QTest::newRow("given") << OptText(QStringLiteral(" ۲۰۲۴ ")) << OptText(QStringLiteral("session")) << QStringLiteral("۲۰۲۴");
        // Two blanks trim to nothing, so the label counts as not given and "Session" is matched
        // regardless of case.
        QTest::newRow("blank given falls back") << OptText(QStringLiteral("  ")) << OptText(QStringLiteral("Session")) << QStringLiteral("سریال");
        QTest::newRow("series") << OptText() << OptText(QStringLiteral("series")) << QStringLiteral("سریال");
        QTest::newRow("anime") << OptText() << OptText(QStringLiteral("ANIME")) << QStringLiteral("انیمه");
        // Begins like "anime" but has its own label, so the type has to be matched as a whole
        // word.
        QTest::newRow("animation") << OptText() << OptText(QStringLiteral("animation")) << QStringLiteral("انیمیشن");
        QTest::newRow("documentary") << OptText() << OptText(QStringLiteral("documentary")) << QStringLiteral("مستند");
        QTest::newRow("video") << OptText() << OptText(QStringLiteral("video")) << QStringLiteral("فیلم");
        QTest::newRow("absent") << OptText() << OptText() << QStringLiteral("فیلم");
    }
    void typeLabel()
    {
        QFETCH(OptText, given);
        QFETCH(OptText, type);
        QFETCH(QString, label);
        QCOMPARE(MovieCardRules::typeLabel(given, type), label);
    }

    // The strips for every type but "video", in any case, and only when on;
    // the download action only for films.
    void typeDrivenParts_data()
    {
        QTest::addColumn<OptText>("type");
        QTest::addColumn<bool>("stack");
        QTest::addColumn<bool>("download");
        QTest::newRow("video") << OptText(QStringLiteral("video")) << false << true;
        QTest::newRow("Video") << OptText(QStringLiteral("Video")) << false << true;
        // The two rules are not opposites: "movie" gets the strips because it is not "video", and
        // the download because it is a film.
        QTest::newRow("movie") << OptText(QStringLiteral("movie")) << true << true;
        QTest::newRow("session") << OptText(QStringLiteral("session")) << true << false;
        QTest::newRow("SESSION") << OptText(QStringLiteral("SESSION")) << true << false;
        // An absent type also counts as not "video", so it has strips, but it is not taken for a
        // film and offers no download.
        QTest::newRow("absent") << OptText() << true << false;
    }
    void typeDrivenParts()
    {
        QFETCH(OptText, type);
        QFETCH(bool, stack);
        QFETCH(bool, download);
        QCOMPARE(MovieCardRules::hasSeriesStack(true, type), stack);
        QVERIFY(!MovieCardRules::hasSeriesStack(false, type));
        QCOMPARE(MovieCardRules::offersDownload(type), download);
    }

    void progressAndOverlay()
    {
        // Values outside 0 to 1 are clamped to the nearer end: 1.4 gives 1.0 and -0.2 gives 0.0.
        QCOMPARE(MovieCardRules::progressFill(1.4), std::optional<qreal>(1.0));
        QCOMPARE(MovieCardRules::progressFill(-0.2), std::optional<qreal>(0.0));
        QCOMPARE(MovieCardRules::progressFill(std::nullopt), std::nullopt);
        // NaN needs a check of its own, since comparisons with it are false and a plain clamp
        // would let it through. It counts as no progress.
        QCOMPARE(MovieCardRules::progressFill(std::nan("")), std::nullopt);
        MovieCardLogic logic;
        // Here -1.0 means no progress; it lies outside 0 to 1, so it cannot be mistaken for a real
        // fill.
        QCOMPARE(logic.progressFill(std::nan("")), -1.0);
        QCOMPARE(logic.progressFill(0.5), 0.5);
        // Overlay without title or caption: neither scrim nor text.
        QVERIFY(!MovieCardRules::drawsScrim(false));
        // With the flag off the title is ignored, but a caption is still drawn. With it on, a
        // title of blanks counts as none.
        QVERIFY(!MovieCardRules::drawsOverlayText(false, QStringLiteral("عنوان"), QString()));
        QVERIFY(MovieCardRules::drawsOverlayText(false, QString(), QStringLiteral("۲۰۲۴")));
        QVERIFY(!MovieCardRules::drawsOverlayText(true, QStringLiteral("  "), QString()));
        QVERIFY(MovieCardRules::drawsScrim(true));
    }

    void dimensionsByWidthClass_data()
    {
        QTest::addColumn<qreal>("screenWidth");
        QTest::addColumn<qreal>("titleSize");
        QTest::addColumn<qreal>("ratingSize");
        // The rows sit on both sides of each limit: 600 is still compact and 1200 still medium.
        // Those two classes share their sizes, so the first change comes at 1201.
        QTest::newRow("600 compact") << 600.0 << 12.0 << 10.0;
        QTest::newRow("601 medium") << 601.0 << 12.0 << 10.0;
        QTest::newRow("1200 medium") << 1200.0 << 12.0 << 10.0;
        QTest::newRow("1201 wide") << 1201.0 << 13.0 << 11.0;
    }
    void dimensionsByWidthClass()
    {
        QFETCH(qreal, screenWidth);
        QFETCH(qreal, titleSize);
        QFETCH(qreal, ratingSize);
        const _CardDimensions d = MovieCardRules::dimensions(MovieCardRules::widthClass(screenWidth));
        QCOMPARE(d.titleSize, titleSize);
        QCOMPARE(d.ratingSize, ratingSize);
        // Radius and margin are the same on every row, so they are fixed here and have no columns.
        QCOMPARE(d.radius, 11.0);
        QCOMPARE(d.margin, 0.0);
    }

    void heroTag()
    {
        QCOMPARE(MovieCardRules::heroTag(QStringLiteral("given"), QStringLiteral("x"), 1), QStringLiteral("given"));
        // An empty tag is replaced by one built from the text and the number in lower-case hex, so
        // 0xab ends it with "ab".
        QCOMPARE(MovieCardRules::heroTag(QString(), QStringLiteral("x"), 0xab), QStringLiteral("movie-card-x-ab"));
    }

    void detailPath_data()
    {
        QTest::addColumn<QString>("pic");
        QTest::addColumn<OptText>("type");
        QTest::addColumn<QString>("path");
        // With neither type nor picture the path has no trailing "?".
        QTest::newRow("tag only") << QString() << OptText() << QStringLiteral("/detail/x");
        QTest::newRow("type and pic") << QStringLiteral("a b") << OptText(QStringLiteral("video"))
                                      << QStringLiteral("/detail/x?type=video&pic=a%20b");
        // Without a type the picture takes the "?" itself. Its own "?" and "=" become %3F and %3D,
        // so they cannot be read as part of the outer query.
        QTest::newRow("pic only") << QStringLiteral("https://i/p.jpg?s=1") << OptText()
                                  << QStringLiteral("/detail/x?pic=https%3A%2F%2Fi%2Fp.jpg%3Fs%3D1");
    }
    void detailPath()
    {
        QFETCH(QString, pic);
        QFETCH(OptText, type);
        QFETCH(QString, path);
        QCOMPARE(DeepLinkingHelper::detailPath(QStringLiteral("x"), pic, type), path);
    }
};

// The rules need no window or clipboard, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestMovieCardRules)
#include "tst_movie_card_rules.moc"
