/*
 * Turns replies and exceptions alike into a DataState for the home area. Layout and saved-list
 * calls check useV2Api() and go to a located v2 service or to the HomeDataGetter scripts; artist
 * suggestions and the configuration text use the getter alone. A failed v2 layout goes round the
 * same retry loop again, whereas a failed or empty v2 saved list falls through to the legacy
 * script. The retry counter is shared by the layout calls of one repository object, so retries
 * spent by one call are missing for the next.
 */
#include "app/features/feature_home/data/repository/home_category_repository.h"

#include "app/core/api/v2_layout_service.h"
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_lists_service.h"
#include "app/core/config/api_mode.h"
#include "app/core/utils/utils.h"
#include "app/core/utils/record_json.h"
#include "app/features/feature_home/data/home_data_getter.h"
#include "platform/debug_log.h"
#include "platform/http_exception.h"
#include "platform/json_value.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

HomeCategoryRepositoryImpl::HomeCategoryRepositoryImpl(std::shared_ptr<HomeDataGetter> dataGetter, int retryCount)
    : _dataGetter(std::move(dataGetter)), _retryCount(retryCount)
{
}

// Rethrowing recovers the type of the stored exception, so the pointer must hold one: rethrowing a
// null exception_ptr is undefined behaviour. HttpException is picked out first because its message
// is wanted as it stands.
QString HomeCategoryRepositoryImpl::errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpException &http) {
        return http.message();
    } catch (...) {
        return describeException(std::current_exception());
    }
}

QCoro::Task<DataState<HomeCatagory>> HomeCategoryRepositoryImpl::getHomeData(HomeRequestParams params)
{
    // The retry count is ours: an answer that comes after the registry let
    // this repository go must still find it.
    const std::shared_ptr<HomeCategoryRepositoryImpl> keepAlive = weak_from_this().lock();
    // The API mode is read again on each pass, so a retry follows the mode in force at that
    // moment. Starting from a counter of 0, three answers with status 500 take it to 1, then to 2,
    // and the third is returned as DataFailed. A later call then gets a single attempt.
    for (;;) {
        // Both catch blocks that fill this lead to the retry check at the end of the loop. The
        // other paths return or continue before it, so errorText() there is never handed a null
        // pointer.
        std::exception_ptr failure;
        if (useV2Api()) {
            try {
                HomeCatagory layout = co_await locator().get<V2LayoutService>().fetchHome();
                co_return DataSuccess<HomeCatagory>{std::move(layout)};
            } catch (...) {
                failure = std::current_exception();
            }
        } else {
            std::optional<HttpResponse> response;
            try {
                response = co_await _dataGetter->getHomeData(params);
            } catch (...) {
                // Every base was tried already: no retry, the page shows its
                // error state.
                const QString message = errorText(std::current_exception());
                logWarning(QStringLiteral("home.php failed: ") + message);
                co_return DataFailed(message);
            }
            if (response->statusCode == 200) {
                try {
                    const std::optional<QVariantMap> body = JsonValue::objectIn(response->data);
                    if (!body)
                        throw JsonTypeError(QStringLiteral("HomeCatagory: the answer is not an object"));
                    co_return DataSuccess<HomeCatagory>{HomeCatagory::fromJson(*body)};
                } catch (...) {
                    failure = std::current_exception();
                }
            } else if (response->statusCode == 503) {
                // A 503 leaves the retry counter untouched. The fixed text steps in only when the
                // answer carries no status message, so the page has something to show.
                const QString message = response->statusMessage.isEmpty() ? networkUnavailableMessage()
                                                                          : response->statusMessage;
                co_return DataFailed(message);
            } else {
                if (_retryCount < maxRetries) {
                    ++_retryCount;
                    continue;
                }
                co_return DataFailed(response->statusMessage);
            }
        }
        if (_retryCount < maxRetries) {
            ++_retryCount;
            continue;
        }
        co_return DataFailed(errorText(failure));
    }
}

QCoro::Task<DataState<QList<ArtistItemData>>> HomeCategoryRepositoryImpl::getArtistSuggestions(int page)
{
    try {
        const HttpResponse response = co_await _dataGetter->getArtistSuggestions(page);
        if (response.statusCode != 200)
            co_return DataFailed(response.statusMessage);
        const std::optional<QVariantMap> body = JsonValue::objectIn(response.data);
        if (!body)
            throw JsonTypeError(QStringLiteral("ArtistModels: the answer is not an object"));
        const ArtistModels models = ArtistModels::fromJson(*body);
        // A missing status also differs from "success" and gives DataFailed with an empty text. A
        // success without a result list counts as an answer with no artists, not as a failure.
        if (models.status != QStringLiteral("success"))
            co_return DataFailed(models.status.value_or(QString()));
        co_return DataSuccess<QList<ArtistItemData>>{models.result.value_or(QList<ArtistItemData>())};
    } catch (...) {
        // The cause goes to the log only. The caller gets the fixed connection message, for an
        // unreadable answer as well as for a failed request.
        logWarning(QStringLiteral("artist.php failed: ") + errorText(std::current_exception()));
    }
    co_return DataFailed(artistConnectionMessage());
}

QCoro::Task<DataState<QString>> HomeCategoryRepositoryImpl::fetchConfig()
{
    try {
        const HttpResponse response = co_await _dataGetter->fetchConfig();
        if (response.statusCode != 200)
            co_return DataFailed(response.statusMessage);
        // configText() has the first say; when it finds nothing, the plain response text is handed
        // on as the configuration.
        const QString text = HomeDataGetter::configText(response.data).value_or(response.text());
        co_return DataSuccess<QString>{text};
    } catch (...) {
        co_return DataFailed(errorText(std::current_exception()));
    }
}

namespace {
// The legacy list answer: a JSON list of title objects.
DataState<QList<SearchVideo>> savedListOf(const HttpResponse &response)
{
    if (response.statusCode != 200)
        return DataFailed(response.statusMessage);
    // Data that is already text is used as it stands; otherwise the raw body is read as UTF-8. The
    // checks below and the failure message both need the answer in text form.
    const QString text = response.data.typeId() == QMetaType::QString ? response.data.toString()
                                                                      : QString::fromUtf8(response.body);
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!isJson(text) || !document.isArray())
        return DataFailed(text);
    QList<SearchVideo> videos;
    for (const QJsonValue &entry : document.array()) {
        // One entry that is not an object rejects the whole list: an object followed by the number
        // 5 gives DataFailed, not a list of one title. An empty JSON list passes and is a success
        // without titles.
        if (!entry.isObject())
            return DataFailed(text);
        videos.append(SearchVideo::fromJson(entry.toObject().toVariantMap()));
    }
    return DataSuccess<QList<SearchVideo>>{videos};
}
} // namespace

QCoro::Task<DataState<QList<SearchVideo>>> HomeCategoryRepositoryImpl::getFavorites(QString userTag)
{
    return getSavedList(SavedList::favorites, std::move(userTag));
}

QCoro::Task<DataState<QList<SearchVideo>>> HomeCategoryRepositoryImpl::getBookmarks(QString userTag)
{
    return getSavedList(SavedList::bookmarks, std::move(userTag));
}

QCoro::Task<DataState<QList<SearchVideo>>> HomeCategoryRepositoryImpl::getSavedList(SavedList list, QString userTag)
{
    const bool favorites = list == SavedList::favorites;
    if (useV2Api()) {
        try {
            QList<SearchVideo> videos;
            if (favorites) {
                // Without a registered service the list stays empty, which leads on to the legacy
                // request just as an empty v2 answer does.
                if (V2FavoritesService *service = locator().find<V2FavoritesService>())
                    videos = co_await service->fetchFavorites();
            } else if (V2WatchlistService *service = locator().find<V2WatchlistService>()) {
                videos = co_await service->fetchWatchlist();
            }
            if (!videos.isEmpty())
                co_return DataSuccess<QList<SearchVideo>>{videos};
        } catch (...) {
            logWarning(QStringLiteral("the v2 saved list failed, asking the legacy script: ")
                       + errorText(std::current_exception()));
        }
    }
    // The tag matters only from here on, since a v2 list with entries has already returned without
    // it. Blanks count as no tag, but a usable tag is sent untrimmed.
    if (userTag.trimmed().isEmpty())
        co_return DataFailed(QStringLiteral("no user tag stored"));
    try {
        std::optional<HttpResponse> response;
        if (favorites) {
            HttpResponse answer = co_await _dataGetter->getFavorites(userTag);
            response = std::move(answer);
        } else {
            HttpResponse answer = co_await _dataGetter->getBookmarks(userTag);
            response = std::move(answer);
        }
        const DataState<QList<SearchVideo>> result = savedListOf(*response);
        co_return result;
    } catch (const HttpException &http) {
        // An HTTP failure may carry an empty message; the fallback names the list that failed, so
        // the result is not a blank text.
        const QString fallback = favorites ? QStringLiteral("favorite request failed") : QStringLiteral("bookmark request failed");
        co_return DataFailed(http.message().isEmpty() ? fallback : http.message());
    } catch (...) {
        co_return DataFailed(errorText(std::current_exception()));
    }
}
