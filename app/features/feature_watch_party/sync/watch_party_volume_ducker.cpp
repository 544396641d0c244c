#include "app/features/feature_watch_party/sync/watch_party_volume_ducker.h"

#include "platform/debug_log.h"
#include "platform/mpv_properties.h"
#include "toolkit/async.h"

#include <algorithm>
#include <cmath>

namespace {
// A volume below 40 or no number at all counts as full volume.
double usableVolume(std::optional<double> volume)
{
    if (!volume || !std::isfinite(*volume) || *volume < WatchPartyVolumeDucker::lowVolume)
        return 100.0;
    return *volume;
}
} // namespace

// The player reports a new volume only after the change was applied, and
// may report it after answering the write: until it has, the target is the
// volume that counts, so a second restore or a duck in between does not read
// the old level.
std::optional<double> WatchPartyVolumeDucker::volumeOf(const std::shared_ptr<State> &state)
{
    if (state->volumeInFlight)
        return state->volumeInFlight;
    if (!state->engine)
        return std::nullopt;
    return state->engine->volume();
}

QCoro::Task<> WatchPartyVolumeDucker::setVolume(std::shared_ptr<State> state, double volume)
{
    if (!state->engine)
        co_return;
    const int change = ++state->volumeChanges;
    state->volumeInFlight = volume;
    std::exception_ptr failure;
    try {
        co_await state->engine->setVolume(volume);
    } catch (...) {
        failure = std::current_exception();
    }
    // Written and not yet reported: the engine's report ends the wait.
    if (state->volumeChanges == change
        && (failure || !state->engine || qFuzzyCompare(state->engine->volume(), volume)))
        state->volumeInFlight.reset();
    if (failure)
        std::rethrow_exception(failure);
}

WatchPartyVolumeDucker::WatchPartyVolumeDucker(PlayerEngine *engine, SettingsVolume settingsVolume)
{
    m_state->engine = engine;
    m_state->settingsVolume = std::move(settingsVolume);
    if (engine) {
        const std::weak_ptr<State> weak = m_state;
        m_volumeWatch = QObject::connect(engine, &PlayerEngine::volumeChanged, engine, [weak](double volume) {
            const std::shared_ptr<State> state = weak.lock();
            if (state && state->volumeInFlight && qFuzzyCompare(*state->volumeInFlight, volume))
                state->volumeInFlight.reset();
        });
    }
}

WatchPartyVolumeDucker::~WatchPartyVolumeDucker() { QObject::disconnect(m_volumeWatch); }

QCoro::Task<> WatchPartyVolumeDucker::ensureAudible()
{
    if (m_state->isDucked)
        return restore();
    return [](std::shared_ptr<State> state) -> QCoro::Task<> {
        const std::optional<double> volume = volumeOf(state);
        if (!volume || !std::isfinite(*volume) || *volume >= lowVolume)
            co_return;
        co_await setVolume(state, 100.0);
        if (state->engine)
            co_await setMpvProperty(state->engine.data(), QStringLiteral("mute"), QStringLiteral("no"));
        if (state->settingsVolume)
            state->settingsVolume(1.0);
    }(m_state);
}

QCoro::Task<> WatchPartyVolumeDucker::duck()
{
    m_safetyTimer.stop();
    const std::shared_ptr<State> state = m_state;
    std::optional<double> lowered;
    if (!state->isDucked) {
        const double volume = usableVolume(volumeOf(state));
        // Both change before the volume does, so an overlapping duck never
        // saves a lowered volume as the one to come back to.
        state->savedVolume = volume;
        state->isDucked = true;
        lowered = std::clamp(volume * duckFactor, 10.0, 100.0);
    }
    m_safetyTimer.start(safetyTimeoutMs, [state] {
        if (!state->isDucked)
            return;
        debugLog(QStringLiteral("[VolumeDucker] safety timer elapsed — restoring audio"));
        startDetached(restoreState(state), QStringLiteral("volume restore"));
    });
    return [](std::shared_ptr<State> s, std::optional<double> target) -> QCoro::Task<> {
        if (target)
            co_await setVolume(s, *target);
    }(state, lowered);
}

QCoro::Task<> WatchPartyVolumeDucker::restore()
{
    m_safetyTimer.stop();
    return restoreState(m_state);
}

QCoro::Task<> WatchPartyVolumeDucker::restoreState(std::shared_ptr<State> state)
{
    const std::optional<double> volume = volumeOf(state);
    if (!state->isDucked && volume && std::isfinite(*volume) && *volume >= lowVolume)
        co_return;
    const double target = usableVolume(state->savedVolume);
    state->isDucked = false;
    state->savedVolume.reset();
    co_await setVolume(state, target);
    if (state->engine)
        co_await setMpvProperty(state->engine.data(), QStringLiteral("mute"), QStringLiteral("no"));
    if (state->settingsVolume)
        state->settingsVolume(target / 100.0);
}
