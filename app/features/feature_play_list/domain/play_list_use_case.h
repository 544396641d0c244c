/*
 * Forwards play list and season requests to a shared PlayListRepo and returns its tasks unchanged,
 * failures included.
 */
#pragma once

#include "app/features/feature_play_list/data/play_list_repository.h"

#include <memory>

// The play list and a series' seasons, passed through from the repository.
class PlayListUseCase
{
public:
    // The repository must not be null, since both calls dereference it without a check.
    explicit PlayListUseCase(std::shared_ptr<PlayListRepo> repository) : m_repository(std::move(repository)) {}
    virtual ~PlayListUseCase() = default;

    virtual QCoro::Task<DataState<PlayListModel>> getPlayList(PlayListParams params)
    {
        return m_repository->getPlayList(std::move(params));
    }
    virtual QCoro::Task<DataState<SessionModel>> getSeasons(PlayListParams params)
    {
        return m_repository->getSeasons(std::move(params));
    }

private:
    std::shared_ptr<PlayListRepo> m_repository;
};
