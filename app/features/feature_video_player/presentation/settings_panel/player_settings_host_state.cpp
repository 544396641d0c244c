/*
 * Keeps the settings panel's page stack and links its pages to the player's controllers. The
 * host's setPlayer() captures the arguments and starts the stack, and pages reach the controllers
 * through the host, getting null while it has no player. A page subscribes to the signals its
 * m_follows flags select and rebuilds on each of them. When the host's player changes, the page
 * first renews those subscriptions and then rebuilds.
 */
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_host_state.h"

#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"
#include "app/features/feature_video_player/presentation/player_display_controller.h"
#include "app/features/feature_video_player/presentation/player_picker_data.h"
#include "app/features/feature_video_player/presentation/player_subtitle_files.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "app/core/widgets/app_dialogs.h"
#include "toolkit/async.h"

namespace {
// The Persian texts mean "Choose subtitle" and "Subtitle"; the list holds the file extensions
// offered.
FileDialogKinds subtitleFileKinds()
{
    return {QStringLiteral("انتخاب زیرنویس"), QStringLiteral("زیرنویس"),
            {QStringLiteral("srt"), QStringLiteral("vtt"), QStringLiteral("ass"), QStringLiteral("ssa"),
             QStringLiteral("sub")}};
}
} // namespace

// The player is held by QPointer because it can be destroyed while the dialog is open; the pointer
// then reads null instead of dangling.
QCoro::Task<> pickExternalSubtitle(QPointer<PlayerEngine> player)
{
    const FileDialogKinds kinds = subtitleFileKinds();
    const std::optional<QString> picked = co_await pickImageFile(kinds);
    if (!picked || picked->isEmpty())
        co_return;
    const QString path = *picked;
    co_await loadExternalSubtitleFile(player, path, subtitleFileName(path), SubtitleEncoding::auto_, false);
}

PlayerSettingsHostState::PlayerSettingsHostState(QObject *parent) : QObject(parent) {}

void PlayerSettingsHostState::setPlayer(NewPageVideoPlayerController *player)
{
    if (m_player == player)
        return;
    m_player = player;
    // Refreshed before the signals below, so that their receivers already find the new player's
    // arguments.
    m_args = PlayerSettingsArgs::of(player);
    // Every opening makes a new host: the stack starts once, at the route
    // the core was opened on.
    if (_stack.isEmpty() && player) {
        _stack = {player->settingsRoute()};
        Q_EMIT stackChanged();
    }
    Q_EMIT playerChanged();
}

NewPageVideoPlayerController *PlayerSettingsHostState::player() const { return m_player; }

VideoSettingsController *PlayerSettingsHostState::settings() const
{
    return m_player ? m_player->satellites().settings.data() : nullptr;
}

PlayerDisplayController *PlayerSettingsHostState::display() const
{
    return m_player ? m_player->satellites().display.data() : nullptr;
}

PlayerOverlayController *PlayerSettingsHostState::overlay() const
{
    return m_player ? m_player->satellites().overlay.data() : nullptr;
}

void PlayerSettingsHostState::_push(PlayerSettingsRoute route)
{
    _stack.append(route);
    Q_EMIT stackChanged();
}

void PlayerSettingsHostState::_push(int route)
{
    // A number that matches no route is dropped and the stack stays as it is.
    if (const std::optional<PlayerSettingsRoute> known = playerSettingsRouteOf(route))
        _push(*known);
}

void PlayerSettingsHostState::_pop()
{
    // The last page is never removed: from three pages this leaves two, but from one it asks the
    // player to close the panel and leaves the stack alone.
    if (_stack.size() < 2) {
        _closeAll();
        return;
    }
    _stack.removeLast();
    Q_EMIT stackChanged();
}

void PlayerSettingsHostState::_closeAll()
{
    if (m_player)
        m_player->closeSettingsPanel();
}

void PlayerSettingsHostState::showSettingsHud(const QString &label, PlayerHudType type) const
{
    PlayerOverlayController *hud = overlay();
    if (!hud)
        return;
    PlayerHudOptions options;
    options.label = label;
    hud->showHud(type, options);
}

void PlayerSettingsHostState::pickExternalSubtitle() const
{
    // The leading :: is needed, since the member function of the same name would otherwise hide
    // the free one.
    startDetached(::pickExternalSubtitle(m_args.player), QStringLiteral("subtitle file pick"));
}

void PlayerSettingsHostState::reloadExternalSubtitle() const
{
    startDetached(::reloadExternalSubtitle(settings(), m_args.player), QStringLiteral("subtitle reload"));
}

PlayerSettingsPageState::PlayerSettingsPageState(int follows, QObject *parent) : QObject(parent), m_follows(follows) {}

void PlayerSettingsPageState::setHost(PlayerSettingsHostState *host)
{
    if (m_host == host)
        return;
    // Without this the former host's player changes would go on rebuilding this page.
    disconnect(m_hostPlayer);
    m_host = host;
    if (host) {
        m_hostPlayer = connect(host, &PlayerSettingsHostState::playerChanged, this, [this] {
            // Subscriptions move to the new player's controllers before the rows are read from
            // them.
            follow();
            rebuild();
        });
    }
    follow();
    Q_EMIT hostChanged();
    // This also runs when the host is null, so an override must cope with settings() and display()
    // returning null.
    rebuild();
}

VideoSettingsController *PlayerSettingsPageState::settings() const { return m_host ? m_host->settings() : nullptr; }

PlayerDisplayController *PlayerSettingsPageState::display() const { return m_host ? m_host->display() : nullptr; }

void PlayerSettingsPageState::follow()
{
    // The stored handles are used because the controllers they came from may already be gone, and
    // the accessors now return the new ones.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    if (!m_host)
        return;
    const auto again = [this] { rebuild(); };
    // m_follows is tested bit by bit: a page made with displayChanges alone gets no connection
    // here even when the settings exist.
    if (VideoSettingsController *s = settings(); s && (m_follows & settingsChanges))
        m_connections << connect(s, &VideoSettingsController::changed, this, again);
    if (PlayerDisplayController *d = display(); d && (m_follows & displayChanges))
        m_connections << connect(d, &PlayerDisplayController::displayChanged, this, again);
    if (NewPageVideoPlayerController *core = m_host->player(); core && (m_follows & playbackChanges))
        m_connections << connect(core, &NewPageVideoPlayerController::updated, this, again);
}
