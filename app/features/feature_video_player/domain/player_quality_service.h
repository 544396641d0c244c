#pragma once

#include "app/features/feature_video_player/domain/hls_variant_playlist_service.h"
#include "app/features/feature_video_player/domain/player_quality_target.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QCoro/QCoroTask>

#include <optional>

class PlayerEngine;

// One entry of the quality menu.
struct QualityOption
{
    QString label;
    std::optional<QString> url;
    std::optional<QString> heightLabel;

    bool operator==(const QualityOption &) const = default;
};

// The quality menu's options and the switch to a chosen quality. One
// instance lives in the service registry; its busy flag lets one change run
// at a time in the whole process.
class PlayerQualityService
{
public:
    static QString normalizeLabel(const QString &raw);
    static QList<QualityOption> qualityOptions(const PlayerQualityTarget &target);
    static QList<QualityOption> legacyOptions(const PlayerQualityTarget &target);

    // False at once while another change runs.
    QCoro::Task<bool> changeQuality(QString label, QPointer<PlayerQualityTarget> target,
                                    QPointer<PlayerEngine> engine);
    bool isBusy() const { return m_busy; }

private:
    QCoro::Task<bool> _applyQuality(QString label, QPointer<PlayerQualityTarget> target,
                                    QPointer<PlayerEngine> engine);
    QCoro::Task<bool> _applyHlsQuality(QString label, QString url, QPointer<PlayerQualityTarget> target,
                                       QPointer<PlayerEngine> engine, qint64 positionMs, bool playing);
    QCoro::Task<bool> _selectEdition(HlsVariant variant, QPointer<PlayerEngine> engine, qint64 positionMs,
                                     bool playing);
    QCoro::Task<bool> _waitForHeight(QPointer<PlayerEngine> engine, std::optional<int> height);
    QCoro::Task<bool> _applyTrackQuality(QString label, QPointer<PlayerEngine> engine, qint64 positionMs,
                                         bool playing);

    bool m_busy = false;
};
