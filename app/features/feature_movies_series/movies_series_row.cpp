/*
 * Builds the catalogue objects from the bottom up, each sharing ownership of the one it depends
 * on, and registers them.
 */
#include "app/features/feature_movies_series/movies_series_row.h"

#include "app/features/feature_movies_series/data/movies_serias_data_source.h"
#include "app/features/feature_movies_series/domain/serias_movies_use_cases.h"
#include "toolkit/service_registry.h"

void registerMoviesSeriesRow(ServiceRegistry &registry)
{
    auto dataSource = std::make_shared<MoviesSeriasDataSource>();
    registry.put<MoviesSeriasDataSource>(dataSource);
    auto repository = std::make_shared<SeriasMoviesRepositoryImpl>(dataSource);
    // Registered under the abstract type, so a lookup must ask for SeriasMoviesRepository.
    registry.put<SeriasMoviesRepository>(repository);
    registry.put<SeriasMoviesUseCases>(std::make_shared<SeriasMoviesUseCases>(repository));
}
