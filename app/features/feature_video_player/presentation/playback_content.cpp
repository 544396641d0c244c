/*
 * Reads the player route's argument map once into a PlaybackContent record and answers what is
 * later asked of it: labels, the film's title, the playing stream. A title, episode list or season
 * list that throws while being parsed costs only its own part, so the rest of the record is still
 * filled. The argument map itself stays in the record, because movieTitle parses the title from it
 * afresh on each call. Two helpers at the end shorten texts and strip URLs before they reach a log
 * line.
 */
#include "app/features/feature_video_player/presentation/playback_content.h"

#include "app/features/feature_video_player/presentation/player_party_rules.h"
#include "app/features/feature_video_player/presentation/player_route_arguments.h"
#include "platform/debug_log.h"

#include <QUrl>

PlaybackContent PlaybackContent::fromArguments(QVariantMap args)
{
    PlaybackContent content;
    content.arguments = std::move(args);
    // args has just been moved from, so the reads below go through this reference to the map that
    // content now owns.
    const QVariantMap &arguments = content.arguments;
    try {
        content.sourceVideo = videoArgument(arguments.value(PlayerArgs::data)).value_or(Video{});
    } catch (const std::exception &error) {
        debugLog(QStringLiteral("🎬 [Playback] unreadable title argument: %1").arg(QString::fromUtf8(error.what())));
    }
    const QVariant link = arguments.value(PlayerArgs::customLink);
    if (link.isValid() && !link.isNull())
        content.customLink = link.toString();
    const QVariant addition = arguments.value(PlayerArgs::additionTitle);
    if (addition.isValid() && !addition.isNull())
        content.additionTitle = addition.toString();
    // Unless the flag passes isExactlyTrue, localPath stays absent, whatever path the route
    // carried.
    if (isExactlyTrue(arguments.value(PlayerArgs::isLocal)))
        content.localPath = arguments.value(PlayerArgs::path).toString();
    try {
        content.episodes = episodesArgument(arguments.value(PlayerArgs::episoids));
    } catch (const std::exception &error) {
        debugLog(QStringLiteral("🎬 [Episodes] Failed to parse episodes: %1").arg(QString::fromUtf8(error.what())));
        content.episodes.clear();
    }
    try {
        content.seasons = seasonsArgument(arguments.value(PlayerArgs::sessions));
    } catch (const std::exception &error) {
        debugLog(QStringLiteral("🎬 [Episodes] Failed to parse sessions: %1").arg(QString::fromUtf8(error.what())));
        content.seasons.clear();
    }
    // A missing or non-numeric index converts to 0, the first episode.
    content.episodeIndex = arguments.value(PlayerArgs::edpisoidIndex).toInt();
    content.currentVideo = content.sourceVideo;
    return content;
}

QString PlaybackContent::nextEpisodeLabelText() const
{
    const int next = episodeIndex + 1;
    if (next >= 0 && next < episodes.size() && episodes.at(next).title)
        return *episodes.at(next).title;
    // episodeIndex counts from 0 while the label counts from 1 and names the following episode:
    // with episodeIndex 3 the number is 5.
    return QStringLiteral("قسمت ") + QString::number(episodeIndex + 2);
}

bool PlaybackContent::isSeriesTitle() const
{
    return sourceVideo.type && *sourceVideo.type != QLatin1String("video") && *sourceVideo.type != QLatin1String("movie");
}

QString PlaybackContent::movieTitle() const
{
    std::optional<Video> video;
    try {
        // Parsed again instead of taken from sourceVideo, since the party's arguments may differ
        // from the route's; a parse error ends in an empty title.
        video = videoArgument(partyOrRouteArguments(arguments).value(PlayerArgs::data));
    } catch (...) {
    }
    if (!video)
        return QString();
    if (video->seriesVideo)
        return video->seriesVideo->title.value_or(QString());
    return video->title.value_or(QString());
}

void PlaybackContent::setCurrentEpisodeVideo(int index)
{
    if (episodes.isEmpty() || index < 0 || index >= episodes.size())
        return;
    currentVideo = videoFromEpisode(episodes.at(index), sourceVideo);
}

QString PlaybackContent::playingStreamUrl() const
{
    if (currentStreamUrl && !currentStreamUrl->isEmpty())
        return *currentStreamUrl;
    return manifest ? manifest->streamUrl : QString();
}

QString shortenForLog(const std::optional<QString> &text)
{
    if (!text)
        return QStringLiteral("null");
    return text->size() > 50 ? text->left(50) : *text;
}

QString urlForLog(const std::optional<QString> &url)
{
    if (!url)
        return QStringLiteral("null");
    QUrl parsed(*url);
    // Text that QUrl rejects or that has no scheme is not rebuilt; cutting at the first question
    // mark still drops the query, so "a.mp4?x=1" becomes "a.mp4".
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return url->section(QLatin1Char('?'), 0, 0);
    parsed.setQuery(QString());
    parsed.setFragment(QString());
    // A user name and password can stand in front of the host, so they are removed as well.
    parsed.setUserInfo(QString());
    return parsed.toString();
}
