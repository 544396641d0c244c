/*
 * Forwards each catalogue call unchanged to a shared repository and returns the repository's own
 * task, so results and failures reach the caller as the repository shaped them.
 */
#pragma once

#include "app/features/feature_movies_series/data/serias_movies_repository.h"

#include <memory>

// The films and series pages' data, passed through from the repository.
class SeriasMoviesUseCases
{
public:
    explicit SeriasMoviesUseCases(std::shared_ptr<SeriasMoviesRepository> repository)
        : m_repository(std::move(repository))
    {
    }
    virtual ~SeriasMoviesUseCases() = default;

    virtual QCoro::Task<DataState<HomeCatagory>> getMovies(int page) { return m_repository->getMovies(page); }
    virtual QCoro::Task<DataState<HomeCatagory>> getSeries(int page) { return m_repository->getSeries(page); }
    virtual QCoro::Task<DataState<QList<TypeShow>>> getShowTypes(bool isSeries)
    {
        return m_repository->getShowTypes(isSeries);
    }

private:
    // Must not be null, as every getter dereferences it without a check.
    std::shared_ptr<SeriasMoviesRepository> m_repository;
};
