#pragma once

#include <QDateTime>

#include <optional>

// How far the media that plays has got since it opened: what tells a real
// end of the episode from a completed event the engine sends too early.
struct PlaybackMarks
{
    qint64 maxPositionSeenMs = 0;
    qint64 knownDurationMs = 0;
    bool playbackStarted = false;
    // The episode whose end was counted (one count per episode).
    std::optional<int> completedEpisodeMarker;
    QDateTime trackingSince = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);

    // New media: nothing seen, its duration unknown.
    void reset();
    // The same media opened again: its duration (`durationMs`) is known.
    void restart(qint64 durationMs);
    // A position the engine reported.
    void notePosition(qint64 positionMs);
    // A completed event is the end only after playback started, 10 s after
    // the media opened, for media of 15 s or more seen to 5 s at least, with
    // at most 8 s (or 3 %) left.
    bool isFinalCompletion(qint64 positionMs, qint64 durationMs) const;
};
