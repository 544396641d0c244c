#pragma once

#include "app/features/feature_new_notification/data/news_repository.h"

#include <memory>

// The news operations over the repository; the page holds it and calls none.
class NewsUseCase
{
public:
    explicit NewsUseCase(std::shared_ptr<NewsRepository> repository) : m_repository(std::move(repository)) {}

private:
    std::shared_ptr<NewsRepository> m_repository;
};
