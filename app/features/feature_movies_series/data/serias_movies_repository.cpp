/*
 * Turns catalogue requests into DataState values, choosing between the v2 service and the legacy
 * scripts on each call. On the legacy path an answer must have status 200 and then the expected
 * JSON shape; the shape helpers throw, and the method's own catch turns that into a failure. On
 * the v2 path browse() serves both films and series, while the chips have their own call.
 */
#include "app/features/feature_movies_series/data/serias_movies_repository.h"

#include "app/core/api/v2_browse_service.h"
#include "app/core/config/api_mode.h"
#include "app/features/feature_movies_series/data/movies_serias_data_source.h"
#include "platform/debug_log.h"
#include "platform/json_value.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <stdexcept>

namespace {
QVariantMap catalogueObject(const HttpResponse &response)
{
    // Throwing on a wrong shape sends a bad body down the same catch as a failed request, so
    // callers need no second error path.
    const std::optional<QVariantMap> body = JsonValue::objectIn(response.data);
    if (!body)
        throw std::runtime_error("the answer is not a JSON object");
    return *body;
}

QList<TypeShow> showTypesOf(const HttpResponse &response)
{
    if (response.data.typeId() != QMetaType::QVariantList)
        throw std::runtime_error("the answer is not a JSON list");
    QList<TypeShow> out;
    for (const QVariant &element : response.data.toList()) {
        // One element of the wrong kind fails the whole list, so no partial list is returned; an
        // empty list is a valid answer.
        if (element.typeId() != QMetaType::QVariantMap)
            throw std::runtime_error("a show type is not a JSON object");
        out.append(TypeShow::fromJson(element.toMap()));
    }
    return out;
}

// Every failure of a legacy series or show-type request, whether of the
// client or of the answer's shape.
QString catalogueFailure()
{
    // Call it only inside a catch block, since std::current_exception() is null elsewhere.
    return SeriasMoviesRepositoryImpl::connectionFailure + QLatin1Char(' ') + describeException(std::current_exception());
}
} // namespace

SeriasMoviesRepositoryImpl::SeriasMoviesRepositoryImpl(std::shared_ptr<MoviesSeriasDataSource> dataSource)
    : m_dataSource(std::move(dataSource))
{
}

QCoro::Task<DataState<HomeCatagory>> SeriasMoviesRepositoryImpl::browse(bool isSeries)
{
    const QString cardType = isSeries ? QStringLiteral("session") : QStringLiteral("video");
    const QString pageName = isSeries ? QStringLiteral("series") : QStringLiteral("movies");
    const QString path = isSeries ? QStringLiteral("/series/browse") : QStringLiteral("/movies/browse");
    const QString noGenre;
    try {
        // Both strings follow isSeries: true asks for "session" cards from "/series/browse", false
        // for "video" cards from "/movies/browse".
        const HomeCatagory answer =
            co_await locator().get<V2BrowseService>().fetchBrowseSections(noGenre, cardType, pageName, path);
        co_return DataSuccess<HomeCatagory>{answer};
    } catch (...) {
        co_return DataFailed(describeException(std::current_exception()));
    }
}

QCoro::Task<DataState<HomeCatagory>> SeriasMoviesRepositoryImpl::getMovies(int page)
{
    if (useV2Api())
        co_return co_await browse(false);
    try {
        const HttpResponse response = co_await m_dataSource->fetchMoviesPage(page);
        // Reached for any code because the data source accepts them all; a 500 therefore gives
        // statusFailure, not connectionFailure.
        if (response.statusCode != 200)
            co_return DataFailed(statusFailure);
        co_return DataSuccess<HomeCatagory>{HomeCatagory::fromJson(catalogueObject(response))};
    } catch (...) {
        // The cause goes to the log only; the caller gets the bare connectionFailure, whereas
        // getSeries() appends the description to it.
        debugLog(QStringLiteral("🎬 [Movies API] ") + describeException(std::current_exception()));
    }
    co_return DataFailed(connectionFailure);
}

QCoro::Task<DataState<HomeCatagory>> SeriasMoviesRepositoryImpl::getSeries(int page)
{
    if (useV2Api())
        co_return co_await browse(true);
    try {
        const HttpResponse response = co_await m_dataSource->fetchSeriesPage(page);
        if (response.statusCode != 200)
            co_return DataFailed(statusFailure);
        co_return DataSuccess<HomeCatagory>{HomeCatagory::fromJson(catalogueObject(response))};
    } catch (...) {
        co_return DataFailed(catalogueFailure());
    }
}

QCoro::Task<DataState<QList<TypeShow>>> SeriasMoviesRepositoryImpl::getShowTypes(bool isSeries)
{
    if (useV2Api()) {
        try {
            const QList<TypeShow> chips = co_await locator().get<V2BrowseService>().fetchGenresForType(isSeries);
            co_return DataSuccess<QList<TypeShow>>{chips};
        } catch (...) {
            // The chip is built here so that a failed genre request still yields a success holding
            // one entry.
            TypeShow all;
            all.typeShow = QStringLiteral("all");
            all.typeShowTitle = QStringLiteral("همه");
            co_return DataSuccess<QList<TypeShow>>{QList<TypeShow>{all}};
        }
    }
    try {
        const HttpResponse response = co_await m_dataSource->fetchShowTypes();
        if (response.statusCode != 200)
            co_return DataFailed(statusFailure);
        co_return DataSuccess<QList<TypeShow>>{showTypesOf(response)};
    } catch (...) {
        co_return DataFailed(catalogueFailure());
    }
}
