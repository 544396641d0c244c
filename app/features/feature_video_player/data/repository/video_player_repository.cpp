#include "app/features/feature_video_player/data/repository/video_player_repository.h"

#include "app/features/feature_video_player/presentation/player_engine_factory.h"
#include "app/features/feature_video_player/presentation/player_platform_service.h"
#include "app/core/services/seams.h"
#include "app/features/feature_video_player/domain/subtitle_spam_filter.h"
#include "platform/http_client.h"

VideoDataReporter::VideoDataReporter() : m_client(std::make_unique<HttpClient>()) {}
VideoDataReporter::~VideoDataReporter() = default;

namespace {
// The start-up's warm-up of the subtitle filter list.
class SubtitleFilterStartupSync : public SubtitleFilterSync
{
public:
    void start() override
    {
        if (SubtitleSpamFilterRegistry *filters = locator().find<SubtitleSpamFilterRegistry>())
            startDetached(filters->ensureSynced(), QStringLiteral("subtitle filter sync"));
    }
};
} // namespace

void registerPlayerReportingRow(ServiceRegistry &registry)
{
    if (!registry.isRegistered<SubtitleSpamFilter>()) {
        auto filter = std::make_shared<SubtitleSpamFilter>();
        registry.put<SubtitleSpamFilter>(filter);
        registry.put<SubtitleSpamFilterRegistry>(std::make_shared<SubtitleSpamFilterRegistry>(filter));
    }
    registry.put<SubtitleFilterSync>(std::make_shared<SubtitleFilterStartupSync>());
    auto reporter = std::make_shared<VideoDataReporter>();
    auto repository = std::make_shared<VideoPlayerRepositoryImpl>(reporter);
    registry.put<VideoDataReporter>(reporter);
    registry.put<VideoPlayerRepositry>(repository);
    registry.put<VideoPlayerUseCase>(std::make_shared<VideoPlayerUseCase>(repository));
    if (!registry.isRegistered<PlayerEngineFactory>())
        registry.put<PlayerEngineFactory>(std::make_shared<MediaEngineFactory>());
    if (!registry.isRegistered<PlayerPipService>())
        registry.putLazy<PlayerPipService>([] { return std::make_shared<PlayerPipService>(); });
}
