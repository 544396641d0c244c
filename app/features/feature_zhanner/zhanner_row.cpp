#include "app/features/feature_zhanner/zhanner_row.h"

#include "app/features/feature_zhanner/data/zhanner_data_source.h"
#include "app/features/feature_zhanner/data/zhanner_repository.h"
#include "app/features/feature_zhanner/domain/zhanner_use_case.h"
#include "app/features/feature_zhanner/genre_navigation.h"
#include "toolkit/service_registry.h"

#include <memory>

void registerLegacyGenresRow(ServiceRegistry &registry)
{
    auto dataSource = std::make_shared<ZhannerDataSource>();
    registry.put<ZhannerDataSource>(dataSource);
    auto repository = std::make_shared<ZhannerRepositoryImpl>(dataSource);
    registry.put<ZhannerRepository>(repository);
    registry.put<ZhannerUseCase>(std::make_shared<ZhannerUseCase>(repository));
    registry.put<GenreNavigation>(std::make_shared<GenreNavArgsOpener>());
}
