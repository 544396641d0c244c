#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QCoro/QCoroTask>

#include <optional>

class NewPageVideoPlayerController;
class PlayerEngine;

// One entry of the quality menu.
struct QualityOption
{
    QString label;
    std::optional<QString> url;
    std::optional<QString> heightLabel;

    bool operator==(const QualityOption &) const = default;
};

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

// The quality menu's options and the switch to a chosen quality. One
// instance lives in the service registry; its busy flag lets one change run
// at a time in the whole process.
class PlayerQualityService
{
public:
    static QString normalizeLabel(const QString &raw);
    static QList<QualityOption> qualityOptions(const NewPageVideoPlayerController &controller);
    static QList<QualityOption> legacyOptions(const NewPageVideoPlayerController &controller);

    // False at once while another change runs.
    QCoro::Task<bool> changeQuality(QString label, QPointer<NewPageVideoPlayerController> controller,
                                    QPointer<PlayerEngine> engine);
    bool isBusy() const { return m_busy; }

private:
    QCoro::Task<bool> _applyQuality(QString label, QPointer<NewPageVideoPlayerController> controller,
                                    QPointer<PlayerEngine> engine);
    QCoro::Task<bool> _applyHlsQuality(QString label, QString url, QPointer<NewPageVideoPlayerController> controller,
                                       QPointer<PlayerEngine> engine, qint64 positionMs, bool playing);
    QCoro::Task<bool> _selectEdition(HlsVariant variant, QPointer<PlayerEngine> engine, qint64 positionMs,
                                     bool playing);
    QCoro::Task<bool> _waitForHeight(QPointer<PlayerEngine> engine, std::optional<int> height);
    QCoro::Task<bool> _applyTrackQuality(QString label, QPointer<PlayerEngine> engine, qint64 positionMs,
                                         bool playing);

    bool m_busy = false;
};
