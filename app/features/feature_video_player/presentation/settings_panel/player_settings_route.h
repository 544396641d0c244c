#pragma once

#include "platform/player_engine.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class NewPageVideoPlayerController;

// The pages of the player's settings panel, in their fixed order (in QML:
// PlayerSettingsRoutes.Route.subtitleSync, ...).
namespace PlayerSettingsRoutes {
Q_NAMESPACE
QML_ELEMENT
enum class Route { hub, quality, speed, subtitle, subtitleTools, subtitleSync, subtitleStyle, subtitleEncoding,
                   audio, aspectRatio, videoAdjustments, performance, report };
Q_ENUM_NS(Route)
} // namespace PlayerSettingsRoutes
using PlayerSettingsRoute = PlayerSettingsRoutes::Route;
inline constexpr int playerSettingsRouteCount = int(PlayerSettingsRoute::report) + 1;

// The header's title of a page.
QString playerSettingsRouteTitle(PlayerSettingsRoute route);
// The QML view of a page, as a resource URL.
QString playerSettingsRouteView(PlayerSettingsRoute route);
// An integer from QML as a route; none when out of range.
std::optional<PlayerSettingsRoute> playerSettingsRouteOf(int value);

// The greatest height of the page area under the panel's header for an
// available height: the header takes 56, the page keeps at least 120.
double settingsPageAreaMaxHeight(double availableHeight);

// What every page of the panel is handed: the page's engine and core, the
// qualities the playback offers and the playing title's tag.
struct PlayerSettingsArgs
{
    QPointer<PlayerEngine> player;
    QPointer<NewPageVideoPlayerController> playerController;
    QStringList qualities;
    QString contentTag;

    // The arguments of an open player page (empty without one).
    static PlayerSettingsArgs of(NewPageVideoPlayerController *core);
};
