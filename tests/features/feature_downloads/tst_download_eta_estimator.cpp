/*
 * Checks the remaining seconds and the speed worked out for a download, with a fake clock in place
 * of real waiting. The steps of an estimates() row go through one estimator, because a result
 * depends on the one before it. totalChange() looks at when that earlier result is dropped, and
 * speed() feeds byte counts by hand and follows the change from the smoothed speed to the mixed
 * one.
 */
#include "app/features/feature_downloads/data/download_eta_estimator.h"
#include "tests/support/fake_clock.h"

#include <QTest>

// One step of a transfer: move the clock, then ask for an estimate.
struct EtaStep
{
    qint64 advanceMs;
    qint64 bytes;
    qint64 total;
    qint64 expected; // -1: no estimate
};
// Lets QTest carry a whole list of steps as one column. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(QList<EtaStep>)

class TestDownloadEtaEstimator : public QObject
{
    Q_OBJECT

private slots:
    void estimates_data()
    {
        QTest::addColumn<qint64>("startBytes");
        QTest::addColumn<QList<EtaStep>>("steps");

        const qint64 m = 1000000;
        // 500000 bytes in 10 s are 50000 a second, so the other 500000 take 10 s.
        QTest::newRow("worked example") << qint64(0) << QList<EtaStep>{{10000, 500000, m, 10}};
        // 30 s at a hair over half gives a computed 30: the rise is capped at 3.
        QTest::newRow("rise limited") << qint64(0)
                                      << QList<EtaStep>{{10000, 500000, m, 10}, {20000, 500001, m, 13}};
        // Two thirds after 10 s gives a computed 5: the fall stops at 85 %.
        QTest::newRow("fall limited") << qint64(0)
                                      << QList<EtaStep>{{10000, 500000, m, 10}, {0, 666667, m, 8}};
        // Starts like the \"rise limited\" row. After that the bytes stand still, and each further
        // second takes one off: 13, 12, 11, 10.
        QTest::newRow("count-down without new bytes")
            << qint64(0)
            << QList<EtaStep>{{10000, 500000, m, 10}, {20000, 500001, m, 13}, {1000, 500001, m, 12},
                              {1000, 500001, m, 11}, {1000, 500001, m, 10}};
        // 99 % after 10 s computes 1; the count-down never goes below 1.
        QTest::newRow("one stays one") << qint64(0)
                                       << QList<EtaStep>{{10000, 990000, m, 1}, {1000, 990000, m, 1}};
        // One millisecond short of 8 s, with half the file already there.
        QTest::newRow("too early") << qint64(0) << QList<EtaStep>{{7999, 500000, m, -1}};
        // Bytes from before the start do not count: 362143 - 100000 leaves 262143 new ones.
        QTest::newRow("too few bytes") << qint64(100000)
                                       << QList<EtaStep>{{10000, 362143, m, -1}};
        // At bytes equal to total the 10 stays, though a second has passed; the count-down does
        // not apply.
        QTest::newRow("done keeps the last one") << qint64(0)
                                                 << QList<EtaStep>{{10000, 500000, m, 10}, {1000, m, m, 10}};
        QTest::newRow("no total") << qint64(0) << QList<EtaStep>{{10000, 500000, 0, -1}};
    }

    void estimates()
    {
        QFETCH(qint64, startBytes);
        QFETCH(QList<EtaStep>, steps);
        FakeClock clock;
        DownloadEtaEstimator estimator(startBytes, clock.nowMs());
        for (int i = 0; i < steps.size(); ++i) {
            const EtaStep &step = steps[i];
            // estimate() is given no time, so the clock has to move before the call.
            clock.advance(step.advanceMs);
            const std::optional<qint64> eta = estimator.estimate(step.bytes, step.total);
            QVERIFY2(eta.value_or(-1) == step.expected,
                     qPrintable(QStringLiteral("step %1: got %2, expected %3")
                                    .arg(i)
                                    .arg(eta.value_or(-1))
                                    .arg(step.expected)));
        }
    }

    void totalChange_data()
    {
        QTest::addColumn<qint64>("newTotal");
        QTest::addColumn<bool>("kept");
        QTest::newRow("3 % forgets") << qint64(1030000) << false;
        QTest::newRow("1 % keeps") << qint64(1010000) << true;
        QTest::newRow("3 % smaller forgets") << qint64(970000) << false;
    }

    void totalChange()
    {
        QFETCH(qint64, newTotal);
        QFETCH(bool, kept);
        FakeClock clock;
        DownloadEtaEstimator estimator(0, clock.nowMs());
        clock.advance(10000);
        // Gives the estimator a result that setTotal() can then keep or forget.
        QCOMPARE(estimator.estimate(500000, 1000000), std::optional<qint64>(10));
        estimator.setTotal(newTotal);
        QCOMPARE(estimator.lastEtaSeconds.has_value(), kept);
    }

    void speed()
    {
        FakeClock clock;
        DownloadEtaEstimator estimator(1000, clock.nowMs());
        clock.advance(1000);
        estimator.setLastBytes(101000);
        // The first speed is taken whole, as there is nothing to smooth it with: 100000 bytes in
        // 1000 ms.
        estimator.updateSmoothedSpeed(100000, 1000);
        QCOMPARE(estimator.currentSpeed(), 100000.0);
        // A slower second save moves the smoothed speed a tenth of the way.
        clock.advance(999);
        estimator.setLastBytes(151000);
        estimator.updateSmoothedSpeed(50000, 999);
        const double smoothed = 50000 * 1000.0 / 999 * 0.1 + 100000 * 0.9;
        QCOMPARE(estimator.smoothedSpeed, smoothed);
        // Up to 1999 ms the smoothed speed alone is reported.
        QCOMPARE(estimator.currentSpeed(), smoothed);
        // At 2000 ms the average since the start joins in: 151000 - 1000 bytes in 2 s are 75000 a
        // second, weighted 0.85, and the smoothed 95005 or so gets 0.15, about 78001 together.
        clock.advance(1);
        QCOMPARE(estimator.currentSpeed(), 150000 * 1000.0 / 2000 * 0.85 + smoothed * 0.15);
    }
};

QTEST_GUILESS_MAIN(TestDownloadEtaEstimator)
#include "tst_download_eta_estimator.moc"
