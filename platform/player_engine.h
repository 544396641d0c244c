#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QCoro/QCoroTask>

#include <stdexcept>

// One track of the media engine: an audio, subtitle or video stream of the
// opened media, or one of the two pseudo tracks "auto" (the engine chooses)
// and "no" (none; for subtitles: nothing is shown). A track is known by the
// engine's id, as text.
struct PlayerTrack
{
    QString id;
    QString title;
    QString language;
    // Added from outside the media (a subtitle file or text).
    bool external = false;

    static PlayerTrack autoTrack() { return PlayerTrack{QStringLiteral("auto"), {}, {}, false}; }
    static PlayerTrack noTrack() { return PlayerTrack{QStringLiteral("no"), {}, {}, false}; }
    bool isAuto() const { return id == QLatin1String("auto"); }
    bool isNo() const { return id == QLatin1String("no"); }
    bool isPseudo() const { return isAuto() || isNo(); }

    bool operator==(const PlayerTrack &other) const = default;
};

// The tracks of the opened media. Each list starts with the pseudo tracks
// "auto" and "no", followed by the media's own tracks in the engine's order.
struct PlayerTracks
{
    QList<PlayerTrack> video;
    QList<PlayerTrack> audio;
    QList<PlayerTrack> subtitle;

    bool operator==(const PlayerTracks &other) const = default;
};

// The selected track of each kind; "no" when none is.
struct PlayerSelectedTracks
{
    PlayerTrack video = PlayerTrack::noTrack();
    PlayerTrack audio = PlayerTrack::noTrack();
    PlayerTrack subtitle = PlayerTrack::noTrack();

    bool operator==(const PlayerSelectedTracks &other) const = default;
};

Q_DECLARE_METATYPE(PlayerTrack)
Q_DECLARE_METATYPE(PlayerTracks)
Q_DECLARE_METATYPE(PlayerSelectedTracks)

// A refused engine operation; what() is the engine's own text.
class PlayerEngineError : public std::runtime_error
{
public:
    explicit PlayerEngineError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The media engine as the player's controllers see it: one instance per
// player page, reused for every source it opens. The state below is what the
// engine reported last; each change is one signal. Operations are tasks that
// finish when the engine has taken them; callers that only issue them may
// drop the task. An operation on an engine without its native player (before
// creation or after disposal) does nothing, except `open`, which refuses.
//
// Times are milliseconds.
class PlayerEngine : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 position READ position NOTIFY positionChanged)
    Q_PROPERTY(qint64 duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(qint64 bufferEnd READ bufferEnd NOTIFY bufferEndChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY bufferingChanged)
    Q_PROPERTY(bool completed READ completed NOTIFY completedChanged)
    Q_PROPERTY(double rate READ rate NOTIFY rateChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(int videoHeight READ videoHeight NOTIFY videoHeightChanged)
    Q_PROPERTY(QString subtitleText READ subtitleText NOTIFY subtitleTextChanged)

public:
    explicit PlayerEngine(QObject *parent = nullptr);
    ~PlayerEngine() override;

    // Whether the native player exists (created and not yet disposed).
    virtual bool hasNativePlayer() const = 0;

    qint64 position() const { return m_position; }
    qint64 duration() const { return m_duration; }
    // How far the buffer reaches, as a position.
    qint64 bufferEnd() const { return m_bufferEnd; }
    bool playing() const { return m_playing; }
    bool buffering() const { return m_buffering; }
    // The opened media has played to its end (it stays loaded).
    bool completed() const { return m_completed; }
    double rate() const { return m_rate; }
    // 0..100
    double volume() const { return m_volume; }
    // Height of the decoded picture; 0 without one.
    int videoHeight() const { return m_videoHeight; }
    // The subtitle line on screen now (the engine draws none itself).
    QString subtitleText() const { return m_subtitleText; }
    PlayerTracks tracks() const { return m_tracks; }
    PlayerSelectedTracks selectedTracks() const { return m_selectedTracks; }

    // Opens `url` in place of what is open, playing at once or paused.
    virtual QCoro::Task<> open(QString url, bool play = true) = 0;
    virtual QCoro::Task<> play() = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> playOrPause() = 0;
    virtual QCoro::Task<> seek(qint64 positionMs) = 0;
    virtual QCoro::Task<> setRate(double rate) = 0;
    // 0..100; values outside are held at the ends.
    virtual QCoro::Task<> setVolume(double volume) = 0;
    virtual QCoro::Task<> selectVideoTrack(PlayerTrack track) = 0;
    virtual QCoro::Task<> selectAudioTrack(PlayerTrack track) = 0;
    virtual QCoro::Task<> selectSubtitleTrack(PlayerTrack track) = 0;
    // Adds a subtitle track made of `text` (a subtitle file's content) to the
    // opened media, without selecting it, and answers the track with the id
    // the engine gave it.
    virtual QCoro::Task<PlayerTrack> addDataSubtitleTrack(QString text, QString title, QString language) = 0;
    // Closes the opened media; the engine stays usable.
    virtual QCoro::Task<> stop() = 0;
    // Ends the native player for good.
    virtual QCoro::Task<> dispose() = 0;

    // An engine property by name, in the engine's text form. Both throw
    // PlayerEngineError with the engine's text when it refuses; use
    // setMpvProperty / getMpvProperty (platform/mpv_properties.h), which
    // never throw.
    virtual QCoro::Task<> writeProperty(QString name, QString value) = 0;
    virtual QCoro::Task<QVariant> readProperty(QString name) = 0;

Q_SIGNALS:
    void positionChanged(qint64 position);
    void durationChanged(qint64 duration);
    void bufferEndChanged(qint64 bufferEnd);
    void playingChanged(bool playing);
    void bufferingChanged(bool buffering);
    void completedChanged(bool completed);
    // The opened media reached its end (completed turned true).
    void playbackCompleted();
    void rateChanged(double rate);
    void volumeChanged(double volume);
    void videoHeightChanged(int height);
    void subtitleTextChanged(const QString &text);
    void tracksChanged(const PlayerTracks &tracks);
    void selectedTracksChanged(const PlayerSelectedTracks &selected);
    // The opened media could not be played (the engine's text).
    void playbackError(const QString &message);

protected:
    // Implementations report what the engine says through these; each emits
    // its signal when the value changed.
    void reportPosition(qint64 position);
    void reportDuration(qint64 duration);
    void reportBufferEnd(qint64 bufferEnd);
    void reportPlaying(bool playing);
    void reportBuffering(bool buffering);
    // Turning true also emits playbackCompleted.
    void reportCompleted(bool completed);
    void reportRate(double rate);
    void reportVolume(double volume);
    void reportVideoHeight(int height);
    void reportSubtitleText(const QString &text);
    void reportTracks(const PlayerTracks &tracks);
    void reportSelectedTracks(const PlayerSelectedTracks &selected);

private:
    qint64 m_position = 0;
    qint64 m_duration = 0;
    qint64 m_bufferEnd = 0;
    bool m_playing = false;
    bool m_buffering = false;
    bool m_completed = false;
    double m_rate = 1.0;
    double m_volume = 100.0;
    int m_videoHeight = 0;
    QString m_subtitleText;
    PlayerTracks m_tracks;
    PlayerSelectedTracks m_selectedTracks;
};
