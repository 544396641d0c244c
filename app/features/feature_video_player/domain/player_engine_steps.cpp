/*
 * Gives the engine steps that need waiting or guarding: an orderly shutdown, a wait for the
 * duration and a seek built on that wait. Each takes a QPointer and tests it again after a
 * suspension, because the engine may be destroyed while the coroutine sleeps.
 */
#include "app/features/feature_video_player/domain/player_engine_steps.h"

#include "platform/clock.h"
#include "toolkit/async.h"

#include <QTimer>

#include <algorithm>
#include <memory>

namespace {
// One turn of the event loop.
QCoro::Task<> nextLoopTurn()
{
    auto turn = std::make_shared<detail::CompletionSignal>();
    // finish() resumes this coroutine, which lets go of `turn` before finish()
    // returns: the timer's call holds it until then.
    QTimer::singleShot(0, turn.get(), [turn] { turn->finish(); });
    co_await turn->next();
}
} // namespace

QCoro::Task<> _disposePlayerSafely(QPointer<PlayerEngine> engine)
{
    if (!engine)
        co_return;
    try {
        co_await withTimeout(engine->pause(), 500);
    } catch (...) {
    }
    if (!engine)
        co_return;
    try {
        co_await withTimeout(engine->stop(), 2000);
    } catch (...) {
    }
    co_await nextLoopTurn();
    if (!engine)
        co_return;
    try {
        co_await engine->dispose();
    } catch (...) {
    }
    // The object is freed from the event loop, not here, so calls of the engine still on the stack
    // can return first.
    if (engine)
        engine->deleteLater();
}

QCoro::Task<bool> waitForDuration(QPointer<PlayerEngine> engine, qint64 timeoutMs)
{
    const qint64 until = Clock::instance().nowMs() + timeoutMs;
    while (engine && Clock::instance().nowMs() < until) {
        if (engine->duration() > 0)
            co_return true;
        co_await Clock::instance().delay(100);
    }
    // One last look catches a duration that came during the final delay, or a time-out of 0 that
    // skipped the loop.
    co_return engine && engine->duration() > 0;
}

QCoro::Task<bool> safeSeek(QPointer<PlayerEngine> engine, qint64 positionMs)
{
    if (!engine)
        co_return false;
    if (engine->duration() <= 0) {
        const bool came = co_await waitForDuration(engine, 4000);
        if (!came || !engine)
            co_return false;
    }
    // The checks above leave a positive duration, which std::clamp needs as its upper bound. In a
    // medium of 60000 ms, 90000 becomes 60000 and -5 becomes 0.
    const qint64 target = std::clamp<qint64>(positionMs, 0, engine->duration());
    try {
        co_await engine->seek(target);
    } catch (...) {
        co_return false;
    }
    co_return true;
}
