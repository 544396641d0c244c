#pragma once

#include "app/core/params/home_request_params.h"
#include "app/core/resources/data_state.h"
#include "app/core/models/artist_models.h"
#include "app/core/models/home_catagory.h"
#include "app/core/models/search_video.h"

#include <QList>
#include <QString>
#include <QCoro/QCoroTask>

#include <exception>
#include <memory>

class HomeDataGetter;

// The home data: the layout (v2 layout service or the legacy home script,
// chosen at every call), the legacy artist suggestions and the remote
// configuration text. Every operation answers DataSuccess or DataFailed and
// never throws.
class HomeCategoryRepository
{
public:
    virtual ~HomeCategoryRepository() = default;
    virtual QCoro::Task<DataState<HomeCatagory>> getHomeData(HomeRequestParams params) = 0;
    virtual QCoro::Task<DataState<QList<ArtistItemData>>> getArtistSuggestions(int page) = 0;
    virtual QCoro::Task<DataState<QString>> fetchConfig() = 0;
    // The user's favourites / watch list: the v2 list when it has entries,
    // else the legacy script.
    virtual QCoro::Task<DataState<QList<SearchVideo>>> getFavorites(QString userTag) = 0;
    virtual QCoro::Task<DataState<QList<SearchVideo>>> getBookmarks(QString userTag) = 0;
};

class HomeCategoryRepositoryImpl : public HomeCategoryRepository,
                                   public std::enable_shared_from_this<HomeCategoryRepositoryImpl>
{
public:
    explicit HomeCategoryRepositoryImpl(std::shared_ptr<HomeDataGetter> dataGetter, int retryCount = 0);

    // A layout answer other than 200 or 503, and a v2 or reading failure,
    // is asked again while fewer than two retries were spent in this run;
    // 503 is never asked again. A request that reached no base fails at once
    // with the error's text.
    QCoro::Task<DataState<HomeCatagory>> getHomeData(HomeRequestParams params) override;
    QCoro::Task<DataState<QList<ArtistItemData>>> getArtistSuggestions(int page) override;
    QCoro::Task<DataState<QString>> fetchConfig() override;
    // Without a user tag the legacy request is not sent (DataFailed). A 200
    // whose text is not a JSON list is DataFailed with the text.
    QCoro::Task<DataState<QList<SearchVideo>>> getFavorites(QString userTag) override;
    QCoro::Task<DataState<QList<SearchVideo>>> getBookmarks(QString userTag) override;

    // The retries spent so far; never reset, so at most two per run.
    int retryCount() const { return _retryCount; }

    static constexpr int maxRetries = 2;
    static QString networkUnavailableMessage() { return QStringLiteral("شبکه در دسترس نیست"); }
    static QString artistConnectionMessage() { return QStringLiteral("error in internet connection"); }

    // The text of a failure for a DataFailed: an HTTP failure's message, else
    // the exception's text.
    static QString errorText(std::exception_ptr error);

private:
    enum class SavedList { favorites, bookmarks };
    QCoro::Task<DataState<QList<SearchVideo>>> getSavedList(SavedList list, QString userTag);

    std::shared_ptr<HomeDataGetter> _dataGetter;
    int _retryCount = 0;
};
