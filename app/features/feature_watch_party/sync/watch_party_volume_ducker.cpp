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

std::optional<double> volumeOf(const QPointer<PlayerEngine> &engine)
{
    if (!engine)
        return std::nullopt;
    return engine->volume();
}
} // namespace

WatchPartyVolumeDucker::WatchPartyVolumeDucker(PlayerEngine *engine, SettingsVolume settingsVolume)
{
    m_state->engine = engine;
    m_state->settingsVolume = std::move(settingsVolume);
    if (engine) {
        const std::weak_ptr<State> weak = m_state;
        m_volumeWatch = QObject::connect(engine, &PlayerEngine::volumeChanged, engine, [weak](double volume) {
            const std::shared_ptr<State> state = weak.lock();
            if (state && state->restoring && qFuzzyCompare(*state->restoring, volume))
                state->restoring.reset();
        });
    }
}

WatchPartyVolumeDucker::~WatchPartyVolumeDucker() { QObject::disconnect(m_volumeWatch); }

QCoro::Task<> WatchPartyVolumeDucker::ensureAudible()
{
    if (m_state->isDucked)
        return restore();
    return [](std::shared_ptr<State> state) -> QCoro::Task<> {
        const std::optional<double> volume = volumeOf(state->engine);
        if (!volume || !std::isfinite(*volume) || *volume >= lowVolume)
            co_return;
        co_await state->engine->setVolume(100.0);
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
        const double volume = usableVolume(volumeOf(state->engine));
        // Both change before the volume does, so an overlapping duck never
        // saves a lowered volume as the one to come back to.
        state->savedVolume = volume;
        state->isDucked = true;
        state->restoring.reset();
        lowered = std::clamp(volume * duckFactor, 10.0, 100.0);
    }
    m_safetyTimer.start(safetyTimeoutMs, [state] {
        if (!state->isDucked)
            return;
        debugLog(QStringLiteral("[VolumeDucker] safety timer elapsed — restoring audio"));
        startDetached(restoreState(state), QStringLiteral("volume restore"));
    });
    return [](std::shared_ptr<State> s, std::optional<double> target) -> QCoro::Task<> {
        if (target && s->engine)
            co_await s->engine->setVolume(*target);
    }(state, lowered);
}

QCoro::Task<> WatchPartyVolumeDucker::restore()
{
    m_safetyTimer.stop();
    return restoreState(m_state);
}

QCoro::Task<> WatchPartyVolumeDucker::restoreState(std::shared_ptr<State> state)
{
    const std::optional<double> volume = state->restoring ? state->restoring : volumeOf(state->engine);
    if (!state->isDucked && volume && std::isfinite(*volume) && *volume >= lowVolume)
        co_return;
    const double target = usableVolume(state->savedVolume);
    state->isDucked = false;
    state->savedVolume.reset();
    state->restoring = target;
    if (state->engine)
        co_await state->engine->setVolume(target);
    if (state->engine)
        co_await setMpvProperty(state->engine.data(), QStringLiteral("mute"), QStringLiteral("no"));
    if (state->settingsVolume)
        state->settingsVolume(target / 100.0);
}
