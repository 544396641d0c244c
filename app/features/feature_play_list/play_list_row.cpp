/*
 * Builds the play list layers from the data getter upwards and registers each one, so that every
 * layer shares the instance below it.
 */
#include "app/features/feature_play_list/play_list_row.h"

#include "app/core/services/seams_title.h"
#include "app/features/feature_play_list/data/play_list_data_getter.h"
#include "app/features/feature_play_list/domain/play_list_use_case.h"
#include "toolkit/service_registry.h"

namespace {
class PlayListSeasonsImpl : public PlayListSeasons
{
public:
    QCoro::Task<DataState<SessionModel>> getSeasons(PlayListParams params) override
    {
        // The use case is looked up on each call rather than stored, so it has to be registered in
        // locator() by the time seasons are requested.
        return locator().get<PlayListUseCase>().getSeasons(std::move(params));
    }
};
} // namespace

void registerPlayListRow(ServiceRegistry &registry)
{
    auto dataGetter = std::make_shared<PlayListDataGetter>();
    registry.put<PlayListDataGetter>(dataGetter);
    auto repository = std::make_shared<PlayListRepositoryImpl>(dataGetter);
    // Registered under the interface, so users of the registry do not depend on the
    // implementation.
    registry.put<PlayListRepo>(repository);
    registry.put<PlayListUseCase>(std::make_shared<PlayListUseCase>(repository));
    registry.put<PlayListSeasons>(std::make_shared<PlayListSeasonsImpl>());
}
