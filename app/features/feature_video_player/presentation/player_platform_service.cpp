/*
 * Sends window requests to the host and keeps the picture-in-picture state that follows from the
 * answers. The requests go through askHost, which turns a failure into an empty answer, so callers
 * carry on with their next step. PlayerPipService pairs attach with dispose through a generation
 * number, and its changes of the active state pass through setActive, which does the notifying.
 */
#include "app/features/feature_video_player/presentation/player_platform_service.h"

#include "app/channel_names.h"
#include "app/core/services/seams_messages.h"
#include "app/features/feature_video_player/presentation/player_party_rules.h"
#include "platform/clock.h"
#include "platform/named_channels.h"
#include "toolkit/service_registry.h"

namespace {
QCoro::Task<QVariant> askHost(QString method)
{
    try {
        co_return co_await ChannelRegistry::instance().invoke(HostChannels::window, method);
    } catch (...) {
        // An invalid QVariant stands for failure; enter() then reads it as "not on".
        co_return QVariant();
    }
}
} // namespace

QCoro::Task<> PlayerPlatformService::applyPlayerFrame() { co_await askHost(QStringLiteral("applyPlayerFrame")); }

QCoro::Task<> PlayerPlatformService::enterFullscreen()
{
    co_await askHost(QStringLiteral("applyPlayerFrame"));
    co_await askHost(QStringLiteral("enterFullscreen"));
}

QCoro::Task<> PlayerPlatformService::exitFullscreen()
{
    co_await askHost(QStringLiteral("exitFullscreen"));
    co_await Clock::instance().delay(100);
    co_await askHost(QStringLiteral("applyPlayerFrame"));
}

QCoro::Task<> togglePlayPauseInParty(QPointer<PlayerEngine> engine)
{
    // The party rule is checked before the engine is touched, so a blocked guest's request changes
    // nothing.
    if (isWatchPartyGuestSession() && !currentPartyAllowsGuestControls()) {
        if (UserMessages *messages = findSeam<UserMessages>())
            messages->showMessage(QStringLiteral("تماشای گروهی"),
                                  QStringLiteral("فقط میزبان می‌تواند پخش را متوقف یا ادامه دهد."));
        co_return;
    }
    if (engine)
        co_await engine->playOrPause();
}

QCoro::Task<> PlayerPlatformService::restoreDesktopWindow()
{
    // Picture-in-picture has to be left before the frame is locked, hence the awaited exit first.
    if (PlayerPipService *pip = locator().find<PlayerPipService>(); pip && pip->hostPip())
        co_await pip->exit();
    co_await askHost(QStringLiteral("lockDesktopFrame"));
}

int PlayerPipService::attach(PlayerEngine *engine)
{
    ++m_generation;
    m_engine = engine;
    m_wasPlaying = true;
    setActive(false);
    return m_generation;
}

QCoro::Task<bool> PlayerPipService::enter()
{
    m_wasPlaying = m_engine ? m_engine->playing() : true;
    // The service may be destroyed while the host answers, so members are touched again only after
    // this check.
    QPointer<PlayerPipService> self(this);
    const QVariant answer = co_await askHost(QStringLiteral("enterPip"));
    if (!self)
        co_return false;
    // Only a real bool counts: a string "true" would convert too, but is refused here.
    const bool on = answer.typeId() == QMetaType::Bool && answer.toBool();
    m_hostPip = on;
    setActive(on);
    co_return on;
}

QCoro::Task<> PlayerPipService::exit()
{
    if (m_hostPip) {
        // Cleared before the wait, so a second exit() meanwhile does not send "exitPip" again.
        m_hostPip = false;
        co_await askHost(QStringLiteral("exitPip"));
    }
    setActive(false);
    m_wasPlaying = true;
}

QCoro::Task<bool> PlayerPipService::toggle()
{
    if (m_isActive) {
        co_await exit();
        co_return true;
    }
    co_return co_await enter();
}

void PlayerPipService::dispose(int generation)
{
    // If page A attached as 1 and page B as 2, A's late dispose(1) stops here and B keeps its
    // engine.
    if (generation != m_generation)
        return;
    m_engine.clear();
    setActive(false);
}

void PlayerPipService::setActive(bool active)
{
    if (m_isActive == active)
        return;
    m_isActive = active;
    Q_EMIT isActiveChanged();
}
