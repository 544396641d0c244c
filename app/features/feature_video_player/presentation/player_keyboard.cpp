/*
 * Turns key presses into player actions in two steps: a pure lookup from key and modifiers to an
 * intent, then a switch that carries the intent out. Playback, seek and rate commands go to the
 * page's engine as detached tasks, so a key press does not wait for them. Volume, subtitles and
 * speed go through the settings controller, and seeks and aspect changes also raise feedback on
 * the overlay. The page and its controllers are looked up again for each command, because they may
 * be gone by the next key press.
 */
#include "app/features/feature_video_player/presentation/player_keyboard.h"

#include "app/core/services/seams_watch_party.h"
#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"
#include "app/features/feature_video_player/presentation/player_display_controller.h"
#include "app/features/feature_video_player/presentation/player_overlay_controller.h"
#include "app/features/feature_video_player/presentation/player_party_rules.h"
#include "app/features/feature_video_player/presentation/player_platform_service.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <algorithm>
#include <iterator>

namespace {
// Gives nullptr both without a page and for a page that has no settings controller, so callers
// need a single check.
VideoSettingsController *settingsOf(const NewPageVideoPlayerController *player)
{
    return player ? player->satellites().settings.data() : nullptr;
}
} // namespace

// Two passes over the key: the first holds the bindings that accept Shift, the second those that
// must be pressed without it. Shift+Right gives the 30 s seek, while Shift+M gets past the first
// pass and ends as unbound.
std::optional<PlayerKeyIntent> playerIntentForKey(int key, int modifiers)
{
    using I = PlayerKeyIntent;
    // The keypad modifier is left out of this mask on purpose: plus, minus and the arrows arrive
    // with it when pressed on the keypad and still have to match.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool keypad = modifiers & Qt::KeypadModifier;
    switch (key) {
    case Qt::Key_Right:
        return shift ? I::_SeekForward30Intent : I::_SeekForwardIntent;
    case Qt::Key_Left:
        return shift ? I::_SeekBack30Intent : I::_SeekBackIntent;
    case Qt::Key_Plus:
        return I::_SpeedUpIntent;
    default:
        break;
    }
    // Must stay between the two switches. Placed earlier it would silence the 30 s seeks and the
    // plus key on layouts that type it with Shift.
    if (shift)
        return std::nullopt;
    switch (key) {
    case Qt::Key_Space:
        return I::_PlayPauseIntent;
    case Qt::Key_Up:
        return I::_VolumeUpIntent;
    case Qt::Key_Down:
        return I::_VolumeDownIntent;
    case Qt::Key_M:
        return I::_MuteIntent;
    case Qt::Key_F:
        return I::_FullscreenIntent;
    case Qt::Key_P:
        return I::_PipIntent;
    case Qt::Key_Escape:
        return I::_EscapeIntent;
    case Qt::Key_S:
        return I::_SubtitleToggleIntent;
    case Qt::Key_Minus:
        return I::_SpeedDownIntent;
    case Qt::Key_1:
        // The digit row only; the keypad's 1 is not bound.
        return keypad ? std::nullopt : std::optional(I::_SpeedResetIntent);
    case Qt::Key_A:
        return I::_AudioMenuIntent;
    case Qt::Key_R:
        return I::_AspectIntent;
    default:
        return std::nullopt;
    }
}

void PlayerKeyboard::setPlayer(NewPageVideoPlayerController *player)
{
    // Setting the same page again is not a change, so bindings on the property are not
    // re-evaluated.
    if (m_player == player)
        return;
    m_player = player;
    Q_EMIT playerChanged();
}

bool PlayerKeyboard::handleKey(int key, int modifiers)
{
    const std::optional<PlayerKeyIntent> intent = playerIntentForKey(key, modifiers);
    if (!intent)
        return false;
    run(*intent);
    // True means the key is bound, not that something happened: a bound key is still reported as
    // handled when its command found no page or controller to act on.
    return true;
}

void PlayerKeyboard::run(PlayerKeyIntent intent)
{
    using I = PlayerKeyIntent;
    // Without a page this is an empty set, so the cases below test the single controller they need
    // and not the page first.
    const PlayerSatellites controllers = m_player ? m_player->satellites() : PlayerSatellites{};
    switch (intent) {
    case I::_PlayPauseIntent: {
        if (!m_player || !m_player->hasPlayer())
            return;
        QPointer<PlayerEngine> engine = m_player->player();
        WatchPartyPlayback *party = locator().find<WatchPartyPlayback>();
        // Both conditions are needed: the content on this page must belong to the party, and the
        // viewer must be a guest in it. Otherwise the engine is toggled directly, as in playback
        // outside a party.
        if (party && party->isInWatchPartyPlayback(m_player->content().arguments) && isWatchPartyGuestSession()) {
            startDetached(togglePlayPauseInParty(engine), QStringLiteral("party play/pause"));
            return;
        }
        startDetached(engine->playing() ? engine->pause() : engine->play(), QStringLiteral("play/pause"));
        return;
    }
    case I::_SeekForwardIntent:
        return seekBy(10);
    case I::_SeekBackIntent:
        return seekBy(-10);
    case I::_SeekForward30Intent:
        return seekBy(30);
    case I::_SeekBack30Intent:
        return seekBy(-30);
    case I::_VolumeUpIntent:
        return changeVolume(0.05);
    case I::_VolumeDownIntent:
        return changeVolume(-0.05);
    case I::_MuteIntent:
        return toggleMute();
    case I::_FullscreenIntent:
        if (m_player)
            startDetached(m_player->_toggleDesktopFullscreen(), QStringLiteral("full screen"));
        return;
    case I::_PipIntent:
        // The service comes from the locator and not from the page, so this command works without
        // a page being set.
        if (PlayerPipService *pip = locator().find<PlayerPipService>())
            startDetached(pip->toggle(), QStringLiteral("picture-in-picture"));
        return;
    case I::_EscapeIntent: {
        PlayerPipService *pip = locator().find<PlayerPipService>();
        // Active picture-in-picture takes the key first, so one press leaves it and does not touch
        // full screen as well.
        if (pip && pip->isActive())
            startDetached(pip->exit(), QStringLiteral("picture-in-picture"));
        else if (m_player)
            startDetached(m_player->_toggleDesktopFullscreen(), QStringLiteral("full screen"));
        return;
    }
    case I::_SubtitleToggleIntent:
        if (VideoSettingsController *settings = controllers.settings)
            settings->setSubtitlesEnabled(!settings->subtitleEnabled);
        return;
    case I::_SpeedUpIntent:
        return stepSpeed(1);
    case I::_SpeedDownIntent:
        return stepSpeed(-1);
    case I::_SpeedResetIntent:
        return resetSpeed();
    case I::_AudioMenuIntent:
        return;
    case I::_AspectIntent:
        if (PlayerDisplayController *display = controllers.display) {
            // The mode has to advance before the label is read, or the panel would name the mode
            // just left.
            display->cycleAspectMode();
            if (PlayerOverlayController *overlay = controllers.overlay) {
                PlayerHudOptions hud;
                hud.label = aspectModeLabel(display->aspectMode);
                overlay->showHud(PlayerHudType::aspect, hud);
            }
        }
        return;
    }
}

void PlayerKeyboard::seekBy(qint64 seconds)
{
    if (!m_player || !m_player->hasPlayer())
        return;
    PlayerEngine *engine = m_player->player();
    // Seconds become milliseconds, and the start of the media is the lower bound: 10 s back from
    // 4000 ms gives -6000, which becomes 0.
    const qint64 target = std::max<qint64>(0, engine->position() + seconds * 1000);
    startDetached(engine->seek(target), QStringLiteral("seek"));
    // The indicator takes direction and size apart: -30 is shown as backward, 30.
    if (PlayerOverlayController *overlay = m_player->satellites().overlay)
        overlay->showSeekIndicator(seconds > 0, int(std::abs(seconds)));
}

// Moves along speedLadder by position, not by adding to the rate. From 1.0 (index 3) a step of 1
// gives 1.25.
void PlayerKeyboard::stepSpeed(int step)
{
    VideoSettingsController *settings = settingsOf(m_player);
    if (!settings)
        return;
    const auto begin = std::begin(speedLadder);
    const auto end = std::end(speedLadder);
    // Exact comparison of doubles works here because the ladder's multiples of 0.25 have exact
    // binary forms.
    auto at = std::find(begin, end, settings->playbackSpeed);
    // A speed that is not on the ladder counts as 1.0, so stepping up from 1.1 gives 1.25 and
    // stepping down gives 0.75.
    if (at == end)
        at = std::find(begin, end, 1.0);
    // At either end the index stays put: a step up from 3.0 (index 11) chooses 3.0 again.
    const int index = std::clamp(int(std::distance(begin, at)) + step, 0, int(std::size(speedLadder)) - 1);
    // The settings decide first. When they answer false, the engine keeps its rate and the two do
    // not drift apart.
    if (!settings->setPlaybackSpeed(speedLadder[index]))
        return;
    if (m_player && m_player->hasPlayer())
        startDetached(m_player->player()->setRate(settings->playbackSpeed), QStringLiteral("rate"));
}

void PlayerKeyboard::resetSpeed()
{
    // Unlike stepSpeed, a missing settings controller does not end the command: the engine is
    // still set back to 1.0. A false answer from the settings does end it.
    if (VideoSettingsController *settings = settingsOf(m_player)) {
        if (!settings->setPlaybackSpeed(1.0))
            return;
    }
    if (m_player && m_player->hasPlayer())
        startDetached(m_player->player()->setRate(1.0), QStringLiteral("rate"));
}

void PlayerKeyboard::changeVolume(double delta)
{
    // Steps from the stored volume and keeps the result within 0 to 1, so 0.98 plus 0.05 ends at
    // 1.0.
    if (VideoSettingsController *settings = settingsOf(m_player))
        settings->setVolume(std::clamp(settings->volume + delta, 0.0, 1.0));
}

void PlayerKeyboard::toggleMute()
{
    if (VideoSettingsController *settings = settingsOf(m_player))
        settings->setVolume(settings->volume > 0 ? 0.0 : 1.0);
}
