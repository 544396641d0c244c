/*
 * Serves pictures by URL from decoded images in memory, then from files on disk, then from the
 * network, and decodes and crops them. image() looks in memory first; both it and encoded() get
 * their bytes from bytesFor(), which chooses between a fresh file, a running download and a new
 * one. download() tries to store the file before it hands the bytes back. The cache may be
 * destroyed while a coroutine is suspended, so a QPointer is tested before members are touched
 * again.
 */
#include "app/core/media/app_image_cache.h"

#include "platform/clock.h"
#include "toolkit/service_registry.h"
#include "app/core/services/seams_server.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QCoro/QCoroSignal>

#include <algorithm>
#include <cmath>

namespace {
const QString kIndexFile = QStringLiteral("index.json");
constexpr int indexSaveDelayMs = 2000;

QString memoryKey(const QString &url, std::optional<int> width)
{
    // Key 0 means the picture's own size. It cannot clash with a real width, because image() drops
    // widths of 0 or less before it builds the key.
    return QString::number(width.value_or(0)) + QLatin1Char(' ') + url;
}
} // namespace

AppImageCacheSettings AppImageCacheSettings::defaults()
{
    AppImageCacheSettings settings;
    settings.directory = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return settings;
}

// m_folder is built from m_settings, so m_settings must stay declared before it.
AppImageCache::AppImageCache(AppImageCacheSettings settings, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_folder(QDir(m_settings.directory).filePath(QLatin1String(storeKey)))
{
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_network.setCookieJar(nullptr);
    m_indexSave.setSingleShot(true);
    m_indexSave.setInterval(indexSaveDelayMs);
    connect(&m_indexSave, &QTimer::timeout, this, &AppImageCache::saveIndex);
    QDir().mkpath(m_folder);
    loadIndex();
}

AppImageCache::~AppImageCache()
{
    // A running timer means that uses have been counted but not yet written.
    if (m_indexSave.isActive())
        saveIndex();
}

bool AppImageCache::isFetchable(const QString &url)
{
    if (url.trimmed().isEmpty())
        return false;
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty() || !parsed.userInfo().isEmpty())
        return false;
    // QUrl lower-cases the scheme while parsing, so "HTTPS" passes as well.
    const QString scheme = parsed.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString AppImageCache::objectName(const QString &url)
{
    // The digest is a valid file name whatever the URL contains. loadIndex() relies on its length
    // of 64 hex digits.
    return QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex());
}

void AppImageCache::preload(const QString &url)
{
    if (!isFetchable(url))
        return;
    // encoded() turns a failed fetch into empty bytes, so the failure does not surface in the
    // detached task.
    startDetached(encoded(url), QStringLiteral("image pre-load"));
}

QCoro::Task<QImage> AppImageCache::image(QString url, std::optional<int> decodeWidth)
{
    if (!isFetchable(url))
        co_return QImage();
    // Must come before the key is built, so that 0, negative and absent widths share one entry.
    if (decodeWidth && *decodeWidth <= 0)
        decodeWidth.reset();
    const QString key = memoryKey(url, decodeWidth);
    if (std::optional<QImage> cached = fromMemory(key))
        co_return *cached;
    QPointer<AppImageCache> self(this);
    QByteArray bytes;
    try {
        bytes = co_await bytesFor(url);
    } catch (...) {
        co_return QImage();
    }
    if (!self)
        co_return QImage();
    QImage decoded = decodeImageAtWidth(bytes, decodeWidth);
    if (!decoded.isNull())
        putInMemory(key, decoded);
    co_return decoded;
}

QCoro::Task<QByteArray> AppImageCache::encoded(QString url)
{
    if (!isFetchable(url))
        co_return QByteArray();
    try {
        co_return co_await bytesFor(url);
    } catch (...) {
        co_return QByteArray();
    }
}

QCoro::Task<QByteArray> AppImageCache::bytesFor(QString url)
{
    const QString name = objectName(url);
    const auto found = m_index.constFind(name);
    // An object exactly as old as the period is still fresh; with the default, that is
    // 1,209,600,000 ms. If the clock was set back, the age is negative and also counts as fresh.
    const bool stale = found == m_index.constEnd()
        || Clock::instance().nowMs() - found->fetchedMs > m_settings.stalePeriodSeconds * 1000;
    if (!stale) {
        QByteArray stored = readObject(name);
        // An indexed file that is gone or empty falls through to the network, even when it is not
        // stale.
        if (!stored.isEmpty()) {
            touch(name);
            co_return stored;
        }
    }
    // Noted now, because the download can change the index and invalidate the iterator.
    const bool hadCopy = found != m_index.constEnd();
    auto running = m_downloads.constFind(url);
    SharedTask<QByteArray> shared;
    if (running != m_downloads.constEnd()) {
        shared = *running;
    } else {
        shared = SharedTask<QByteArray>::start(download(url));
        // The map holds running downloads only. The entry must go once its download finishes, or a
        // later request for a stale object would be answered by the old task.
        if (!shared.isDone()) {
            m_downloads.insert(url, shared);
            QPointer<AppImageCache> self(this);
            shared.onFinished(this, [self, url] {
                if (self)
                    self->m_downloads.remove(url);
            });
        }
    }
    QPointer<AppImageCache> self(this);
    try {
        QByteArray fetched = co_await shared.wait();
        co_return fetched;
    } catch (...) {
        // A stale copy is better than none when the fresh fetch fails.
        if (self && hadCopy && self->m_index.contains(name)) {
            QByteArray stored = self->readObject(name);
            if (!stored.isEmpty())
                co_return stored;
        }
        throw;
    }
}

QCoro::Task<QByteArray> AppImageCache::download(QString url)
{
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(int(m_settings.transferTimeoutMs));
    QPointer<AppImageCache> self(this);
    if (ImageRequestHeaders *source = locator().find<ImageRequestHeaders>()) {
        const QList<QPair<QByteArray, QByteArray>> headers = co_await source->headersFor(url);
        // Waiting for the headers can suspend, so the cache must be known to be alive before
        // m_network is used.
        if (!self)
            throw std::runtime_error("image cache gone");
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
    }
    QNetworkReply *reply = m_network.get(request);
    const qint64 limit = m_settings.maxDownloadBytes;
    // The limit is captured by value, so the handler never touches the cache. An abort ends the
    // reply with an error, which leads to the throw below. A limit of 0 or less means no bound.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, limit](qint64 received, qint64) {
        if (limit > 0 && received > limit)
            reply->abort();
    });
    co_await qCoro(reply, &QNetworkReply::finished);
    // Deletion waits for the event loop, so the reply can still be read below.
    reply->deleteLater();
    // A reply without a status gives 0 and is treated as failed.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300)
        throw std::runtime_error("image download failed");
    QByteArray bytes = reply->readAll();
    // Empty bytes mean "no picture" to the callers, so an empty body counts as a failure and is
    // not stored.
    if (bytes.isEmpty())
        throw std::runtime_error("image download empty");
    if (self)
        self->storeObject(objectName(url), bytes);
    co_return bytes;
}

QByteArray AppImageCache::readObject(const QString &name)
{
    QFile file(QDir(m_folder).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void AppImageCache::storeObject(const QString &name, const QByteArray &bytes)
{
    // QSaveFile replaces the target only on commit, so a failed write leaves the former file and
    // its index entry as they were.
    QSaveFile file(QDir(m_folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return;
    DiskEntry &entry = m_index[name];
    entry.fetchedMs = Clock::instance().nowMs();
    entry.lastUse = ++m_useCounter;
    // The new object has the highest use number, so it is not the one removed. With a bound of
    // 450, the 451st object pushes out the one with the lowest number. A bound of 0 or less means
    // no limit.
    while (m_settings.maxDiskObjects > 0 && m_index.size() > m_settings.maxDiskObjects) {
        auto oldest = std::min_element(m_index.begin(), m_index.end(),
                                       [](const DiskEntry &a, const DiskEntry &b) { return a.lastUse < b.lastUse; });
        QFile::remove(QDir(m_folder).filePath(oldest.key()));
        m_index.erase(oldest);
    }
    // The write below includes the pending uses, so the delayed one is no longer needed.
    m_indexSave.stop();
    saveIndex();
}

void AppImageCache::touch(const QString &name)
{
    auto found = m_index.find(name);
    if (found == m_index.end())
        return;
    found->lastUse = ++m_useCounter;
    // A running timer is not restarted, or steady use could put off the write without end.
    if (!m_indexSave.isActive())
        m_indexSave.start();
}

void AppImageCache::loadIndex()
{
    QFile file(QDir(m_folder).filePath(kIndexFile));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // An unreadable index gives an empty array, and the cache starts without entries.
    const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).array();
    for (const QJsonValue &value : entries) {
        const QJsonObject object = value.toObject();
        const QString name = object.value(QStringLiteral("name")).toString();
        // Only names this cache writes (hex digests), and only files that exist.
        if (name.size() != 64 || !QFile::exists(QDir(m_folder).filePath(name)))
            continue;
        DiskEntry entry;
        entry.fetchedMs = qint64(object.value(QStringLiteral("fetched")).toDouble());
        entry.lastUse = quint64(object.value(QStringLiteral("used")).toDouble());
        // The counter resumes from the highest stored use, so uses in this run rank above those of
        // earlier ones.
        m_useCounter = std::max(m_useCounter, entry.lastUse);
        m_index.insert(name, entry);
    }
}

void AppImageCache::saveIndex() const
{
    QJsonArray entries;
    for (auto it = m_index.constBegin(); it != m_index.constEnd(); ++it) {
        QJsonObject object;
        object.insert(QStringLiteral("name"), it.key());
        object.insert(QStringLiteral("fetched"), double(it->fetchedMs));
        object.insert(QStringLiteral("used"), double(it->lastUse));
        entries.append(object);
    }
    QSaveFile file(QDir(m_folder).filePath(kIndexFile));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(entries).toJson(QJsonDocument::Compact));
    file.commit();
}

std::optional<QImage> AppImageCache::fromMemory(const QString &key)
{
    auto found = m_memory.find(key);
    if (found == m_memory.end())
        return std::nullopt;
    // splice() moves the node without invalidating iterators, so the stored position stays right.
    m_memoryOrder.splice(m_memoryOrder.begin(), m_memoryOrder, found->position);
    return found->image;
}

void AppImageCache::putInMemory(const QString &key, const QImage &image)
{
    const qint64 cost = image.sizeInBytes();
    // An image over the whole byte budget would push out everything else and still not fit. With
    // the default, that is a 5000 x 4000 picture at 4 bytes a pixel: 80,000,000 bytes against
    // 75,497,472.
    if (m_settings.maxMemoryImages <= 0 || cost > m_settings.maxMemoryBytes)
        return;
    auto found = m_memory.find(key);
    // Two callers waiting for one download can both decode and store the same key. The earlier
    // entry's bytes are taken off first to keep the total exact.
    if (found != m_memory.end()) {
        m_memoryBytes -= found->image.sizeInBytes();
        m_memoryOrder.erase(found->position);
        m_memory.erase(found);
    }
    m_memoryOrder.push_front(key);
    m_memory.insert(key, MemoryEntry{image, m_memoryOrder.begin()});
    m_memoryBytes += cost;
    // The new image is at the front and fits by itself, so the loop ends before reaching it.
    while (int(m_memory.size()) > m_settings.maxMemoryImages || m_memoryBytes > m_settings.maxMemoryBytes) {
        // Copied, because pop_back() destroys the string that is still needed for the lookup.
        const QString oldest = m_memoryOrder.back();
        m_memoryOrder.pop_back();
        auto entry = m_memory.find(oldest);
        m_memoryBytes -= entry->image.sizeInBytes();
        m_memory.erase(entry);
    }
}

QImage decodeImageAtWidth(const QByteArray &bytes, std::optional<int> decodeWidth, double cutAspect)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize own = reader.size();
    if (decodeWidth && cutAspect > 0 && own.isValid() && own.height() > 0) {
        const double ownAspect = double(own.width()) / own.height();
        // A square picture cut to aspect 0.5 at width 100 is decoded 200 x 200, so that its 100 x
        // 200 cut has the width asked.
        if (ownAspect > cutAspect)
            decodeWidth = int(std::ceil(*decodeWidth * ownAspect / cutAspect));
    }
    if (decodeWidth && own.isValid() && own.width() > *decodeWidth) {
        // At least one pixel high: 5000 x 2 at width 100 would round to 0.
        const int height = std::max(1, int(std::lround(double(own.height()) * *decodeWidth / own.width())));
        reader.setScaledSize(QSize(*decodeWidth, height));
    }
    QImage image = reader.read();
    // Catches pictures whose size the reader could not tell before decoding.
    if (!image.isNull() && decodeWidth && image.width() > *decodeWidth)
        image = image.scaledToWidth(*decodeWidth, Qt::SmoothTransformation);
    return image;
}

QImage roundedCrop(const QImage &image, double aspect, double radiusFraction)
{
    // Written as a negation so that NaN is refused too.
    if (image.isNull() || !(aspect > 0))
        return image;
    QRect cut = image.rect();
    // Only the side in excess is cut: 300 x 200 at aspect 0.5 keeps its height and becomes 100
    // wide, columns 100 to 199 once centred.
    if (double(image.width()) / image.height() > aspect)
        cut.setWidth(qBound(1, int(std::lround(image.height() * aspect)), image.width()));
    else
        cut.setHeight(qBound(1, int(std::lround(image.width() / aspect)), image.height()));
    cut.moveCenter(image.rect().center());
    cut = cut.intersected(image.rect());
    const QImage source = image.copy(cut);
    // The format needs an alpha channel for the corners, even if the source has none.
    QImage shaped(source.size(), QImage::Format_ARGB32_Premultiplied);
    shaped.fill(Qt::transparent);
    QPainter painter(&shaped);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The target has the size of the cut, so the brush lines up with it without an offset.
    painter.setBrush(QBrush(source));
    // Half the width is the largest radius: a cut 100 wide gets 10 for a fraction of 0.1, and 50
    // for 0.5 or more.
    const qreal radius = qBound(0.0, radiusFraction, 0.5) * source.width();
    painter.drawRoundedRect(QRectF(shaped.rect()), radius, radius);
    painter.end();
    return shaped;
}
