/*
 * Fills the service registry with the video player's services and with the small adapters through
 * which other parts of the app reach the player. Objects that depend on each other are built once
 * and shared, so the registry and the dependent object hold the same instance. Where a service is
 * checked with isRegistered first, an earlier registration stays in force; the other entries are
 * put on each call. Two services are registered lazily, as factories.
 */
#include "app/features/feature_video_player/player_row.h"

#include "app/core/services/seams_player.h"
#include "app/core/services/seams_startup.h"
#include "app/features/feature_video_player/data/repository/video_player_repository.h"
#include "app/features/feature_video_player/domain/player_quality_service.h"
#include "app/features/feature_video_player/domain/subtitle_spam_filter.h"
#include "app/features/feature_video_player/domain/video_ad_analytics_service.h"
#include "app/features/feature_video_player/presentation/player_engine_factory.h"
#include "app/features/feature_video_player/presentation/player_party_controls.h"
#include "app/features/feature_video_player/presentation/player_platform_service.h"
#include "app/features/feature_video_player/presentation/player_wake_lock_session.h"
#include "app/features/feature_video_player/presentation/video_player_route_controller.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

namespace {
// The title page starts playback through the launcher.
class LauncherTitlePlayback : public TitlePlayback
{
public:
    // The launcher's task is handed back as it is; awaiting it is left to the caller.
    QCoro::Task<> launch(Video video, std::optional<int> episoidIndex, std::optional<QList<EpisoidsData>> episoidList,
                         std::optional<QList<Eposiod>> sessions) override
    {
        return PlaybackLauncher::launch(std::move(video), episoidIndex, std::move(episoidList), std::move(sessions));
    }
};

// A view of the player page that the app's QML module holds.
template<typename Seam>
class PlayerQmlView : public Seam
{
public:
    // The file name is joined to the module's resource folder, so "CustomVideoAdView.qml" gives
    // "qrc:/Lunaveo/qml/CustomVideoAdView.qml".
    explicit PlayerQmlView(const char *file) : m_url(QStringLiteral("qrc:/Lunaveo/qml/") + QLatin1String(file)) {}
    QString viewType() const override { return m_url; }

private:
    QString m_url;
};

// The start-up's warm-up of the subtitle filter list.
class SubtitleFilterStartupSync : public SubtitleFilterSync
{
public:
    // Looks the filter registry up when it is called, not at construction, and does nothing if
    // there is none. The sync runs detached, so start-up does not wait for it.
    void start() override
    {
        if (SubtitleSpamFilterRegistry *filters = locator().find<SubtitleSpamFilterRegistry>())
            startDetached(filters->ensureSynced(), QStringLiteral("subtitle filter sync"));
    }
};
} // namespace

void registerPlayerReportingRow(ServiceRegistry &registry)
{
    // Both entries hang on this one check, because the registry service must hold the same filter
    // that others look up. When a filter is already there, SubtitleSpamFilterRegistry is not added
    // here either.
    if (!registry.isRegistered<SubtitleSpamFilter>()) {
        auto filter = std::make_shared<SubtitleSpamFilter>();
        registry.put<SubtitleSpamFilter>(filter);
        registry.put<SubtitleSpamFilterRegistry>(std::make_shared<SubtitleSpamFilterRegistry>(filter));
    }
    registry.put<SubtitleFilterSync>(std::make_shared<SubtitleFilterStartupSync>());
    // The playlist service is put only together with the quality service: a PlayerQualityService
    // registered beforehand leaves both out.
    if (!registry.isRegistered<PlayerQualityService>()) {
        registry.put<HlsVariantPlaylistService>(std::make_shared<HlsVariantPlaylistService>());
        registry.put<PlayerQualityService>(std::make_shared<PlayerQualityService>());
    }
    auto reporter = std::make_shared<VideoDataReporter>();
    auto repository = std::make_shared<VideoPlayerRepositoryImpl>(reporter);
    registry.put<VideoDataReporter>(reporter);
    registry.put<VideoPlayerRepositry>(repository);
    registry.put<VideoPlayerUseCase>(std::make_shared<VideoPlayerUseCase>(repository));
    if (!registry.isRegistered<PlayerEngineFactory>())
        registry.put<PlayerEngineFactory>(std::make_shared<MediaEngineFactory>());
    // The template argument is the seam's type, which is what callers look up; the concrete class
    // stays private to this file.
    registry.put<TitlePlayback>(std::make_shared<LauncherTitlePlayback>());
    registry.put<PlayerSettingsPanel>(std::make_shared<PlayerQmlView<PlayerSettingsPanel>>("PlayerSettingsSidePanel.qml"));
    registry.put<PlayerAdView>(std::make_shared<PlayerQmlView<PlayerAdView>>("CustomVideoAdView.qml"));
    registry.put<PlayerInlineView>(std::make_shared<PlayerQmlView<PlayerInlineView>>("FeatureNewVideoPlayer.qml"));
    registry.put<PartyPlayerControls>(std::make_shared<PlayerPartyControls>());
    if (!registry.isRegistered<VideoAdAnalyticsService>())
        registry.put<VideoAdAnalyticsService>(std::make_shared<VideoAdAnalyticsService>());
    if (!registry.isRegistered<PlayerPipService>())
        registry.putLazy<PlayerPipService>([] { return std::make_shared<PlayerPipService>(); });
    // The screen saver is asked on the first player page, not at start-up.
    if (!registry.isRegistered<PlayerWakeLockRegistry>())
        registry.putLazy<PlayerWakeLockRegistry>([] { return PlayerWakeLockRegistry::onSessionBus(); });
}
