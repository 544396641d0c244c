/*
 * Builds the image source strings that QML shows and answers the engine's requests for them.
 * sourceFor() writes the width, address and crop into an id and parseId() reads them back, so the
 * two must change together. requestImageResponse() parses the id on the calling thread, then
 * queues the work to the application object's thread, where serve() awaits the encoded bytes and
 * finish() hands them over. The response decodes them under its mutex on first use.
 */
#include "app/core/media/app_image_provider.h"

#include "app/core/media/app_image_cache.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QCoreApplication>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QQuickTextureFactory>
#include <QRegularExpression>

#include <cmath>

namespace {
// One answer; finished() is emitted once, from the event loop's thread. The
// picture comes as its encoded bytes and is decoded (and cut) on the
// loader's thread when the engine first asks for it, so scrolling past new
// pictures costs the UI thread no decoding.
class AppImageResponse : public QQuickImageResponse
{
public:
    explicit AppImageResponse(const std::optional<AppImageProvider::Request> &request)
    {
        if (request) {
            m_decodeWidth = request->decodeWidth;
            m_crop = request->crop;
        }
    }

    void finish(const QByteArray &bytes)
    {
        {
            // The lock ends before finished() is emitted: the mutex is not recursive, so a
            // directly connected slot that asked for the texture would otherwise deadlock.
            QMutexLocker lock(&m_mutex);
            m_bytes = bytes;
        }
        Q_EMIT finished();
    }

    QQuickTextureFactory *textureFactory() const override
    {
        QMutexLocker lock(&m_mutex);
        decode();
        return m_image.isNull() ? nullptr : QQuickTextureFactory::textureFactoryForImage(m_image);
    }

    QString errorString() const override
    {
        // Whichever of errorString() and textureFactory() runs first pays for the decoding; the
        // other reuses its result.
        QMutexLocker lock(&m_mutex);
        decode();
        return m_image.isNull() ? QStringLiteral("image unavailable") : QString();
    }

private:
    // Once, under the lock.
    void decode() const
    {
        if (m_decoded)
            return;
        // Set before the attempt, so a failed decode is not repeated; the bytes are dropped below
        // and a second try would have nothing to read.
        m_decoded = true;
        // An aspect of 150 hundredths is passed as 1.5; 0.0 stands for no crop.
        m_image = decodeImageAtWidth(m_bytes, m_decodeWidth, m_crop ? m_crop->aspectHundredths / 100.0 : 0.0);
        m_bytes.clear();
        if (m_crop && !m_image.isNull())
            m_image = roundedCrop(m_image, m_crop->aspectHundredths / 100.0, m_crop->radiusThousandths / 1000.0);
    }

    mutable QMutex m_mutex;
    mutable QByteArray m_bytes;
    mutable QImage m_image;
    mutable bool m_decoded = false;
    std::optional<int> m_decodeWidth;
    std::optional<AppImageProvider::RoundedCrop> m_crop;
};

// The request is taken by value so that the coroutine owns it across the co_await, after the
// calling lambda is gone.
QCoro::Task<> serve(AppImageResponse *response, AppImageProvider::Request request)
{
    QByteArray bytes;
    // Without a cache the bytes stay empty and finish() is still reached, so the engine is not
    // left waiting.
    if (AppImageCache *cache = locator().find<AppImageCache>())
        bytes = co_await cache->encoded(request.url);
    // The engine keeps the response until finished() is emitted, even when
    // it cancelled the request.
    response->finish(bytes);
}
} // namespace

std::optional<AppImageProvider::RoundedCrop> AppImageProvider::cropFor(qreal width, qreal height, qreal radius)
{
    // The negated comparisons also reject NaN, which a plain `width <= 0` would let through.
    if (!(width > 0) || !(height > 0) || !(radius > 0) || !std::isfinite(width) || !std::isfinite(height))
        return std::nullopt;
    RoundedCrop crop;
    // 300 x 200 gives 150. The floor of 1 keeps very narrow shapes valid, since parseId() refuses
    // an aspect of 0.
    crop.aspectHundredths = qMax(1, int(std::lround(width / height * 100)));
    // At most a half-width radius (a circle); steps of 5 thousandths.
    const double fraction = std::min(0.5, double(radius) / double(width));
    // A radius of 12 on a width of 300 is 0.04, times 200 is 8, times 5 is 40 thousandths. The cap
    // of 0.5 gives 500, the largest radius parseId() accepts.
    crop.radiusThousandths = int(std::lround(fraction * 200)) * 5;
    if (crop.radiusThousandths <= 0)
        return std::nullopt;
    return crop;
}

QString AppImageProvider::sourceFor(const QString &url, std::optional<int> decodeWidth,
                                    std::optional<RoundedCrop> crop)
{
    if (url.trimmed().isEmpty())
        return QString();
    // This alphabet has no "/", which separates the parts of the id.
    const QByteArray encoded = url.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    QString source = QStringLiteral("image://%1/%2/%3")
                         .arg(QLatin1String(providerId))
                         .arg(decodeWidth && *decodeWidth > 0 ? *decodeWidth : 0)
                         .arg(QString::fromLatin1(encoded));
    // An aspect of 150 and a radius of 40 append "/c150r40".
    if (crop)
        source += QStringLiteral("/c%1r%2").arg(crop->aspectHundredths).arg(crop->radiusThousandths);
    return source;
}

std::optional<AppImageProvider::Request> AppImageProvider::parseId(const QString &id)
{
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    // Covers both a missing slash and an empty width before it.
    if (slash <= 0)
        return std::nullopt;
    bool ok = false;
    const int width = id.left(slash).toInt(&ok);
    if (!ok || width < 0)
        return std::nullopt;
    // Base64url has no slash: a second one starts the crop.
    const qsizetype cropSlash = id.indexOf(QLatin1Char('/'), slash + 1);
    std::optional<RoundedCrop> crop;
    if (cropSlash >= 0) {
        // The digit limits keep both numbers within int, so the toInt() calls below cannot
        // overflow.
        static const QRegularExpression cropForm(QStringLiteral("^c([1-9][0-9]{0,5})r([1-9][0-9]{0,2})$"));
        const QRegularExpressionMatch match = cropForm.match(id.mid(cropSlash + 1));
        if (!match.hasMatch() || match.captured(2).toInt() > 500)
            return std::nullopt;
        crop = RoundedCrop{match.captured(1).toInt(), match.captured(2).toInt()};
    }
    // In "280/abcd/c150r40" the slashes are at 3 and 8, so 4 characters are taken; -1 takes the
    // rest when there is no crop. Aborting on errors makes bad characters fail the id instead of
    // being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(id.mid(slash + 1, cropSlash < 0 ? -1 : cropSlash - slash - 1).toLatin1(),
                                                        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals
                                                            | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    Request request;
    request.url = QString::fromUtf8(*decoded);
    // A width of 0 leaves decodeWidth unset, the counterpart of what sourceFor() writes for no
    // width.
    if (width > 0)
        request.decodeWidth = width;
    request.crop = crop;
    return request;
}

// The size the engine asks for is ignored: the width comes from the id alone.
QQuickImageResponse *AppImageProvider::requestImageResponse(const QString &id, const QSize &)
{
    const std::optional<Request> request = parseId(id);
    auto *response = new AppImageResponse(request);
    // Queued even for a malformed id, so finished() has the same thread on both paths. The lambda
    // copies the request because the local one ends with this call.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [response, request] {
            if (!request) {
                response->finish(QByteArray());
                return;
            }
            startDetached(serve(response, *request), QStringLiteral("[AppImageProvider]"));
        },
        Qt::QueuedConnection);
    return response;
}
