/*
 * Builds the legacy genre chain and enters it in the service registry: data source, repository,
 * use case, then the two objects through which other screens list and open genres. The repository,
 * the use case and the home's adapter each hold the part before them by shared pointer, which sets
 * the order. ZhannerHomeGenres turns the use case's answer into an optional list.
 */
#include "app/features/feature_zhanner/zhanner_row.h"

#include "app/features/feature_zhanner/data/zhanner_data_source.h"
#include "app/features/feature_zhanner/data/zhanner_repository.h"
#include "app/features/feature_zhanner/domain/zhanner_use_case.h"
#include "app/features/feature_zhanner/genre_navigation.h"
#include "app/core/services/seams_genres.h"
#include "platform/debug_log.h"
#include "toolkit/service_registry.h"

#include <memory>

namespace {
// The classic home's genre strip reads the legacy genre list.
class ZhannerHomeGenres : public LegacyHomeGenres
{
public:
    explicit ZhannerHomeGenres(std::shared_ptr<ZhannerUseCase> useCase) : m_useCase(std::move(useCase)) {}
    QCoro::Task<std::optional<QList<Zhanner>>> loadLegacyGenres() override
    {
        // The coroutine's own copy keeps the use case alive across the wait, even if this object
        // goes away meanwhile.
        std::shared_ptr<ZhannerUseCase> useCase = m_useCase;
        const DataState<QList<Zhanner>> result = co_await useCase->getZhanners();
        if (const std::optional<QList<Zhanner>> genres = result.data())
            co_return *genres;
        // The caller sees only that there is no list; the reason is left in the log.
        logWarning(QStringLiteral("[Genres] the home's genre list failed: ") + result.error().value_or(QString()));
        co_return std::nullopt;
    }

private:
    std::shared_ptr<ZhannerUseCase> m_useCase;
};
} // namespace

void registerLegacyGenresRow(ServiceRegistry &registry)
{
    auto dataSource = std::make_shared<ZhannerDataSource>();
    registry.put<ZhannerDataSource>(dataSource);
    auto repository = std::make_shared<ZhannerRepositoryImpl>(dataSource);
    registry.put<ZhannerRepository>(repository);
    auto useCase = std::make_shared<ZhannerUseCase>(repository);
    registry.put<ZhannerUseCase>(useCase);
    // Entered under the interface types, which the lookups name; ZhannerController::open asks for
    // GenreNavigation this way.
    registry.put<LegacyHomeGenres>(std::make_shared<ZhannerHomeGenres>(useCase));
    registry.put<GenreNavigation>(std::make_shared<GenreNavArgsOpener>());
}
