#pragma once

#include "app/core/models/artist_models.h"
#include "app/core/models/search_video.h"
#include "app/core/resources/data_state.h"

#include <QList>
#include <QString>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ArtistGetter;

// The artists and an artist's titles as data answers.
class ArtistRepository
{
public:
    virtual ~ArtistRepository() = default;
    virtual QCoro::Task<DataState<QList<ArtistItemData>>> getArtists(int limit, int page, std::optional<QString> name) = 0;
    virtual QCoro::Task<DataState<QList<SearchVideo>>> getArtistVideos(int limit, int page, QString artistName,
                                                                       QString artistTag) = 0;
};

// Status 200: the decoded list (empty when "result" is absent). Another
// status: the body's text as the failure. A request that fails, or a body of
// the wrong shape: "error in ineternt " and the error's text.
class ArtistReositoryImpl : public ArtistRepository
{
public:
    explicit ArtistReositoryImpl(std::shared_ptr<ArtistGetter> getter);

    QCoro::Task<DataState<QList<ArtistItemData>>> getArtists(int limit, int page, std::optional<QString> name) override;
    QCoro::Task<DataState<QList<SearchVideo>>> getArtistVideos(int limit, int page, QString artistName,
                                                               QString artistTag) override;

    static QString failureText(std::exception_ptr error);

private:
    std::shared_ptr<ArtistGetter> m_getter;
};
