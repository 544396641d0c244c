#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QCoro/QCoroTask>

#include <optional>

// A quality label as the menu shows it: "Auto" for auto (also "خودکار"),
// the first run of three or four digits with "p", "4K", "8K" and "2K" for
// those words, else the trimmed text.
QString normalizeQualityLabel(const QString &raw);
// The first run of three or four digits in a text as a number (a height in
// a label or a track's title).
std::optional<int> firstDigitRun(const QString &text);

// One #EXT-X-STREAM-INF entry of an HLS master playlist.
struct HlsVariant
{
    int index = 0;
    QUrl uri;
    qint64 bandwidth = 0;
    std::optional<int> height;
    bool hasExternalAudio = false;

    bool operator==(const HlsVariant &) const = default;
};

struct _CachedVariants
{
    QList<HlsVariant> variants;
    QDateTime fetchedAt;
};

// Reads the variants of an HLS master playlist. Playlists are fetched with
// a client of their own (no app headers or interceptors, 8 s limits,
// redirects followed, the final URL as the base); every answer, an empty one
// after a failure included, is kept for 600 s per URL. One instance lives in
// the service registry.
class HlsVariantPlaylistService
{
public:
    static std::optional<int> heightForLabel(const QString &label);
    static bool isAutoLabel(const QString &label);
    static bool sameQuality(const QString &a, const QString &b);

    QCoro::Task<QList<HlsVariant>> variantsFor(QString url);
    static QList<HlsVariant> parseMasterPlaylist(const QString &text, const QUrl &base);
    static std::optional<HlsVariant> pickVariant(const QList<HlsVariant> &variants, const QString &label,
                                                 const QStringList &menuLabels);

    static constexpr qint64 cacheMs = 600000;
    static constexpr int fetchTimeoutMs = 8000;

private:
    QHash<QString, _CachedVariants> m_cache;
};
