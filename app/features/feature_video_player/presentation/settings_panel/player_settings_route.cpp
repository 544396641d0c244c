#include "app/features/feature_video_player/presentation/settings_panel/player_settings_route.h"

#include "app/features/feature_video_player/domain/player_quality_service.h"
#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"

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
static_assert(std::size(routePages) == playerSettingsRouteCount);
} // namespace

QString playerSettingsRouteTitle(PlayerSettingsRoute route) { return QString::fromUtf8(routePages[int(route)].title); }

QString playerSettingsRouteView(PlayerSettingsRoute route)
{
    return QStringLiteral("qrc:/Lunaveo/qml/%1.qml").arg(QLatin1String(routePages[int(route)].view));
}

std::optional<PlayerSettingsRoute> playerSettingsRouteOf(int value)
{
    if (value < 0 || value >= playerSettingsRouteCount)
        return std::nullopt;
    return PlayerSettingsRoute(value);
}

double settingsPageAreaMaxHeight(double availableHeight) { return std::max(120.0, availableHeight - 56); }

PlayerSettingsArgs PlayerSettingsArgs::of(NewPageVideoPlayerController *core)
{
    PlayerSettingsArgs args;
    if (!core)
        return args;
    args.playerController = core;
    args.player = core->hasPlayer() ? core->player() : nullptr;
    for (const QualityOption &option : PlayerQualityService::qualityOptions(core->stream()))
        args.qualities << option.label;
    const Video title = core->content().reportedTitle();
    const QString tag = title.tag.value_or(QString());
    args.contentTag = tag.isEmpty() ? title.common_tag.value_or(QString()) : tag;
    return args;
}
