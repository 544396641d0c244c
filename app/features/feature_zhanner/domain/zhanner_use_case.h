/*
 * Passes genre queries straight on to a repository, adding no logic of its own.
 */
#pragma once

#include "app/features/feature_zhanner/data/zhanner_repository.h"

#include <memory>

// The genre list and a genre's titles.
class ZhannerUseCase
{
public:
    // The repository must not be null, since both queries dereference it directly.
    explicit ZhannerUseCase(std::shared_ptr<ZhannerRepository> repository) : m_repository(std::move(repository)) {}

    QCoro::Task<DataState<QList<Zhanner>>> getZhanners() { return m_repository->getZhanners(); }
    QCoro::Task<DataState<QList<HomeItemData>>> getGenreVideos(QList<HomeItemData> loaded, QString genreKey, int amount)
    {
        // The by-value arguments are moved on, as nothing here uses them again.
        return m_repository->getGenreVideos(std::move(loaded), std::move(genreKey), amount);
    }

private:
    std::shared_ptr<ZhannerRepository> m_repository;
};
