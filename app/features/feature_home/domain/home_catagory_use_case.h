/*
 * Passes each home data request straight to the repository and returns its task unchanged, adding
 * no error handling or state of its own, so the repository's rules on retries and failures hold
 * for callers here too.
 */
#pragma once

#include "app/features/feature_home/data/repository/home_category_repository.h"

#include <memory>

// The home page's data operations, one per repository call.
class HomeCatagoryUseCase
{
public:
    explicit HomeCatagoryUseCase(std::shared_ptr<HomeCategoryRepository> repository)
        : _repository(std::move(repository))
    {
    }

    QCoro::Task<DataState<HomeCatagory>> getHomeData(HomeRequestParams params)
    {
        return _repository->getHomeData(std::move(params));
    }
    QCoro::Task<DataState<QList<ArtistItemData>>> getArtistSuggestions(int page)
    {
        return _repository->getArtistSuggestions(page);
    }
    QCoro::Task<DataState<QString>> fetchConfig() { return _repository->fetchConfig(); }
    QCoro::Task<DataState<QList<SearchVideo>>> getFavorites(QString userTag)
    {
        return _repository->getFavorites(std::move(userTag));
    }
    QCoro::Task<DataState<QList<SearchVideo>>> getBookmarks(QString userTag)
    {
        return _repository->getBookmarks(std::move(userTag));
    }

private:
    // Used without a null check, so the constructor needs a real repository.
    std::shared_ptr<HomeCategoryRepository> _repository;
};
