/*
 * Keeps the state last reported by the engine and signals changes to it. Implementations feed
 * values in through the report methods: each returns silently when the value equals the stored
 * one, and otherwise stores first and emits second, so a directly connected slot that reads the
 * getter sees the new value. Reporting an initial value, such as position 0 on a fresh object,
 * emits nothing.
 */
#include "platform/player_engine.h"

PlayerEngine::PlayerEngine(QObject *parent) : QObject(parent) {}

PlayerEngine::~PlayerEngine() = default;

void PlayerEngine::reportPosition(qint64 position)
{
    if (m_position == position)
        return;
    m_position = position;
    Q_EMIT positionChanged(position);
}

void PlayerEngine::reportDuration(qint64 duration)
{
    if (m_duration == duration)
        return;
    m_duration = duration;
    Q_EMIT durationChanged(duration);
}

void PlayerEngine::reportBufferEnd(qint64 bufferEnd)
{
    if (m_bufferEnd == bufferEnd)
        return;
    m_bufferEnd = bufferEnd;
    Q_EMIT bufferEndChanged(bufferEnd);
}

void PlayerEngine::reportPlaying(bool playing)
{
    if (m_playing == playing)
        return;
    m_playing = playing;
    Q_EMIT playingChanged(playing);
}

void PlayerEngine::reportBuffering(bool buffering)
{
    if (m_buffering == buffering)
        return;
    m_buffering = buffering;
    Q_EMIT bufferingChanged(buffering);
}

void PlayerEngine::reportCompleted(bool completed)
{
    if (m_completed == completed)
        return;
    m_completed = completed;
    Q_EMIT completedChanged(completed);
    // Follows completedChanged, and only on a turn from false to true: false must be reported in
    // between before a second end is signalled.
    if (completed)
        Q_EMIT playbackCompleted();
}

void PlayerEngine::reportRate(double rate)
{
    if (m_rate == rate)
        return;
    m_rate = rate;
    Q_EMIT rateChanged(rate);
}

void PlayerEngine::reportVolume(double volume)
{
    // The comparison is exact, so a step from 100.0 to 99.999 is signalled too.
    if (m_volume == volume)
        return;
    m_volume = volume;
    Q_EMIT volumeChanged(volume);
}

void PlayerEngine::reportVideoHeight(int height)
{
    if (m_videoHeight == height)
        return;
    m_videoHeight = height;
    Q_EMIT videoHeightChanged(height);
}

void PlayerEngine::reportSubtitleText(const QString &text)
{
    if (m_subtitleText == text)
        return;
    m_subtitleText = text;
    Q_EMIT subtitleTextChanged(text);
}

void PlayerEngine::reportTracks(const PlayerTracks &tracks)
{
    // Compares the lists track by track, order included: a changed title alone counts.
    if (m_tracks == tracks)
        return;
    m_tracks = tracks;
    Q_EMIT tracksChanged(tracks);
}

void PlayerEngine::reportSelectedTracks(const PlayerSelectedTracks &selected)
{
    if (m_selectedTracks == selected)
        return;
    m_selectedTracks = selected;
    Q_EMIT selectedTracksChanged(selected);
}
