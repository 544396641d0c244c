#pragma once

#include "app/features/feature_search/data/repository/search_repository.h"

#include <memory>

// The text search as the search page runs it.
class SearchUseCase
{
public:
    explicit SearchUseCase(std::shared_ptr<SearchRepository> repository) : _repository(std::move(repository)) {}
    virtual ~SearchUseCase() = default;

    // The repository's answer, unchanged.
    QCoro::Task<DataState<SearchModel>> call(SearchParamsQuery params) { return _repository->search(std::move(params)); }

private:
    std::shared_ptr<SearchRepository> _repository;
};
