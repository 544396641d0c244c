#pragma once

#include "platform/player_engine.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// A media engine that tests script by hand: they report the position,
// duration, playing, buffering and completion, set the track lists, and read
// back what the code under test asked for. Operations behave like a quiet
// engine (play makes it play, seek moves the position, rate and volume are
// taken) and are recorded in `calls()`; property writes are recorded in
// `writes()`, in the order issued.
//
// Faults on demand: a property that the engine refuses (`failProperty`), a
// pause or stop that never completes (`hangPause`, `hangStop`), an engine
// without its native player (`dropNativePlayer`).
class FakePlayerEngine : public PlayerEngine
{
    Q_OBJECT

public:
    struct Write
    {
        QString name;
        QString value;
        bool operator==(const Write &other) const = default;
    };

    explicit FakePlayerEngine(QObject *parent = nullptr);

    bool hasNativePlayer() const override { return m_native; }

    QCoro::Task<> open(QString url, bool play = true) override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> playOrPause() override;
    QCoro::Task<> seek(qint64 positionMs) override;
    QCoro::Task<> setRate(double rate) override;
    QCoro::Task<> setVolume(double volume) override;
    QCoro::Task<> selectVideoTrack(PlayerTrack track) override;
    QCoro::Task<> selectAudioTrack(PlayerTrack track) override;
    QCoro::Task<> selectSubtitleTrack(PlayerTrack track) override;
    QCoro::Task<PlayerTrack> addDataSubtitleTrack(QString text, QString title, QString language) override;
    QCoro::Task<> stop() override;
    QCoro::Task<> dispose() override;
    QCoro::Task<> writeProperty(QString name, QString value) override;
    QCoro::Task<QVariant> readProperty(QString name) override;

    // What the engine reports.
    void reportPositionMs(qint64 ms) { reportPosition(ms); }
    void reportDurationMs(qint64 ms) { reportDuration(ms); }
    void reportBufferEndMs(qint64 ms) { reportBufferEnd(ms); }
    void reportPlayingState(bool playing) { reportPlaying(playing); }
    void reportBufferingState(bool buffering) { reportBuffering(buffering); }
    // The media reached its end: completed turns true (playbackCompleted).
    void reportEnd() { reportCompleted(true); }
    void reportSubtitleLine(const QString &text) { reportSubtitleText(text); }
    void reportVideoHeightPx(int height) { reportVideoHeight(height); }
    // Media tracks of each kind; the pseudo tracks "auto" and "no" are put
    // in front, as the engine does.
    void reportTrackLists(const QList<PlayerTrack> &audio, const QList<PlayerTrack> &subtitle,
                          const QList<PlayerTrack> &video = {});
    void reportSelection(const PlayerSelectedTracks &selected) { reportSelectedTracks(selected); }

    // Faults.
    void failProperty(const QString &name, const QString &error) { m_failing.insert(name, error); }
    void hangPause(bool on = true) { m_hangPause = on; }
    void hangStop(bool on = true) { m_hangStop = on; }
    // Volumes set are taken but reported only when the hold ends (the real
    // engine reports a property after answering its write).
    void holdVolumeReports(bool on);
    void dropNativePlayer() { m_native = false; }
    // The answer of readProperty for `name` (text unless given otherwise).
    void setPropertyValue(const QString &name, const QVariant &value) { m_values.insert(name, value); }

    // What was asked: "open <url> play|paused", "play", "pause", "seek <ms>",
    // "rate <r>", "volume <v>", "vid <id>", "aid <id>", "sid <id>",
    // "sub-add <title>", "stop", "dispose".
    QStringList calls() const { return m_calls; }
    QList<Write> writes() const { return m_writes; }
    QString openedUrl() const { return m_url; }
    // Texts given to addDataSubtitleTrack, by the track id answered.
    QString dataSubtitleText(const QString &id) const { return m_dataSubtitles.value(id); }
    void clearRecords();

private:
    QCoro::Task<> never();

    bool m_native = true;
    bool m_hangPause = false;
    bool m_hangStop = false;
    bool m_holdVolume = false;
    std::optional<double> m_heldVolume;
    int m_nextSubtitleId = 100;
    QString m_url;
    QStringList m_calls;
    QList<Write> m_writes;
    QHash<QString, QString> m_failing;
    QHash<QString, QVariant> m_values;
    QHash<QString, QString> m_dataSubtitles;
};
