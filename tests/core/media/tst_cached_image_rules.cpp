#include "app/core/media/app_image_provider.h"
#include "app/core/media/cached_image_rules.h"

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
        QTest::newRow("100 x 150: no text") << 100.0 << 150.0 << inf << inf << 100.0 << false << 9.0;
        QTest::newRow("200 x 300: text at 11") << 200.0 << 300.0 << inf << inf << 200.0 << true << 11.0;
        QTest::newRow("unbounded: 120 with text") << -1.0 << -1.0 << inf << inf << 120.0 << true << 9.0;
        QTest::newRow("layout bounds count") << -1.0 << -1.0 << 300.0 << 90.0 << 90.0 << false << 9.0;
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

    void malformedIdsAreRefused()
    {
        QVERIFY(!AppImageProvider::parseId(QStringLiteral("abc")));
        QVERIFY(!AppImageProvider::parseId(QStringLiteral("x/aGk")));
        QVERIFY(!AppImageProvider::parseId(QStringLiteral("-5/aGk")));
        QVERIFY(!AppImageProvider::parseId(QStringLiteral("200/!!!")));
    }
};

QTEST_GUILESS_MAIN(TestCachedImageRules)
#include "tst_cached_image_rules.moc"
