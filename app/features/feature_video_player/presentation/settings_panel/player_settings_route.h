#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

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
