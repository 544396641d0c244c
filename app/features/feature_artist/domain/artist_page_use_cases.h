/*
 * Fixes the page size for the artist calls and passes everything else to the repository, whose
 * task is returned as it is.
 */
#pragma once

#include "app/features/feature_artist/data/artist_repository.h"

#include <memory>

// The two artist operations, 20 a page.
class ArtistPageUseCases
{
public:
    // Shared by both calls. Changing it moves every page's boundaries, so pages of different sizes
    // must not be mixed in one list.
    static constexpr int pageSize = 20;

    explicit ArtistPageUseCases(std::shared_ptr<ArtistRepository> repository) : m_repository(std::move(repository)) {}

    QCoro::Task<DataState<QList<ArtistItemData>>> getArtists(int page, std::optional<QString> name)
    {
        return m_repository->getArtists(pageSize, page, std::move(name));
    }
    QCoro::Task<DataState<QList<SearchVideo>>> getArtistVideos(int page, QString artistName, QString artistTag)
    {
        return m_repository->getArtistVideos(pageSize, page, std::move(artistName), std::move(artistTag));
    }

private:
    std::shared_ptr<ArtistRepository> m_repository;
};
