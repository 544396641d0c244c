#pragma once

#include <memory>

// The news items' remote source. The page reads its rows from the local
// table "tbl_news_notif" and asks this source nothing.
class NewsApiProvider
{
};

class NewsRepository
{
public:
    virtual ~NewsRepository() = default;
};

class NewsRepostiryImpl : public NewsRepository
{
public:
    explicit NewsRepostiryImpl(std::shared_ptr<NewsApiProvider> provider) : m_provider(std::move(provider)) {}

private:
    std::shared_ptr<NewsApiProvider> m_provider;
};
