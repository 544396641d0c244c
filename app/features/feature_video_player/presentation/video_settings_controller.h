#pragma once

#include "app/features/feature_video_player/domain/player_stream_cache_profile.h"
#include "platform/player_engine.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqml.h>

#include <optional>

class KeyValueStore;

enum class SubtitleEncoding { auto_, utf8, windows1256, arabic, persian };
enum class PlayerPerformanceMode { auto_, hardware, software, batterySaver, lowData, highQuality };

// The stored names of the values ("auto", "utf8", ...).
QString subtitleEncodingName(SubtitleEncoding encoding);
QString performanceModeName(PlayerPerformanceMode mode);
// A stored name as a mode; an unknown one is auto.
PlayerPerformanceMode performanceModeFromName(const QString &name);

// Rate held within 0.25..3.0 (premium) or 0.25..2.0, then snapped.
double clampPlaybackSpeed(bool premium, double rate);
// The nearest multiple of 0.25, to two decimals.
double snapPlaybackSpeed(double rate);
// 576 MiB within 96..512 MiB, 120 MiB within 24..128 MiB, 900 s within
// 120..1200 s.
PlayerStreamCacheProfile highQualityCacheProfile();

// A subtitle track for the engine made of a subtitle file's text: added to
// the engine (language "fa") and known by the id the engine gives it.
QCoro::Task<PlayerTrack> dataSubtitleTrack(PlayerEngine *engine, QString text, QString title);

// The viewer's playback and subtitle preferences while a title plays, kept
// in the key-value container "video_settings" and pushed into the engine.
// Every setter assigns, applies to the engine where it has an effect, saves
// the whole record and notifies.
class VideoSettingsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Put by the player page.")
    Q_PROPERTY(bool subtitleEnabled READ subtitleEnabledValue NOTIFY changed)
    Q_PROPERTY(double playbackSpeed READ playbackSpeedValue NOTIFY changed)
    Q_PROPERTY(double volume READ volumeValue NOTIFY changed)
    Q_PROPERTY(double subtitleVerticalPosition MEMBER subtitleVerticalPosition NOTIFY changed)
    Q_PROPERTY(double subtitleFontSize MEMBER subtitleFontSize NOTIFY changed)
    Q_PROPERTY(QColor subtitleColor MEMBER subtitleColor NOTIFY changed)
    Q_PROPERTY(bool subtitleBackgroundDark MEMBER subtitleBackgroundDark NOTIFY changed)
    Q_PROPERTY(bool subtitleShadow MEMBER subtitleShadow NOTIFY changed)
    Q_PROPERTY(bool subtitleOutline MEMBER subtitleOutline NOTIFY changed)
    Q_PROPERTY(bool subtitleForceRtl MEMBER subtitleForceRtl NOTIFY changed)
    Q_PROPERTY(int skipSeconds READ skipSeconds NOTIFY changed)
    Q_PROPERTY(double subtitleSyncOffset READ subtitleSyncOffsetValue NOTIFY changed)
    // An external subtitle file is recorded.
    Q_PROPERTY(bool hasExternalSubtitle READ hasExternalSubtitle NOTIFY changed)

public:
    // Opens the container and loads the record.
    explicit VideoSettingsController(QObject *parent = nullptr);

    bool subtitleEnabled = true;
    double subtitleFontSize = 18;
    QColor subtitleColor = QColor(255, 255, 255, 255);
    double subtitleVerticalPosition = 0.12;
    bool autoPlayNext = true;
    double skipDuration = 10;
    double playbackSpeed = 1.0;
    double subtitleSyncOffset = 0;
    bool subtitleBackgroundDark = true;
    QList<PlayerTrack> audioTracks;
    QList<PlayerTrack> subtitleTracks;
    std::optional<PlayerTrack> currentAudioTrack;
    std::optional<PlayerTrack> currentSubtitleTrack;
    double volume = 1.0;
    std::optional<QString> externalSubtitlePath;
    std::optional<QString> externalSubtitleName;
    bool subtitleOutline = true;
    bool subtitleShadow = true;
    bool subtitleForceRtl = false;
    SubtitleEncoding subtitleEncoding = SubtitleEncoding::auto_;
    PlayerPerformanceMode performanceMode = PlayerPerformanceMode::auto_;

    bool subtitleEnabledValue() const { return subtitleEnabled; }
    double playbackSpeedValue() const { return playbackSpeed; }
    double volumeValue() const { return volume; }
    int skipSeconds() const { return int(skipDuration); }
    double subtitleSyncOffsetValue() const { return subtitleSyncOffset; }
    bool hasExternalSubtitle() const { return externalSubtitlePath.has_value(); }
    PlayerEngine *player() const { return m_player; }

    void loadSettings();
    void saveSettings();
    void attachPlayer(PlayerEngine *player);
    void applySettingsToPlayer();
    void applySubtitleDelay();
    void applyPerformanceMode();
    void listenToTracks();

    // Answers false when the watch-party guard refused.
    Q_INVOKABLE bool setPlaybackSpeed(double rate);
    Q_INVOKABLE void setVolume(double value);
    Q_INVOKABLE void setSubtitlesEnabled(bool on);
    void setSubtitleEncoding(SubtitleEncoding encoding);
    void selectSubtitleTrack(const PlayerTrack &track);
    void selectAudioTrack(const PlayerTrack &track);
    void setExternalSubtitle(const QString &name, const QString &path);
    Q_INVOKABLE void removeExternalSubtitle();
    void setSubtitleFontSize(double size);
    void setSubtitleColor(const QColor &colour);
    Q_INVOKABLE void toggleSubtitleBackground(bool on);
    Q_INVOKABLE void setSubtitleOutline(bool on);
    Q_INVOKABLE void setSubtitleShadow(bool on);
    Q_INVOKABLE void setSubtitleForceRtl(bool on);
    Q_INVOKABLE void setSubtitleVerticalPosition(double value);
    Q_INVOKABLE void setSubtitleSyncOffset(double seconds);
    Q_INVOKABLE void adjustSubtitleSync(double delta);
    Q_INVOKABLE void resetSubtitleSync();
    Q_INVOKABLE void resetSubtitleStyle();
    void setPerformanceMode(PlayerPerformanceMode mode);
    void disableSubtitles() { setSubtitlesEnabled(false); }

Q_SIGNALS:
    void changed();

private:
    void notify() { Q_EMIT changed(); }
    KeyValueStore *m_storage = nullptr;
    QPointer<PlayerEngine> m_player;
};
