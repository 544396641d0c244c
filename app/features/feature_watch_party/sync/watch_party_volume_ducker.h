#pragma once

#include "platform/player_engine.h"
#include "toolkit/clock_timer.h"

#include <QList>
#include <QPointer>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// Lowers the film while a member talks and puts it back afterwards, for one
// party playback. Only the film's own volume changes. The work of duck and
// restore holds a guarded engine and plain values, so it may finish after
// the ducker is gone.
class WatchPartyVolumeDucker
{
public:
    // Writes the player settings' volume (0..1); empty without settings.
    using SettingsVolume = std::function<void(double)>;

    static constexpr double duckFactor = 0.2;
    static constexpr double lowVolume = 40.0;
    static constexpr qint64 safetyTimeoutMs = 20000;

    explicit WatchPartyVolumeDucker(PlayerEngine *engine, SettingsVolume settingsVolume = {});
    ~WatchPartyVolumeDucker();
    WatchPartyVolumeDucker(const WatchPartyVolumeDucker &) = delete;
    WatchPartyVolumeDucker &operator=(const WatchPartyVolumeDucker &) = delete;

    // A film started almost silent (below 40) is raised to 100 and unmuted.
    QCoro::Task<> ensureAudible();
    // Lowers to a fifth (10..100), saving the volume once; every call
    // restarts the 20 s after which the volume comes back on its own.
    QCoro::Task<> duck();
    QCoro::Task<> restore();
    void cancelSafetyTimer() { m_safetyTimer.stop(); }

    bool isDucked() const { return m_state->isDucked; }
    std::optional<double> savedVolume() const { return m_state->savedVolume; }

private:
    struct State
    {
        QPointer<PlayerEngine> engine;
        SettingsVolume settingsVolume;
        std::optional<double> savedVolume;
        bool isDucked = false;
        // The volumes this ducker set that the engine has not reported yet,
        // oldest first, each with the number of its write.
        struct Write
        {
            int number;
            double volume;
        };
        QList<Write> unreported;
        int writes = 0;
    };
    // The engine reported `volume`: the ducker's writes up to the one it
    // belongs to are through; a volume none of them set is someone else's.
    static void onReported(const std::shared_ptr<State> &state, double volume);
    static QCoro::Task<> restoreState(std::shared_ptr<State> state);
    static std::optional<double> volumeOf(const std::shared_ptr<State> &state);
    static QCoro::Task<> setVolume(std::shared_ptr<State> state, double volume);

    std::shared_ptr<State> m_state = std::make_shared<State>();
    QMetaObject::Connection m_volumeWatch;
    ClockTimer m_safetyTimer;
};
