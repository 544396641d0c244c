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

// The engine reports each new volume after the change was applied, and under
// load a while after answering the write, so its reports may trail the
// ducker's writes by several (duck, restore, duck, restore in a row). A
// report tells only that the writes up to the first one of that volume are
// through: until the last write is reported, or a volume none of them set
// shows that someone else changed it, the last volume set is the film's.
// A stale report of a lowered volume is then never taken for the film's, so
// neither a restore nor a duck reads it.
std::optional<double> WatchPartyVolumeDucker::volumeOf(const std::shared_ptr<State> &state)
{
    if (!state->engine)
        return std::nullopt;
    if (!state->unreported.isEmpty())
        return state->unreported.last().volume;
    return state->engine->volume();
}

void WatchPartyVolumeDucker::onReported(const std::shared_ptr<State> &state, double volume)
{
    for (qsizetype index = 0; index < state->unreported.size(); ++index) {
        if (qFuzzyCompare(state->unreported.at(index).volume, volume)) {
            state->unreported.remove(0, index + 1);
            return;
        }
    }
    state->unreported.clear();
}

QCoro::Task<> WatchPartyVolumeDucker::setVolume(std::shared_ptr<State> state, double volume)
{
    if (!state->engine)
        co_return;
    // Held at the ends as the engine holds it, so its report matches.
    const State::Write write{++state->writes, std::clamp(volume, 0.0, 100.0)};
    state->unreported.append(write);
    try {
        co_await state->engine->setVolume(write.volume);
    } catch (...) {
        // Refused: it sets nothing the engine would report.
        state->unreported.removeIf([&write](const State::Write &w) { return w.number == write.number; });
        throw;
    }
}

WatchPartyVolumeDucker::WatchPartyVolumeDucker(PlayerEngine *engine, SettingsVolume settingsVolume)
{
    m_state->engine = engine;
    m_state->settingsVolume = std::move(settingsVolume);
    if (engine) {
        const std::weak_ptr<State> weak = m_state;
        m_volumeWatch = QObject::connect(engine, &PlayerEngine::volumeChanged, engine, [weak](double volume) {
            if (const std::shared_ptr<State> state = weak.lock())
                onReported(state, volume);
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
