#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

// A one-shot timer on the process clock (so tests can move it by hand).
// Starting it again replaces the pending shot; stop() and the destructor make
// a pending shot do nothing.
class ClockTimer
{
public:
    ClockTimer() = default;
    ClockTimer(const ClockTimer &) = delete;
    ClockTimer &operator=(const ClockTimer &) = delete;
    ~ClockTimer() { stop(); }

    void start(qint64 ms, std::function<void()> fire);
    void stop();
    bool isActive() const { return m_state->active; }
    // The delay of the pending shot (or of the last one started).
    qint64 interval() const { return m_state->interval; }

private:
    struct State
    {
        quint64 generation = 0;
        bool active = false;
        qint64 interval = 0;
    };
    static QCoro::Task<> run(std::shared_ptr<State> state, quint64 generation, qint64 ms, std::function<void()> fire);
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// A periodic timer on the process clock: `fire` runs every `ms` after
// start(), the first time `ms` after it. Starting it again restarts the
// period; stop() and the destructor end it.
class ClockPeriodicTimer
{
public:
    ClockPeriodicTimer() = default;
    ClockPeriodicTimer(const ClockPeriodicTimer &) = delete;
    ClockPeriodicTimer &operator=(const ClockPeriodicTimer &) = delete;

    void start(qint64 ms, std::function<void()> fire);
    void stop() { m_shot.stop(); }
    bool isActive() const { return m_shot.isActive(); }

private:
    void arm();
    ClockTimer m_shot;
    qint64 m_interval = 0;
    std::shared_ptr<std::function<void()>> m_fire;
};
