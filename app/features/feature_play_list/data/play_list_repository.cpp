/*
 * Fetches play lists from a v2 collection or from the script, and seasons from the script alone.
 * collectionSlugFor() makes the choice: a slug leads to getCollection(), no slug to the data
 * getter. Exceptions from requests and parsing are caught, logged and turned into DataFailed, so
 * callers handle one kind of result.
 */
#include "app/features/feature_play_list/data/play_list_repository.h"

#include "app/core/api/api_path.h"
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_service_support.h"
#include "app/core/config/api_mode.h"
#include "app/features/feature_play_list/data/play_list_data_getter.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"

#include <QRegularExpression>

namespace {
const QString kPlayListGeneralFailure = QStringLiteral("Something went wrong");

QVariantMap collectionPageQuery(int pageSize, int offset)
{
    QVariantMap query{{QStringLiteral("platform"), QStringLiteral("ios")}};
    // Zero or negative values are left out of the query. A first page of 20 sends limit=20 and no
    // offset.
    if (pageSize > 0)
        query.insert(QStringLiteral("limit"), pageSize);
    if (offset > 0)
        query.insert(QStringLiteral("offset"), offset);
    return query;
}

bool isUuid(const QString &text)
{
    // Anchored at both ends, so an id that merely contains a UUID does not match; upper-case hex
    // digits do.
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"),
        QRegularExpression::CaseInsensitiveOption);
    return uuid.match(text).hasMatch();
}
} // namespace

PlayListRepositoryImpl::PlayListRepositoryImpl(std::shared_ptr<PlayListDataGetter> dataGetter)
    : m_dataGetter(std::move(dataGetter))
{
}

std::optional<QString> PlayListRepositoryImpl::collectionSlugFor(const PlayListParams &params)
{
    const QString slug = params.collectionSlug.trimmed();
    // An explicit slug is returned even when v2 is off, which is why getPlayList() tests
    // useV2Api() again before using it.
    if (!slug.isEmpty())
        return slug;
    if (!useV2Api())
        return std::nullopt;
    const QString id = params.playlistId.toString().trimmed();
    // For example, " top-movies " becomes the slug "top-movies", while "home-feed-3" gives nullopt
    // and goes to the script.
    if (id.isEmpty() || id.contains(QStringLiteral("-feed-")) || isUuid(id))
        return std::nullopt;
    return id;
}

QCoro::Task<DataState<PlayListModel>> PlayListRepositoryImpl::getPlayList(PlayListParams params)
{
    const std::optional<QString> slug = collectionSlugFor(params);
    if (useV2Api() && slug)
        co_return co_await getCollection(*slug, params);
    try {
        const HttpResponse response = co_await m_dataGetter->fetchPlayList(params);
        // Checked before parsing, so the body of an error page never reaches fromJson().
        if (response.statusCode != 200)
            co_return DataFailed(QStringLiteral("error in getting data"));
        const PlayListModel model = PlayListModel::fromJson(coercePlaylistResponse(response.data));
        // The script reports its own result inside the body, so HTTP 200 alone is not success. A
        // missing code also counts as failure, with the script's message, or an empty text, as the
        // error.
        if (model.code == QStringLiteral("200"))
            co_return DataSuccess<PlayListModel>{model};
        co_return DataFailed(model.message.value_or(QString()));
    } catch (...) {
        // Only logs; control then falls through to the general failure below, so the exception's
        // details stay out of the result.
        debugLog(QStringLiteral("📋 [Playlist] ") + describeException(std::current_exception()));
    }
    co_return DataFailed(kPlayListGeneralFailure);
}

QCoro::Task<DataState<PlayListModel>> PlayListRepositoryImpl::getCollection(QString slug, PlayListParams params)
{
    // The amount is the end position of the wanted range, not its length: amount 40 with offset 18
    // asks for 22 titles.
    const int pageSize = params.amount - params.offset;
    try {
        // A slug that cannot be one path segment names no collection.
        const QString path = apiPath({QStringLiteral("collections"), slug});
        const QVariantMap query = collectionPageQuery(pageSize, params.offset);
        const HttpResponse response = co_await V2Services::apiClient().get(path, query);
        if (response.data.typeId() != QMetaType::QVariantMap)
            co_return DataFailed(QStringLiteral("Collection not found"));
        // When the offset has reached or passed the amount, pageSize is not positive and no limit
        // is sent. With amount 20 and offset 25 the answer is then capped at 20 titles.
        const int cap = pageSize > 0 ? pageSize : params.amount;
        co_return DataSuccess<PlayListModel>{
            PlayListModel::fromCollectionJson(response.data.toMap(), cap, params.videoType)};
    } catch (...) {
        debugLog(QStringLiteral("📋 [Playlist] collection %1: %2").arg(slug, describeException(std::current_exception())));
    }
    co_return DataFailed(kPlayListGeneralFailure);
}

QCoro::Task<DataState<SessionModel>> PlayListRepositoryImpl::getSeasons(PlayListParams params)
{
    try {
        // The same script request as for a play list; only the model that reads the answer
        // differs.
        const HttpResponse response = co_await m_dataGetter->fetchPlayList(params);
        if (response.statusCode != 200)
            co_return DataFailed(QStringLiteral("error in getting data"));
        const SessionModel model = SessionModel::fromJson(coercePlaylistResponse(response.data));
        if (model.code == QStringLiteral("200"))
            co_return DataSuccess<SessionModel>{model};
        co_return DataFailed(model.message.value_or(QString()));
    } catch (...) {
        debugLog(QStringLiteral("📋 [Playlist] seasons: ") + describeException(std::current_exception()));
    }
    co_return DataFailed(kPlayListGeneralFailure);
}
