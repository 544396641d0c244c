#include "app/core/design_system/home_v2_layout_metrics.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

// The v2 home sizes for a width, and the scope views find above them.
class TestHomeV2LayoutMetrics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void forWidth_data()
    {
        QTest::addColumn<int>("flag"); // -1 no scope, 0 off, 1 on
        QTest::addColumn<double>("width");
        QTest::addColumn<QList<double>>("expected"); // poster w/h, landscape w/h, gap, spacing, padding, title, hero
        const QList<double> narrow{118, 168, 200, 118, 12, 24, 16, 17, 0.58};
        const QList<double> wide{160, 160.0 * 168 / 118, 260, 260.0 * 118 / 200, 16, 32, 24, 20, 0.46};
        QTest::newRow("800") << 1 << 800.0 << narrow;
        QTest::newRow("1050") << 1 << 1050.0 << QList<double>{139, 139.0 * 168 / 118, 230, 135.7, 14, 28, 20, 18.5, 0.52};
        QTest::newRow("1300") << 1 << 1300.0 << wide;
        QTest::newRow("2000 is clamped") << 1 << 2000.0 << wide;
        QTest::newRow("flag off at 1600") << 0 << 1600.0 << narrow;
        QTest::newRow("no scope follows the width") << -1 << 1300.0 << wide;
    }
    void forWidth()
    {
        QFETCH(int, flag);
        QFETCH(double, width);
        QFETCH(QList<double>, expected);
        const std::optional<bool> wide = flag < 0 ? std::nullopt : std::optional<bool>(flag == 1);
        const HomeV2LayoutMetrics m = HomeV2LayoutMetrics::forWidth(wide, width);
        const QList<double> got{m.posterWidth,  m.posterHeight,   m.landscapeWidth,    m.landscapeHeight,   m.cardGap,
                                m.sectionSpacing, m.horizontalPadding, m.sectionTitleSize, m.heroHeightFraction};
        for (int i = 0; i < got.size(); ++i)
            QVERIFY2(std::abs(got.at(i) - expected.at(i)) < 0.05,
                     qPrintable(QString("field %1: %2 vs %3").arg(i).arg(got.at(i)).arg(expected.at(i))));
        QCOMPARE(std::isinf(m.contentMaxWidth), flag == 0);
        if (flag != 0)
            QCOMPARE(m.contentMaxWidth, 1400.0);
    }

    // A view finds its nearest scope and hears of a change only when the
    // width or the flag really changed.
    void scopeFoundAndSignalledOnRealChanges()
    {
        HomeV2WideLayoutScope outer;
        HomeV2WideLayoutScope inner(&outer);
        QQuickItem view(&inner);
        QCOMPARE(HomeV2WideLayoutScope::maybeOf(&view), &inner);
        auto *attached = HomeV2WideLayoutScope::qmlAttachedProperties(&view);
        QVERIFY(attached->hasScope());
        QSignalSpy changed(attached, &HomeV2WideLayoutScopeAttached::changed);
        inner.setWide(true);
        inner.setScopeWidth(1050);
        QCOMPARE(changed.size(), 2);
        inner.setWide(true);
        inner.setScopeWidth(1050);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(attached->metrics().cardGap, 14.0);
        outer.setScopeWidth(2000);
        QCOMPARE(changed.size(), 2);

        // Moved out of the inner scope: the outer one (flag off) holds.
        view.setParentItem(&outer);
        QCOMPARE(attached->scope(), &outer);
        QVERIFY(changed.size() >= 3);
        QCOMPARE(attached->metrics(), HomeV2LayoutMetrics::compact());
    }

    // A scope that goes first leaves the views it held without one, and
    // says so while it is being torn down.
    void scopeDestroyedBeforeItsView()
    {
        HomeV2WideLayoutScope outer;
        auto *inner = new HomeV2WideLayoutScope(&outer);
        inner->setWide(true);
        inner->setScopeWidth(1300);
        QQuickItem view;
        view.setParentItem(inner);
        auto *attached = HomeV2WideLayoutScope::qmlAttachedProperties(&view);
        QCOMPARE(attached->scope(), inner);
        QSignalSpy changed(attached, &HomeV2WideLayoutScopeAttached::changed);
        delete inner;
        QVERIFY(!attached->hasScope());
        QVERIFY(!attached->wide());
        QVERIFY(changed.size() >= 1);
        view.setParentItem(&outer);
        QCOMPARE(attached->scope(), &outer);
    }

    void noScope()
    {
        QQuickItem view;
        auto *attached = HomeV2WideLayoutScope::qmlAttachedProperties(&view);
        QVERIFY(!attached->hasScope());
        QVERIFY(!attached->wide());
        // No window: width 0, the narrow end with a bounded content width.
        QCOMPARE(attached->metrics().contentMaxWidth, 1400.0);
        QCOMPARE(attached->metrics().posterWidth, 118.0);
    }
};

QTEST_MAIN(TestHomeV2LayoutMetrics)
#include "tst_home_v2_layout_metrics.moc"
