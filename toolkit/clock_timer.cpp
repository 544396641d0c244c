#include "toolkit/clock_timer.h"

#include "platform/clock.h"
#include "toolkit/async.h"

void ClockTimer::start(qint64 ms, std::function<void()> fire)
{
    const auto state = m_state;
    const quint64 mine = ++state->generation;
    state->active = true;
    state->interval = ms;
    startDetached(run(state, mine, ms, std::move(fire)));
}

QCoro::Task<> ClockTimer::run(std::shared_ptr<State> state, quint64 generation, qint64 ms, std::function<void()> fire)
{
    co_await Clock::instance().delay(ms);
    if (state->generation != generation)
        co_return;
    state->active = false;
    fire();
}

void ClockTimer::stop()
{
    ++m_state->generation;
    m_state->active = false;
}

void ClockPeriodicTimer::start(qint64 ms, std::function<void()> fire)
{
    m_interval = ms;
    m_fire = std::make_shared<std::function<void()>>(std::move(fire));
    arm();
}

void ClockPeriodicTimer::arm()
{
    // The shot re-arms before it calls back, so a callback may stop or
    // restart the timer (or end its owner) safely.
    const std::shared_ptr<std::function<void()>> fire = m_fire;
    m_shot.start(m_interval, [this, fire] {
        arm();
        (*fire)();
    });
}
