#include "app/features/feature_watch_party/sync/watch_party_volume_ducker.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_player_engine.h"
#include "tests/support/run_task.h"

#include <QTest>

namespace {
// As libmpv does, the engine reports a new volume a while after it was
// asked for it (here 50 ms of the fake clock).
class LateVolumeEngine : public FakePlayerEngine
{
public:
    QCoro::Task<> setVolume(double volume) override
    {
        co_await Clock::instance().delay(50);
        co_await FakePlayerEngine::setVolume(volume);
    }
};

// As libmpv may under load, the engine answers each volume write at once and
// reports the volumes later, in the order they were set, when the test says.
class TrailingVolumeEngine : public FakePlayerEngine
{
public:
    QList<double> unreported;
    QCoro::Task<> setVolume(double volume) override
    {
        unreported.append(qBound(0.0, volume, 100.0));
        co_return;
    }
    void reportOne() { reportVolume(unreported.takeFirst()); }
};
} // namespace

// The film lowered for a speaker and brought back, on a fake engine.
class TestWatchPartyVolumeDucker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void duckAndRestore_data()
    {
        QTest::addColumn<double>("volume");
        QTest::addColumn<double>("ducked");
        QTest::addColumn<double>("restored");
        QTest::newRow("full") << 100.0 << 20.0 << 100.0;
        QTest::newRow("sixty") << 60.0 << 12.0 << 60.0;
        QTest::newRow("raised to the floor") << 45.0 << 10.0 << 45.0;
        QTest::newRow("too low counts as full") << 30.0 << 20.0 << 100.0;
    }
    void duckAndRestore()
    {
        QFETCH(double, volume);
        FakeClock clock;
        FakePlayerEngine engine;
        runTask(engine.setVolume(volume));
        QList<double> settings;
        WatchPartyVolumeDucker ducker(&engine, [&settings](double v) { settings << v; });
        runTask(ducker.duck());
        QTEST(engine.volume(), "ducked");
        QVERIFY(ducker.isDucked());
        QVERIFY(settings.isEmpty());
        runTask(ducker.restore());
        QTEST(engine.volume(), "restored");
        QVERIFY(!ducker.isDucked());
        QCOMPARE(settings, QList<double>{engine.volume() / 100.0});
        QCOMPARE(engine.writes().last().name, QStringLiteral("mute"));
        QCOMPARE(engine.writes().last().value, QStringLiteral("no"));
    }

    void ensureAudibleRaisesASilentFilm()
    {
        FakePlayerEngine engine;
        runTask(engine.setVolume(0.0));
        WatchPartyVolumeDucker ducker(&engine);
        runTask(ducker.ensureAudible());
        QCOMPARE(engine.volume(), 100.0);
        QCOMPARE(engine.writes().size(), 1);
        QCOMPARE(engine.writes().first().value, QStringLiteral("no"));
    }

    void restoreWhileNotDucked_data()
    {
        QTest::addColumn<double>("volume");
        QTest::addColumn<double>("after");
        QTest::newRow("too low") << 25.0 << 100.0;
        QTest::newRow("audible") << 70.0 << 70.0;
    }
    void restoreWhileNotDucked()
    {
        QFETCH(double, volume);
        FakePlayerEngine engine;
        runTask(engine.setVolume(volume));
        WatchPartyVolumeDucker ducker(&engine);
        runTask(ducker.restore());
        QTEST(engine.volume(), "after");
    }

    // The speaker gone and the floor freed both restore, before the engine
    // reported the first restore's volume: the film comes back to its own
    // volume, not to full.
    void twoRestoresBeforeTheEngineReports()
    {
        FakePlayerEngine engine;
        runTask(engine.setVolume(80.0));
        WatchPartyVolumeDucker ducker(&engine);
        runTask(ducker.duck());
        engine.holdVolumeReports(true);
        runTask(ducker.restore());
        runTask(ducker.restore());
        engine.holdVolumeReports(false);
        QCOMPARE(engine.volume(), 80.0);
        QCOMPARE(engine.calls().filter(QStringLiteral("volume")).last(), QStringLiteral("volume 80"));
        // Once the engine has it, a restore reads the film's volume again.
        runTask(engine.setVolume(25.0));
        runTask(ducker.restore());
        QCOMPARE(engine.volume(), 100.0);
    }

    // One release reaches the ducker twice (the sync controller and the
    // voice): the second restore, and a grant in between, see the volume
    // that is on its way rather than the lowered one the engine still
    // reports.
    void overlappingCallsWhileTheVolumeIsOnItsWay()
    {
        FakeClock clock;
        LateVolumeEngine engine;
        runTask(engine.FakePlayerEngine::setVolume(80.0));
        WatchPartyVolumeDucker ducker(&engine);
        auto ducked = startTask(ducker.duck());
        clock.advance(50);
        QVERIFY(ducked->done);
        QCOMPARE(engine.volume(), 16.0);

        auto first = startTask(ducker.restore());
        auto second = startTask(ducker.restore());
        clock.advance(50);
        QVERIFY(first->done && second->done);
        QCOMPARE(engine.volume(), 80.0);

        auto lowered = startTask(ducker.duck());
        clock.advance(50);
        auto restored = startTask(ducker.restore());
        auto again = startTask(ducker.duck());
        clock.advance(50);
        QVERIFY(lowered->done && restored->done && again->done);
        QCOMPARE(engine.volume(), 16.0);
        QCOMPARE(ducker.savedVolume(), std::optional<double>(80.0));
        auto last = startTask(ducker.restore());
        clock.advance(50);
        QVERIFY(last->done);
        QCOMPARE(engine.volume(), 80.0);
    }

    // A grant heard after the floor's release (duck, restore, duck, restore
    // in a row) while the engine's reports trail its writes, and a restore
    // after each report: the film ends at its own volume, not at full. A
    // volume set by someone else is the film's again.
    void restoresEndAtTheFilmsVolumeWhileTheReportsTrail()
    {
        TrailingVolumeEngine engine;
        runTask(engine.FakePlayerEngine::setVolume(80.0));
        WatchPartyVolumeDucker ducker(&engine);
        runTask(ducker.duck());
        runTask(ducker.restore());
        runTask(ducker.duck());
        runTask(ducker.restore());
        QCOMPARE(engine.unreported.size(), 4);
        while (!engine.unreported.isEmpty()) {
            engine.reportOne();
            runTask(ducker.restore());
        }
        QCOMPARE(engine.volume(), 80.0);
        QVERIFY(!ducker.isDucked());

        runTask(engine.FakePlayerEngine::setVolume(25.0));
        runTask(ducker.restore());
        QCOMPARE(engine.unreported, QList<double>{100.0});
    }

    // A second grant keeps the first saved volume and restarts the 20 s.
    void safetyTimerAfterTheLastDuck()
    {
        FakeClock clock;
        FakePlayerEngine engine;
        runTask(engine.setVolume(80.0));
        WatchPartyVolumeDucker ducker(&engine);
        runTask(ducker.duck());
        clock.advance(10000);
        runTask(ducker.duck());
        QCOMPARE(ducker.savedVolume(), std::optional<double>(80.0));
        clock.advance(19999);
        QCOMPARE(engine.volume(), 16.0);
        clock.advance(1);
        QCOMPARE(engine.volume(), 80.0);
        QVERIFY(!ducker.isDucked());
    }
};

QTEST_GUILESS_MAIN(TestWatchPartyVolumeDucker)
#include "tst_watch_party_volume_ducker.moc"
