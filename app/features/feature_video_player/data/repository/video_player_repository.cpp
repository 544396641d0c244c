#include "app/features/feature_video_player/data/repository/video_player_repository.h"

#include "app/features/feature_video_player/presentation/player_engine_factory.h"
#include "app/features/feature_video_player/presentation/player_platform_service.h"
#include "app/core/services/seams.h"
#include "app/features/feature_video_player/presentation/video_player_route_controller.h"
#include "platform/http_client.h"

namespace {
// The title page starts playback through the launcher.
class LauncherTitlePlayback : public TitlePlayback
{
public:
    QCoro::Task<> launch(Video video, std::optional<int> episoidIndex, std::optional<QList<EpisoidsData>> episoidList,
                         std::optional<QList<Eposiod>> sessions) override
    {
        return PlaybackLauncher::launch(std::move(video), episoidIndex, std::move(episoidList), std::move(sessions));
    }
};
} // namespace

VideoDataReporter::VideoDataReporter() : m_client(std::make_unique<HttpClient>()) {}
VideoDataReporter::~VideoDataReporter() = default;

void registerPlayerReportingRow(ServiceRegistry &registry)
{
    auto reporter = std::make_shared<VideoDataReporter>();
    auto repository = std::make_shared<VideoPlayerRepositoryImpl>(reporter);
    registry.put<VideoDataReporter>(reporter);
    registry.put<VideoPlayerRepositry>(repository);
    registry.put<VideoPlayerUseCase>(std::make_shared<VideoPlayerUseCase>(repository));
    if (!registry.isRegistered<PlayerEngineFactory>())
        registry.put<PlayerEngineFactory>(std::make_shared<MediaEngineFactory>());
    registry.put<TitlePlayback>(std::make_shared<LauncherTitlePlayback>());
    if (!registry.isRegistered<PlayerPipService>())
        registry.putLazy<PlayerPipService>([] { return std::make_shared<PlayerPipService>(); });
}
