#pragma once

#include "app/core/api/v2_playback_service.h"
#include "app/core/models/video.h"
#include "app/core/models/eposiod.h"
#include "app/core/models/playback_manifest.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// What one player page plays: the title and the route's arguments, the
// episodes and seasons, the episode that plays, the playback session's
// manifest and the stream.
struct PlaybackContent
{
    QVariantMap arguments;
    Video sourceVideo;
    std::optional<QString> customLink;
    std::optional<QString> additionTitle;
    std::optional<QString> localPath;
    QList<EpisoidsData> episodes;
    QList<Eposiod> seasons;
    int episodeIndex = 0;
    // The title, or the episode record of what plays.
    std::optional<Video> currentVideo;
    std::optional<PlaybackManifest> manifest;
    // What the manifest's session plays (its episode after a switch); the
    // route's own start keeps the stored target and leaves this absent.
    std::optional<PlaybackContentTarget> manifestTarget;
    QString currentQualityLabel = QStringLiteral("Auto");
    std::optional<QString> currentStreamUrl;

    // The content of the player route's arguments; a part that cannot be
    // read is logged and left empty. What plays starts as the title.
    static PlaybackContent fromArguments(QVariantMap arguments);

    bool hasNextEpisode() const { return !episodes.isEmpty() && episodeIndex < episodes.size() - 1; }
    bool hasPreviousEpisode() const { return !episodes.isEmpty() && episodeIndex > 0; }
    // The next episode's title, else "قسمت " and its number.
    QString nextEpisodeLabelText() const;
    // Any type but a film's ("video", "movie").
    bool isSeriesTitle() const;
    // The film's title: the series' title for an episode record, else the
    // title's own, else "" (from the party's arguments while a party runs).
    QString movieTitle() const;
    // What plays becomes the episode at `index` (nothing for an index out of
    // range).
    void setCurrentEpisodeVideo(int index);
    // The stream that plays, else the manifest's, else "".
    QString playingStreamUrl() const;
    // The title whose progress and watch history are kept.
    Video reportedTitle() const { return currentVideo.value_or(sourceVideo); }
};

// What the engine is busy with. While a stream opens, the source changes or
// an episode switch runs, neither the position nor a completed event counts
// as the end of the episode.
struct PlaybackFlags
{
    bool changingSource = false;
    bool switchingEpisode = false;
    bool openingMedia = false;
    // The page has closed: running work leaves its state alone.
    bool disposed = false;

    bool busy() const { return changingSource || switchingEpisode || openingMedia; }
};

// A URL for a log line: its query (where tokens travel) left out.
QString urlForLog(const std::optional<QString> &url);
// At most the first 50 characters, "null" for none.
QString shortenForLog(const std::optional<QString> &text);
