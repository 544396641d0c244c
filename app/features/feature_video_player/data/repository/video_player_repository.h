#pragma once

#include "platform/http_response.h"
#include "toolkit/service_registry.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class HttpClient;

// The player's reporting chain: the data source, the repository (under its
// interface) and the use case the player page hands its controller.
//
// A report carries the position samples ({"vid_time", "timestamp"}, whole
// seconds and milliseconds as decimal text). In v2 mode it is the progress
// call for the stored content target with the newest sample's position and
// the media's duration (position + 1 while the duration is unknown); in
// legacy mode the "view.php" script with the whole sample list.
class VideoDataReporter
{
public:
    VideoDataReporter();
    virtual ~VideoDataReporter();
    HttpClient &client() { return *m_client; }

    virtual QCoro::Task<HttpResponse> sendViewStatus(QStringList tagList, QString tag, QList<QVariantMap> samples,
                                                     std::optional<qint64> durationSeconds = std::nullopt);

    // The legacy script's path with its six parameters, in their order.
    static QString viewStatusPath(const QStringList &tagList, const QString &tag, const QList<QVariantMap> &samples,
                                  const QString &userTag, const QString &buildNumber);
    // "[a, b]": the list as the legacy script reads it.
    static QString tagListText(const QStringList &tagList);

private:
    std::unique_ptr<HttpClient> m_client;
};

class VideoPlayerRepositry
{
public:
    virtual ~VideoPlayerRepositry() = default;
    virtual QCoro::Task<HttpResponse> sendViewStatus(QString tag, QString kind, QList<QVariantMap> samples,
                                                     QStringList tagList,
                                                     std::optional<qint64> durationSeconds = std::nullopt) = 0;
};

class VideoPlayerRepositoryImpl : public VideoPlayerRepositry
{
public:
    explicit VideoPlayerRepositoryImpl(std::shared_ptr<VideoDataReporter> reporter) : m_reporter(std::move(reporter)) {}
    VideoDataReporter &reporter() { return *m_reporter; }

    QCoro::Task<HttpResponse> sendViewStatus(QString tag, QString kind, QList<QVariantMap> samples,
                                             QStringList tagList,
                                             std::optional<qint64> durationSeconds = std::nullopt) override;

private:
    std::shared_ptr<VideoDataReporter> m_reporter;
};

class VideoPlayerUseCase
{
public:
    explicit VideoPlayerUseCase(std::shared_ptr<VideoPlayerRepositry> repository) : m_repository(std::move(repository)) {}
    VideoPlayerRepositry &repository() { return *m_repository; }

    QCoro::Task<HttpResponse> sendViewStatus(QString tag, QList<QVariantMap> samples, QStringList tagList,
                                             std::optional<qint64> durationSeconds = std::nullopt);

private:
    std::shared_ptr<VideoPlayerRepositry> m_repository;
};
