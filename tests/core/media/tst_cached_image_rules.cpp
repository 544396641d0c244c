/*
 * Checks the rules behind a cached picture: how large its placeholder is, how wide it is decoded,
 * which source string names it and how it is cut to rounded corners. CachedImageRules builds the
 * source strings and AppImageProvider::parseId reads them back, so the two ends of the format are
 * tested against each other. The last two tests decode and cut real images in memory. A test with
 * a _data method runs once per row of that table, and no state passes between tests.
 */
#include "app/core/media/app_image_cache.h"
#include "app/core/media/app_image_provider.h"
#include "app/core/media/cached_image_rules.h"

#include <QBuffer>
#include <QTest>

#include <limits>

class TestCachedImageRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The side the loading and failure views measure, and what it shows.
    void placeholderSide_data()
    {
        const qreal inf = std::numeric_limits<qreal>::infinity();
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<qreal>("maxWidth");
        QTest::addColumn<qreal>("maxHeight");
        QTest::addColumn<qreal>("side");
        QTest::addColumn<bool>("text");
        QTest::addColumn<qreal>("textSize");
        // The smaller dimension is the side: 100 here, 200 in the next row. Text is still hidden
        // at 100 but shown at 120, and its size does not grow in proportion: 9 at 120, 11 at 200
        // and 12 at 400.
        QTest::newRow("100 x 150: no text") << 100.0 << 150.0 << inf << inf << 100.0 << false << 9.0;
        QTest::newRow("200 x 300: text at 11") << 200.0 << 300.0 << inf << inf << 200.0 << true << 11.0;
        QTest::newRow("unbounded: 120 with text") << -1.0 << -1.0 << inf << inf << 120.0 << true << 9.0;
        QTest::newRow("layout bounds count") << -1.0 << -1.0 << 300.0 << 90.0 << 90.0 << false << 9.0;
        // A zero bound taken at face value would make the side 0. It is skipped, as are the
        // negative height and the infinite bound, which leaves 400.
        QTest::newRow("zero layout bound ignored") << 400.0 << -1.0 << 0.0 << inf << 400.0 << true << 12.0;
    }
    void placeholderSide()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, height);
        QFETCH(qreal, maxWidth);
        QFETCH(qreal, maxHeight);
        QFETCH(qreal, side);
        QFETCH(bool, text);
        QFETCH(qreal, textSize);
        CachedImageRules rules;
        const qreal measured = rules.placeholderSide(width, height, maxWidth, maxHeight);
        QCOMPARE(measured, side);
        QCOMPARE(rules.showsText(measured), text);
        QCOMPARE(rules.textSize(measured), textSize);
    }

    // The shimmer only for the hero tier with its flag; a missing tier is
    // the card tier.
    void heroShimmer()
    {
        CachedImageRules rules;
        QVERIFY(rules.usesHeroShimmer(true, CachedImageRules::Hero));
        QVERIFY(!rules.usesHeroShimmer(false, CachedImageRules::Hero));
        QVERIFY(!rules.usesHeroShimmer(true, CachedImageRules::Card));
        QVERIFY(!rules.usesHeroShimmer(true, 99));
    }

    // The provider source carries the URL unchanged (queries and all) and
    // the decode width; a blank URL has no source.
    void sourceRoundTrip_data()
    {
        QTest::addColumn<int>("tier");
        QTest::addColumn<int>("memCacheWidth");
        QTest::addColumn<int>("decodeWidth");
        // A memCacheWidth of -1 or 0 means that the caller gives no width, so the tier's own width
        // applies: 200 for card, 720 for hero.
        QTest::newRow("card") << int(CachedImageRules::Card) << -1 << 200;
        QTest::newRow("hero") << int(CachedImageRules::Hero) << 0 << 720;
        QTest::newRow("full: own size") << int(CachedImageRules::Full) << -1 << 0;
        QTest::newRow("caller width") << int(CachedImageRules::Hero) << 360 << 360;
        QTest::newRow("unknown tier = card") << 42 << -1 << 200;
    }
    void sourceRoundTrip()
    {
        QFETCH(int, tier);
        QFETCH(int, memCacheWidth);
        QFETCH(int, decodeWidth);
        // The URL has a space, non-Latin letters and its own '/', '?', '&' and '#'. The parts of
        // an id are separated by '/', so a URL put in as it stands would split the id.
        const QString url = QStringLiteral("https://img.example/a b/پوستر.jpg?x=1&y=/2#f");
        CachedImageRules rules;
        const QString source = rules.source(url, tier, memCacheWidth);
        QVERIFY(source.startsWith(QStringLiteral("image://lunaveo-cache/")));
        const auto request = AppImageProvider::parseId(source.mid(QStringLiteral("image://lunaveo-cache/").size()));
        QVERIFY(request);
        QCOMPARE(request->url, url);
        QCOMPARE(request->decodeWidth.value_or(0), decodeWidth);
        QVERIFY(rules.source(QStringLiteral("  "), tier, memCacheWidth).isEmpty());
    }

    // A picture is decoded no wider than drawn (in device pixels, in steps
    // of 40), never wider than its tier or the caller's width.
    void decodeWidthFollowsTheDrawnWidth_data()
    {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("tier");
        QTest::addColumn<qreal>("drawn");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("decodeWidth");
        // The drawn width times the ratio is rounded up to a step of 40 and then capped. So 118
        // gives 120, 260 gives 280 but is held to the card tier's 200, and 300 at ratio 2 gives
        // exactly 600, below the hero tier's 720.
        QTest::newRow("narrow poster") << -1 << int(PosterImageTier::card) << 118.0 << 1.0 << 120;
        QTest::newRow("on a step") << -1 << int(PosterImageTier::card) << 160.0 << 1.0 << 160;
        QTest::newRow("wider than the tier") << -1 << int(PosterImageTier::card) << 260.0 << 1.0 << 200;
        QTest::newRow("device pixels") << -1 << int(PosterImageTier::hero) << 300.0 << 2.0 << 600;
        QTest::newRow("full tier: the drawn width") << -1 << int(PosterImageTier::full) << 333.0 << 1.0 << 360;
        QTest::newRow("caller's width drawn narrower") << 320 << int(PosterImageTier::card) << 100.0 << 1.0 << 120;
        // The caller's width replaces the tier as the cap: 500 rounds up to 520 and is held to
        // 320, although the card tier alone would stop at 200.
        QTest::newRow("caller's width drawn wider") << 320 << int(PosterImageTier::card) << 500.0 << 1.0 << 320;
        QTest::newRow("not laid out") << -1 << int(PosterImageTier::card) << 0.0 << 1.0 << 200;
        QTest::newRow("no ratio known") << -1 << int(PosterImageTier::card) << 118.0 << 0.0 << 120;
    }
    void decodeWidthFollowsTheDrawnWidth()
    {
        QFETCH(int, given);
        QFETCH(int, tier);
        QFETCH(qreal, drawn);
        QFETCH(qreal, ratio);
        QFETCH(int, decodeWidth);
        const std::optional<int> callerWidth = given > 0 ? std::optional<int>(given) : std::nullopt;
        QCOMPARE(CachedImage::decodeWidthForDrawn(callerWidth, PosterImageTier(tier), drawn, ratio).value_or(0),
                 decodeWidth);
    }

    // An id is a width, a slash and the encoded URL, with an optional third part for the crop.
    // Each line breaks that form in one place, and parseId must answer with an empty optional, not
    // a partly filled request.
    void malformedIdsAreRefused()
    {
        QVERIFY(!AppImageProvider::parseId(QStringLiteral("abc")));
        QVERIFY(!AppImageProvider::parseId(QStringLiteral("x/aGk")));
        QVERIFY(!AppImageProvider::parseId(QStringLiteral("-5/aGk")));
        QVERIFY(!AppImageProvider::parseId(QStringLiteral("200/!!!")));
        // A crop that is not one, or a radius past a circle.
        QVERIFY(!AppImageProvider::parseId(QStringLiteral("200/aGk/")));
        QVERIFY(!AppImageProvider::parseId(QStringLiteral("200/aGk/c0r5")));
        QVERIFY(!AppImageProvider::parseId(QStringLiteral("200/aGk/c67r")));
        QVERIFY(!AppImageProvider::parseId(QStringLiteral("200/aGk/c67r505")));
        QVERIFY(!AppImageProvider::parseId(QStringLiteral("200/aGk/c67r50/x")));
    }

    // A rounded view's source carries its crop, quantised so that a small
    // change of the drawn size keeps the same source; no size or no radius
    // is the plain source.
    void roundedSource_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<int>("aspect");
        QTest::addColumn<int>("radiusThousandths");
        QTest::addColumn<int>("decodeWidth");
        // The aspect is width over height in hundredths: 150 / 225 gives 67. The radius is a share
        // of the width in thousandths, in steps of 5: 11 / 150 is about 73 and becomes 75. At 151
        // wide it is still about 73, so both rows give one source.
        QTest::newRow("poster 2:3") << 150.0 << 225.0 << 11.0 << 67 << 75 << 160;
        QTest::newRow("a pixel wider, same source") << 151.0 << 226.5 << 11.0 << 67 << 75 << 160;
        // The radius is measured against the width even where the height is the shorter side: 16 /
        // 1200 is about 13 and becomes 15, while 16 / 400 would give 40.
        QTest::newRow("wide banner") << 1200.0 << 400.0 << 16.0 << 300 << 15 << 200;
        QTest::newRow("circle") << 60.0 << 60.0 << 30.0 << 100 << 500 << 80;
        QTest::newRow("radius past a circle") << 60.0 << 60.0 << 90.0 << 100 << 500 << 80;
        QTest::newRow("not laid out yet") << 0.0 << 225.0 << 11.0 << 0 << 0 << 200;
        QTest::newRow("square corners") << 150.0 << 225.0 << 0.0 << 0 << 0 << 200;
        // 1 / 1000 is one thousandth, which rounds to 0, so no crop is written. The decode width
        // is then the tier's 200, because the plain source does not follow the drawn size.
        QTest::newRow("tiny radius rounds to none") << 1000.0 << 500.0 << 1.0 << 0 << 0 << 200;
    }
    void roundedSource()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, height);
        QFETCH(qreal, radius);
        QFETCH(int, aspect);
        QFETCH(int, radiusThousandths);
        QFETCH(int, decodeWidth);
        const QString url = QStringLiteral("https://img.example/p.jpg");
        CachedImageRules rules;
        const QString source = rules.roundedSource(url, int(CachedImageRules::Card), -1, width, height, radius);
        const auto request = AppImageProvider::parseId(source.mid(QStringLiteral("image://lunaveo-cache/").size()));
        QVERIFY(request);
        QCOMPARE(request->url, url);
        QCOMPARE(request->decodeWidth.value_or(0), decodeWidth);
        if (aspect == 0) {
            QVERIFY(!request->crop);
            QCOMPARE(source, rules.source(url, int(CachedImageRules::Card), -1));
        } else {
            QVERIFY(request->crop);
            QCOMPARE(request->crop->aspectHundredths, aspect);
            QCOMPARE(request->crop->radiusThousandths, radiusThousandths);
        }
    }

    // A picture to be cut is decoded so that its cut, not the whole, has the
    // width asked: a wide picture cut to a square keeps the detail drawn.
    void decodesForTheCut_data()
    {
        QTest::addColumn<QSize>("own");
        QTest::addColumn<double>("aspect");
        QTest::addColumn<QSize>("decoded");
        QTest::addColumn<QSize>("cut");
        // The largest square in 800 x 200 is 200 wide. Bringing that square to the 50 asked for
        // scales the whole picture by a quarter, to 200 x 50. Scaling the whole to 50 wide would
        // leave a height of only 13.
        QTest::newRow("wide picture, square cut") << QSize(800, 200) << 1.0 << QSize(200, 50) << QSize(50, 50);
        QTest::newRow("tall picture, square cut") << QSize(200, 800) << 1.0 << QSize(50, 200) << QSize(50, 50);
        QTest::newRow("no cut") << QSize(800, 200) << 0.0 << QSize(50, 13) << QSize(50, 13);
        QTest::newRow("narrower than asked") << QSize(40, 40) << 1.0 << QSize(40, 40) << QSize(40, 40);
    }
    void decodesForTheCut()
    {
        QFETCH(QSize, own);
        QFETCH(double, aspect);
        QFETCH(QSize, decoded);
        QFETCH(QSize, cut);
        QImage picture(own, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "PNG"));
        const QImage image = decodeImageAtWidth(png, 50, aspect);
        QCOMPARE(image.size(), decoded);
        QCOMPARE(aspect > 0 ? roundedCrop(image, aspect, 0.1).size() : image.size(), cut);
    }

    // The cut picture: cover-cropped to the aspect around its centre, clear
    // outside the rounded corners, untouched inside.
    void roundedCropCutsAndRounds()
    {
        QImage picture(300, 300, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // The blue band fills columns 100 to 199, exactly what a centred 100 x 300 cut keeps. A
        // cut taken further left would show red in its column 0, which is checked below.
        for (int x = 100; x < 200; ++x)
            for (int y = 0; y < 300; ++y)
                picture.setPixel(x, y, qRgb(0, 0, 255));
        const QImage cut = roundedCrop(picture, 1.0 / 3.0, 0.2);
        QCOMPARE(cut.size(), QSize(100, 300));
        QCOMPARE(qAlpha(cut.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(cut.pixel(99, 299)), 0);
        QCOMPARE(cut.pixel(50, 150), qRgb(0, 0, 255));
        QCOMPARE(cut.pixel(0, 150), qRgb(0, 0, 255));
        // The radius is 0.2 x 100 = 20, so column 25 is past the corner and stays solid. A radius
        // taken from the height would be 60 and would clear this pixel.
        QCOMPARE(cut.pixel(25, 2), qRgb(0, 0, 255));

        // Half of the width is a radius of 150, more than a height of 150 has room for, yet the
        // middle must stay solid.
        const QImage wide = roundedCrop(picture, 2.0, 0.5);
        QCOMPARE(wide.size(), QSize(300, 150));
        QCOMPARE(qAlpha(wide.pixel(150, 75)), 255);
        QVERIFY(roundedCrop(QImage(), 1.0, 0.1).isNull());
    }
};

QTEST_GUILESS_MAIN(TestCachedImageRules)
#include "tst_cached_image_rules.moc"
