/*
 * Maps each settings page to its title and QML view through one table indexed by the route's
 * integer value, and limits the height of the page area.
 */
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_route.h"

#include <algorithm>

namespace {
struct RoutePage
{
    const char *title;
    const char *view;
};
// In the order of PlayerSettingsRoute.
const RoutePage routePages[] = {
    {"تنظیمات", "PlayerSettingsHubView"},
    {"کیفیت", "PlayerSettingsQualityView"},
    {"سرعت پخش", "PlayerSettingsSpeedView"},
    {"زیرنویس", "PlayerSettingsSubtitleView"},
    {"تنظیمات زیرنویس", "PlayerSettingsSubtitleToolsView"},
    {"همگام‌سازی زیرنویس", "PlayerSettingsSubtitleSyncView"},
    {"ظاهر زیرنویس", "PlayerSettingsSubtitleStyleView"},
    {"Encoding زیرنویس", "PlayerSettingsSubtitleEncodingView"},
    {"صدا", "PlayerSettingsAudioView"},
    {"ابعاد تصویر", "PlayerSettingsAspectView"},
    {"تنظیمات تصویر", "PlayerSettingsVideoAdjustmentsView"},
    {"عملکرد", "PlayerSettingsPerformanceView"},
    {"گزارش مشکل", "PlayerSettingsReportView"},
};
// Catches a missing or surplus row, but not two rows in the wrong order.
static_assert(std::size(routePages) == playerSettingsRouteCount);
} // namespace

// The index is not checked here, so an integer from outside must pass playerSettingsRouteOf first.
QString playerSettingsRouteTitle(PlayerSettingsRoute route) { return QString::fromUtf8(routePages[int(route)].title); }

QString playerSettingsRouteView(PlayerSettingsRoute route)
{
    return QStringLiteral("qrc:/Lunaveo/qml/%1.qml").arg(QLatin1String(routePages[int(route)].view));
}

std::optional<PlayerSettingsRoute> playerSettingsRouteOf(int value)
{
    // With thirteen pages, 12 is the last value accepted; 13 and -1 give none.
    if (value < 0 || value >= playerSettingsRouteCount)
        return std::nullopt;
    return PlayerSettingsRoute(value);
}

// 600 leaves 544 for the page. Below 176 the minimum wins: 150 would leave 94, so 120 is returned.
double settingsPageAreaMaxHeight(double availableHeight) { return std::max(120.0, availableHeight - 56); }
