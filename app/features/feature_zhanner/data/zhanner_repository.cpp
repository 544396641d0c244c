/*
 * Loads the genres and the titles of a genre from one of two servers and returns a DataState, so a
 * failed request reaches the caller as DataFailed and not as an exception. useV2Api is asked on
 * each call, and its branch returns on success and on failure, so a v2 error never falls through
 * to the legacy requests. The legacy path checks the status first, then the body; whatever throws
 * there is logged in detail and reported with one fixed connection message.
 */
#include "app/features/feature_zhanner/data/zhanner_repository.h"

#include "app/core/api/v2_browse_service.h"
#include "app/core/config/api_mode.h"
#include "app/core/models/grid_model.h"
#include "app/features/feature_zhanner/data/zhanner_data_source.h"
#include "platform/debug_log.h"
#include "platform/json_value.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QJsonDocument>

namespace {
QList<Zhanner> zhannersOfGenres(const QList<TypeShow> &genres)
{
    QList<Zhanner> out;
    for (const TypeShow &genre : genres)
        out << Zhanner{genre.typeShow, genre.typeShowTitle, genre.iconUrl};
    return out;
}

// Flattens the rows in order and keeps duplicates: rows holding [a, b], nothing and [b] give a, b,
// b. Missing data or rows give an empty list.
QList<HomeItemData> cardsOfRows(const HomeCatagory &answer)
{
    QList<HomeItemData> out;
    if (answer.data && answer.data->rows)
        for (const HomeCatagoryItemModel &row : *answer.data->rows)
            out.append(row.items.value_or(QList<HomeItemData>()));
    return out;
}

// The text body of an answer decoded.
QVariant zhannerBody(const HttpResponse &response)
{
    // Throws on invalid JSON, so it has to be called inside the caller's try block. An array
    // becomes a QVariantList, which the type check in getZhanners relies on.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error(error.errorString().toStdString());
    return document.toVariant();
}
} // namespace

ZhannerRepositoryImpl::ZhannerRepositoryImpl(std::shared_ptr<ZhannerDataSource> dataSource)
    : m_dataSource(std::move(dataSource))
{
}

QString ZhannerRepositoryImpl::statusFailure(int status)
{
    return QStringLiteral("sonthing went wrong ") + QString::number(status) + QLatin1Char('}');
}

QCoro::Task<DataState<QList<Zhanner>>> ZhannerRepositoryImpl::getZhanners()
{
    if (useV2Api()) {
        try {
            const QList<TypeShow> genres = co_await locator().get<V2BrowseService>().fetchGenres();
            co_return DataSuccess<QList<Zhanner>>{zhannersOfGenres(genres)};
        } catch (...) {
            co_return DataFailed(describeException(std::current_exception()));
        }
    }
    try {
        const HttpResponse response = co_await m_dataSource->fetchTags();
        // Returned without throwing, so the status message is kept and not replaced by the
        // connection one.
        if (response.statusCode != 200)
            co_return DataFailed(statusFailure(response.statusCode));
        const QVariant body = zhannerBody(response);
        // toList on a map gives an empty list, so without this check an object answer would pass
        // as a success with no genres.
        if (body.metaType().id() != QMetaType::QVariantList)
            throw std::runtime_error("tags.php: the answer is not a list");
        QList<Zhanner> genres;
        for (const QVariant &element : body.toList())
            genres << Zhanner::fromJson(element.toMap());
        co_return DataSuccess<QList<Zhanner>>{genres};
    } catch (...) {
        debugLog(QStringLiteral("tags.php: ") + describeException(std::current_exception()));
    }
    co_return DataFailed(connectionFailure());
}

QCoro::Task<DataState<QList<HomeItemData>>> ZhannerRepositoryImpl::getGenreVideos(QList<HomeItemData> loaded,
                                                                                 QString genreKey, int amount)
{
    if (useV2Api()) {
        try {
            // Only the genre key goes to the service; loaded and amount matter to the legacy
            // request alone.
            const HomeCatagory answer = co_await locator().get<V2BrowseService>().browseMovies(genreKey);
            co_return DataSuccess<QList<HomeItemData>>{cardsOfRows(answer)};
        } catch (...) {
            co_return DataFailed(describeException(std::current_exception()));
        }
    }
    try {
        const HttpResponse response = co_await m_dataSource->fetchGenreVideos(loaded, genreKey, amount);
        if (response.statusCode != 200)
            co_return DataFailed(statusFailure(response.statusCode));
        const std::optional<QVariantMap> body = JsonValue::objectIn(zhannerBody(response));
        if (!body)
            throw std::runtime_error("play_list.php: the answer is not an object");
        const GridModel grid = GridModel::fromJson(*body);
        // A grid without data counts as a genre with no titles, not as a failure.
        co_return DataSuccess<QList<HomeItemData>>{grid.data.value_or(QList<HomeItemData>())};
    } catch (...) {
        debugLog(QStringLiteral("play_list.php: ") + describeException(std::current_exception()));
    }
    co_return DataFailed(connectionFailure());
}
