#include "app/features/feature_zhanner/zhanner_row.h"

#include "app/features/feature_zhanner/genre_navigation.h"
#include "toolkit/service_registry.h"

#include <memory>

void registerLegacyGenresRow(ServiceRegistry &registry)
{
    registry.put<GenreNavigation>(std::make_shared<GenreNavArgsOpener>());
}
