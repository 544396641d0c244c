#pragma once

#include "app/core/models/session_model.h"
#include "app/core/params/play_list_params.h"
#include "app/core/resources/data_state.h"
#include "app/features/feature_play_list/data/play_list_model.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class PlayListDataGetter;

class PlayListRepo
{
public:
    virtual ~PlayListRepo() = default;
    virtual QCoro::Task<DataState<PlayListModel>> getPlayList(PlayListParams params) = 0;
    virtual QCoro::Task<DataState<SessionModel>> getSeasons(PlayListParams params) = 0;
};

// A play list from the v2 collection when the v2 interface is on and the
// params name a collection, else from the play-list script; a series'
// seasons always from the script.
class PlayListRepositoryImpl : public PlayListRepo
{
public:
    explicit PlayListRepositoryImpl(std::shared_ptr<PlayListDataGetter> dataGetter);

    QCoro::Task<DataState<PlayListModel>> getPlayList(PlayListParams params) override;
    QCoro::Task<DataState<SessionModel>> getSeasons(PlayListParams params) override;

    // The collection slug trimmed; else, with the v2 interface on, the play
    // list id trimmed unless it is empty, holds "-feed-" or is a UUID.
    static std::optional<QString> collectionSlugFor(const PlayListParams &params);

private:
    QCoro::Task<DataState<PlayListModel>> getCollection(QString slug, PlayListParams params);

    std::shared_ptr<PlayListDataGetter> m_dataGetter;
};
