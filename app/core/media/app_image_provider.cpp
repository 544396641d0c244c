#include "app/core/media/app_image_provider.h"

#include "app/core/media/app_image_cache.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QCoreApplication>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QQuickTextureFactory>

namespace {
// One answer; finished() is emitted once, from the event loop's thread.
class AppImageResponse : public QQuickImageResponse
{
public:
    void finish(const QImage &image)
    {
        {
            QMutexLocker lock(&m_mutex);
            m_image = image;
        }
        Q_EMIT finished();
    }

    QQuickTextureFactory *textureFactory() const override
    {
        QMutexLocker lock(&m_mutex);
        return m_image.isNull() ? nullptr : QQuickTextureFactory::textureFactoryForImage(m_image);
    }

    QString errorString() const override
    {
        QMutexLocker lock(&m_mutex);
        return m_image.isNull() ? QStringLiteral("image unavailable") : QString();
    }

private:
    mutable QMutex m_mutex;
    QImage m_image;
};

QCoro::Task<> serve(AppImageResponse *response, AppImageProvider::Request request)
{
    QImage image;
    if (AppImageCache *cache = locator().find<AppImageCache>())
        image = co_await cache->image(request.url, request.decodeWidth);
    // The engine keeps the response until finished() is emitted, even when
    // it cancelled the request.
    response->finish(image);
}
} // namespace

QString AppImageProvider::sourceFor(const QString &url, std::optional<int> decodeWidth)
{
    if (url.trimmed().isEmpty())
        return QString();
    const QByteArray encoded = url.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QStringLiteral("image://%1/%2/%3")
        .arg(QLatin1String(providerId))
        .arg(decodeWidth && *decodeWidth > 0 ? *decodeWidth : 0)
        .arg(QString::fromLatin1(encoded));
}

std::optional<AppImageProvider::Request> AppImageProvider::parseId(const QString &id)
{
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    if (slash <= 0)
        return std::nullopt;
    bool ok = false;
    const int width = id.left(slash).toInt(&ok);
    if (!ok || width < 0)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(id.mid(slash + 1).toLatin1(),
                                                        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals
                                                            | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    Request request;
    request.url = QString::fromUtf8(*decoded);
    if (width > 0)
        request.decodeWidth = width;
    return request;
}

QQuickImageResponse *AppImageProvider::requestImageResponse(const QString &id, const QSize &)
{
    auto *response = new AppImageResponse;
    const std::optional<Request> request = parseId(id);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [response, request] {
            if (!request) {
                response->finish(QImage());
                return;
            }
            startDetached(serve(response, *request), QStringLiteral("[AppImageProvider]"));
        },
        Qt::QueuedConnection);
    return response;
}
