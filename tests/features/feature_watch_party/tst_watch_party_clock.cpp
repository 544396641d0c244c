/*
 * Feeds the server clock estimate scripted ping answers and checks which offset it keeps. A sample
 * pairs a round trip with an offset, and a run turns several samples into one estimate. Each test
 * creates the FakeClock before the estimate, starts the work, then advances time by hand, because
 * the scripted delays and the pauses between pings wait on that clock. Results are read once the
 * advance covers those waits.
 */
#include "app/features/feature_watch_party/sync/watch_party_clock.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"

#include <QTest>

#include <deque>

namespace {
// Pings that answer from a script after `delayMs` on the clock; a missing
// sample is an empty entry.
WatchPartyClock::Pinger scriptedPings(std::shared_ptr<std::deque<std::optional<WatchPartyTimeSample>>> script,
                                      qint64 delayMs = 0)
{
    // The captures live in the closure, not in the coroutine frame, so the pinger must stay alive
    // until its last ping has resumed. The shared pointer lets successive calls draw from one
    // queue.
    return [script, delayMs]() -> QCoro::Task<std::optional<WatchPartyTimeSample>> {
        if (delayMs > 0)
            co_await Clock::instance().delay(delayMs);
        std::optional<WatchPartyTimeSample> next;
        // An exhausted script keeps answering with an empty entry, so an empty list makes every
        // ping of a run fail.
        if (!script->empty()) {
            next = script->front();
            script->pop_front();
        }
        co_return next;
    };
}

std::shared_ptr<std::deque<std::optional<WatchPartyTimeSample>>>
samplesOf(std::initializer_list<std::optional<WatchPartyTimeSample>> samples)
{
    return std::make_shared<std::deque<std::optional<WatchPartyTimeSample>>>(samples);
}
} // namespace

// The server clock estimate over scripted time pings on the fake clock.
class TestWatchPartyClock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The strictly shorter round trip wins, the earliest among equals.
    void shortestRoundTripWins()
    {
        FakeClock clock;
        WatchPartyClock estimate;
        auto run = startTask(estimate.calibrate(scriptedPings(samplesOf({WatchPartyTimeSample{80, 1}, WatchPartyTimeSample{40, 2},
                                                                      WatchPartyTimeSample{40, 3}, WatchPartyTimeSample{90, 4},
                                                                      WatchPartyTimeSample{60, 5}}))));
        // Five pings without delay leave four pauses between them.
        clock.advance(4 * WatchPartyClock::samplePauseMs);
        QVERIFY(run->done);
        QVERIFY(estimate.isCalibrated());
        // Offsets 2 and 3 both come with 40 ms; the later one does not replace the first.
        QCOMPARE(estimate.serverOffsetMs(), qint64(2));
        QCOMPARE(estimate.bestRttMs(), qint64(40));
        QCOMPARE(estimate.serverNowMs(), clock.nowMs() + 2);

        // Once calibrated, the estimate ignores seeds; this one would have made the offset 9000.
        estimate.seedFromServerTime(clock.nowMs() + 9000);
        QCOMPARE(estimate.serverOffsetMs(), qint64(2));
    }

    // No sample: logged, nothing changes, and seeds still take effect.
    void noAnswerKeepsTheSeed()
    {
        FakeClock clock;
        LogCapture log;
        WatchPartyClock estimate;
        estimate.seedFromServerTime(clock.nowMs() + 7000);
        auto run = startTask(estimate.calibrate(scriptedPings(samplesOf({}), 3000)));
        // Covers five unanswered pings of 3000 ms and the four pauses between them.
        clock.advance(5 * 3000 + 4 * WatchPartyClock::samplePauseMs);
        QVERIFY(run->done);
        QCOMPARE(log.matching("[WatchPartyClock] calibration failed (no ack)").size(), 1);
        QVERIFY(!estimate.isCalibrated());
        QCOMPARE(estimate.serverOffsetMs(), qint64(7000));
        QCOMPARE(estimate.bestRttMs(), WatchPartyClock::unknownRttMs);
        estimate.seedFromServerTime(clock.nowMs() - 500);
        QCOMPARE(estimate.serverNowMs(), clock.nowMs() - 500);
    }

    // Overlapping runs: the one that finishes last decides, even with the
    // worse round trip.
    void lastRunToFinishWins()
    {
        FakeClock clock;
        WatchPartyClock estimate;
        // The last argument asks for one ping, so no pause occurs and the two runs end at 1000 ms
        // and 100 ms.
        auto slow = startTask(estimate.calibrate(scriptedPings(samplesOf({WatchPartyTimeSample{300, 111}}), 1000), 1));
        auto fast = startTask(estimate.calibrate(scriptedPings(samplesOf({WatchPartyTimeSample{20, 222}}), 100), 1));
        clock.advance(100);
        QVERIFY(fast->done && !slow->done);
        QCOMPARE(estimate.serverOffsetMs(), qint64(222));
        clock.advance(900);
        QVERIFY(slow->done);
        QCOMPARE(estimate.serverOffsetMs(), qint64(111));
        QCOMPARE(estimate.bestRttMs(), qint64(300));
    }

    // Every 45 s a run of three samples; stop() ends them.
    void recalibrates()
    {
        FakeClock clock;
        WatchPartyClock estimate;
        int pings = 0;
        estimate.startRecalibration([&pings]() -> QCoro::Task<std::optional<WatchPartyTimeSample>> {
            ++pings;
            co_return WatchPartyTimeSample{10, pings};
        });
        // The first run waits out a full interval; then two pauses separate its three pings.
        clock.advance(WatchPartyClock::recalibrationIntervalMs + 2 * WatchPartyClock::samplePauseMs);
        QCOMPARE(pings, 3);
        // All round trips are 10 ms, so the first ping's offset 1 stays although the later ones
        // return 2 and 3.
        QCOMPARE(estimate.serverOffsetMs(), qint64(1));
        estimate.stop();
        clock.advance(2 * WatchPartyClock::recalibrationIntervalMs);
        QCOMPARE(pings, 3);
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file, not in
// a header.
QTEST_GUILESS_MAIN(TestWatchPartyClock)
#include "tst_watch_party_clock.moc"
