#pragma once

#include <QDateTime>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// Keeps a signed-in user's two push channels in step with the server: the
// cloud push token and topics, the token's registration (five attempts),
// then the MQTT listener; again every 30 minutes while the app runs. For a
// guest, the device's anonymous push installation instead. One instance
// lives in the registry.
class PushChannelsService
{
public:
    PushChannelsService();
    ~PushChannelsService();

    // The full sync; a call while one runs returns at once.
    QCoro::Task<> sync();
    // v2 with a signed-in user: a sync (not awaited) and the periodic
    // refresh.
    void refreshForUser();
    // v2 with nobody signed in: the guest set-up (not awaited).
    void refreshForGuest();
    // The guest set-up; a call while one runs returns at once.
    QCoro::Task<> ensureGuestPublicPush();
    void startPeriodicRefresh();
    void stopPeriodicRefresh();

    bool isSyncing() const { return m_state->syncInFlight; }
    bool hasPeriodicRefresh() const { return m_state->periodicGeneration != 0; }
    std::optional<QDateTime> lastSuccess() const { return m_state->lastSuccess; }

    // Pauses before each registration attempt, each counted from the end of
    // the one before.
    static constexpr qint64 attemptDelaysMs[5] = {0, 3000, 8000, 20000, 45000};
    static constexpr qint64 periodMs = 1800 * 1000;
    static constexpr qint64 freshSuccessMs = 1500 * 1000;

private:
    // Shared with the running sync and the timer, which may outlive the
    // service when a test replaces the registry.
    struct State
    {
        bool syncInFlight = false;
        bool guestInFlight = false;
        // 0: no periodic timer; otherwise the running timer's number.
        quint64 periodicGeneration = 0;
        quint64 lastGeneration = 0;
        std::optional<QDateTime> lastSuccess;
    };
    static QCoro::Task<> runSync(std::shared_ptr<State> state);
    static QCoro::Task<> runPeriodic(std::shared_ptr<State> state, quint64 generation);

    std::shared_ptr<State> m_state;
};
