#pragma once

#include "app/core/models/playback_manifest.h"

#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>

#include <optional>

// The direct links of a title or an episode, one per picture height.
struct QualityLinks
{
    std::optional<QString> quality_4320, quality_2160, quality_1440, quality_1080, quality_720, quality_480,
        quality_360, quality_240;

    // The links of any record that has the same fields (a title, an episode).
    template<typename Record>
    static QualityLinks of(const Record &r)
    {
        return {r.quality_4320, r.quality_2160, r.quality_1440, r.quality_1080,
                r.quality_720,  r.quality_480,  r.quality_360,  r.quality_240};
    }
};

// What the quality menu and a quality change read of the page that plays,
// and what a change sets there.
class PlayerQualityTarget : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The playback session's manifest: its qualities, stream and stream type.
    virtual std::optional<PlaybackManifest> qualityManifest() const = 0;
    // The links of the episode that plays (none without episodes), and of
    // the title (none before one is set).
    virtual std::optional<QualityLinks> episodeLinks() const = 0;
    virtual std::optional<QualityLinks> titleLinks() const = 0;
    // The stream that plays ("" for none) and the quality chosen for it.
    virtual QString streamUrl() const = 0;
    virtual QString qualityLabel() const = 0;

    virtual void setStreamUrl(const QString &url) = 0;
    // Takes the label and tells the views.
    virtual void setQualityLabel(const QString &label) = 0;
    // Opens the engine again on `url` (else the stream that plays) at
    // `seconds`, playing after when `playAfter`.
    virtual QCoro::Task<> reopenStream(bool playAfter, qint64 seconds, std::optional<QString> url) = 0;
};
