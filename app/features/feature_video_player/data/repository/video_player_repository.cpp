/*
 * Carries a playback report from the use case through the repository to the reporter, which picks
 * one of two routes at the time of the call. The v2 route reduces the samples to one position and
 * one duration, and answers with a made-up success in the HttpResponse form that both routes
 * share. The legacy route sends the whole sample list in a query string and hands back the
 * response it got. The two upper layers mainly pass the arguments on in a different order.
 */
#include "app/features/feature_video_player/data/repository/video_player_repository.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_playback_service.h"
#include "app/core/services/local_store.h"
#include "app/core/services/secure_api_service.h"
#include "app/core/services/stored_keys.h"
#include "app/core/utils/utils.h"
#include "platform/http_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

// Constructor and destructor are defined here because the header only forward-declares HttpClient,
// and the unique_ptr needs the complete type to delete it.
VideoDataReporter::VideoDataReporter() : m_client(std::make_unique<HttpClient>()) {}
VideoDataReporter::~VideoDataReporter() = default;

namespace {
// The answer of the v2 route. It is also returned when no progress call was made, so its status
// 200 does not prove that anything was sent.
HttpResponse madeUpSuccess()
{
    HttpResponse response;
    response.statusCode = 200;
    response.data = QVariantMap{{QStringLiteral("success"), true}};
    response.url = QUrl(QStringLiteral("/playback/progress"));
    return response;
}

// " 42 " gives 42. An absent value, empty text and "12.5" give 0, since only whole numbers parse.
qint64 wholeOr0(const QVariant &value)
{
    bool ok = false;
    const qint64 n = value.toString().trimmed().toLongLong(&ok);
    return ok ? n : 0;
}
} // namespace

// The tags go in without quotes or escaping, and an empty list gives "[]".
QString VideoDataReporter::tagListText(const QStringList &tagList)
{
    return QLatin1Char('[') + tagList.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString VideoDataReporter::viewStatusPath(const QStringList &tagList, const QString &tag,
                                          const QList<QVariantMap> &samples, const QString &userTag,
                                          const QString &buildNumber)
{
    QJsonArray list;
    for (const QVariantMap &sample : samples)
        list.append(QJsonObject::fromVariantMap(sample));
    const QString viewStatus = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    const QList<std::pair<QString, QString>> query = {
        {QStringLiteral("type"), QStringLiteral("video")}, {QStringLiteral("vide_tag"), tag},
        {QStringLiteral("user_tag"), userTag},            {QStringLiteral("view_status"), viewStatus},
        {QStringLiteral("vedio_tag"), tagListText(tagList)}, {QStringLiteral("version"), buildNumber}};
    // Key and value are encoded separately, so the & and = added here are the only bare ones and
    // the JSON cannot split the query. "[a, b]" becomes "%5Ba%2C%20b%5D".
    QByteArray encoded;
    for (const auto &[key, value] : query) {
        if (!encoded.isEmpty())
            encoded += '&';
        encoded += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return QStringLiteral("view.php?") + QString::fromLatin1(encoded);
}

QCoro::Task<HttpResponse> VideoDataReporter::sendViewStatus(QStringList tagList, QString tag,
                                                            QList<QVariantMap> samples,
                                                            std::optional<qint64> durationSeconds)
{
    if (useV2Api()) {
        const QString contentId = localStoreAsText(V2PlaybackService::contentIdKey);
        QString contentType = localStoreAsText(V2PlaybackService::contentTypeKey);
        if (contentType.isEmpty())
            contentType = QStringLiteral("movie");
        // Without a stored content id there is no target to report on, and the last() calls below
        // need a non-empty list.
        if (!contentId.isEmpty() && !samples.isEmpty()) {
            const qint64 position = wholeOr0(samples.last().value(QStringLiteral("vid_time")));
            qint64 duration = durationSeconds.value_or(wholeOr0(samples.last().value(QStringLiteral("vid_duration"))));
            // A duration given by the caller wins over the sample's, even when it is 0. At
            // position 42 without a usable duration the result is 43, which keeps the duration
            // above the position.
            if (duration < 1)
                duration = position + 1;
            auto playback = locator().getShared<V2PlaybackService>();
            const std::optional<QString> session = playback->storedSessionId();
            co_await playback->reportProgress(contentId, contentType, duration, position, session);
        }
        co_return madeUpSuccess();
    }
    auto &legacy = locator().get<SecureApiService>();
    co_await legacy.init();
    const QString userTag = localStoreAsText(StoredKeys::userTag);
    const QString path = viewStatusPath(tagList, tag, samples, userTag, appBuildNumber());
    const HttpResponse response =
        co_await requestWithDomainFailover(QStringLiteral("POST"), path, legacy.httpClient());
    co_return response;
}

// The second argument, left unnamed, is ignored: viewStatusPath writes the type "video" itself.
QCoro::Task<HttpResponse> VideoPlayerRepositoryImpl::sendViewStatus(QString tag, QString, QList<QVariantMap> samples,
                                                                    QStringList tagList,
                                                                    std::optional<qint64> durationSeconds)
{
    // The copy lives in the coroutine's frame and keeps the reporter alive across the await, even
    // if this repository is destroyed meanwhile.
    auto reporter = m_reporter;
    const HttpResponse response = co_await reporter->sendViewStatus(tagList, tag, samples, durationSeconds);
    co_return response;
}

QCoro::Task<HttpResponse> VideoPlayerUseCase::sendViewStatus(QString tag, QList<QVariantMap> samples,
                                                             QStringList tagList,
                                                             std::optional<qint64> durationSeconds)
{
    // Held for the same reason as the reporter in the repository: no member of this object is
    // touched after the await.
    auto repository = m_repository;
    const HttpResponse response = co_await repository->sendViewStatus(tag, QStringLiteral("video"), samples, tagList,
                                                                      durationSeconds);
    co_return response;
}
