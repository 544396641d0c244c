/*
 * Builds the artist objects from the bottom up, each handed the one before, and registers all
 * three.
 */
#include "app/features/feature_artist/artist_row.h"

#include "app/features/feature_artist/data/artist_getter.h"
#include "app/features/feature_artist/data/artist_repository.h"
#include "app/features/feature_artist/domain/artist_page_use_cases.h"
#include "toolkit/service_registry.h"

#include <memory>

void registerArtistsRow(ServiceRegistry &registry)
{
    auto getter = std::make_shared<ArtistGetter>();
    registry.put<ArtistGetter>(getter);
    auto repository = std::make_shared<ArtistReositoryImpl>(getter);
    // Registered under the base type, so lookups ask for ArtistRepository, not for the
    // implementing class.
    registry.put<ArtistRepository>(repository);
    registry.put<ArtistPageUseCases>(std::make_shared<ArtistPageUseCases>(repository));
}
