#pragma once

#include "toolkit/async.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QCoro/QCoroTask>

#include <list>
#include <optional>

// Bounds and place of the image cache. The defaults are the app's; tests
// make them small.
struct AppImageCacheSettings
{
    // Folder the cache folder ("lunaveo_posters_v1") is made in: the app's
    // cache folder by default.
    QString directory;
    int maxDiskObjects = 450;
    qint64 stalePeriodSeconds = 14 * 24 * 3600;
    int maxMemoryImages = 250;
    qint64 maxMemoryBytes = 72 * 1024 * 1024;
    // A download larger than this is dropped (it cannot be a poster).
    qint64 maxDownloadBytes = 32 * 1024 * 1024;
    qint64 transferTimeoutMs = 30000;

    static AppImageCacheSettings defaults();
};

// The one image cache of the run, behind every network picture of the app.
//
// Disk: each downloaded object is kept as a file named by the SHA-256 of its
// URL, written atomically, with an index of when it was fetched and when it
// was last used. An object older than the stale period is fetched again; past
// the object bound the least recently used one is removed.
// Memory: decoded images keyed by URL and decode width, bounded by count and
// by bytes, least recently used out first. Images are decoded at the width
// asked (never wider than the picture), never at full size unless asked.
//
// Only http and https URLs without user credentials are fetched; no cookies
// or stored authentication go with the request, and a redirect may not move
// to a less safe scheme. A blank URL never reaches the network. Callers
// asking for one URL at the same time share one download.
//
// Lives on the thread of the event loop; the QML image provider hands its
// requests over to that thread.
class AppImageCache : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *storeKey = "lunaveo_posters_v1";

    explicit AppImageCache(AppImageCacheSettings settings = AppImageCacheSettings::defaults(),
                           QObject *parent = nullptr);
    ~AppImageCache() override;

    // The picture at `url` decoded `decodeWidth` pixels wide (its own size
    // when nullopt or when the picture is narrower); a null image when the
    // URL is refused or the picture cannot be fetched or decoded.
    QCoro::Task<QImage> image(QString url, std::optional<int> decodeWidth);
    // The picture at `url` as stored (disk, else network), for a caller that
    // decodes it on a thread of its own; empty when the URL is refused or
    // the picture cannot be fetched.
    QCoro::Task<QByteArray> encoded(QString url);
    // Fetches the picture ahead of its view (onto the disk, where the view's
    // request finds it), not waited for; nothing for a URL that may not be
    // fetched.
    void preload(const QString &url);

    // Whether the URL may be fetched at all (http/https, a host, no
    // credentials, not blank).
    static bool isFetchable(const QString &url);
    // The file name an object of `url` is stored under.
    static QString objectName(const QString &url);

    QString folder() const { return m_folder; }
    int memoryCount() const { return int(m_memory.size()); }
    qint64 memoryBytes() const { return m_memoryBytes; }
    int diskCount() const { return int(m_index.size()); }
    bool isOnDisk(const QString &url) const { return m_index.contains(objectName(url)); }

private:
    struct DiskEntry
    {
        qint64 fetchedMs = 0;
        quint64 lastUse = 0;
    };
    struct MemoryEntry
    {
        QImage image;
        std::list<QString>::iterator position;
    };

    QCoro::Task<QByteArray> bytesFor(QString url);
    QCoro::Task<QByteArray> download(QString url);
    QByteArray readObject(const QString &name);
    void storeObject(const QString &name, const QByteArray &bytes);
    void touch(const QString &name);
    void loadIndex();
    void saveIndex() const;

    std::optional<QImage> fromMemory(const QString &key);
    void putInMemory(const QString &key, const QImage &image);

    AppImageCacheSettings m_settings;
    QString m_folder;
    QNetworkAccessManager m_network;
    QHash<QString, DiskEntry> m_index;
    // A use only reorders the index: it is written a moment later, once for
    // a burst of uses, instead of once per picture on the UI thread.
    QTimer m_indexSave;
    quint64 m_useCounter = 0;
    QHash<QString, SharedTask<QByteArray>> m_downloads;
    QHash<QString, MemoryEntry> m_memory;
    std::list<QString> m_memoryOrder; // most recent first
    qint64 m_memoryBytes = 0;
};

// Decodes `bytes` at `decodeWidth` (its own size when nullopt or when the
// picture is narrower), keeping the aspect ratio; a null image when the bytes
// are no picture. With a `cutAspect` (width / height) the width is that of
// the picture's cover-crop to that aspect: a picture wider than the cut is
// decoded wider by as much, so that its cut is `decodeWidth` wide.
QImage decodeImageAtWidth(const QByteArray &bytes, std::optional<int> decodeWidth, double cutAspect = 0);

// `image` cover-cropped to the aspect ratio `aspect` (width / height, centred
// as a cropping view centres it) with its corners rounded to `radiusFraction`
// of the cropped width, anti-aliased; transparent outside the corners.
QImage roundedCrop(const QImage &image, double aspect, double radiusFraction);
