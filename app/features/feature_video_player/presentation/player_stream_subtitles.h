#pragma once

#include "platform/player_engine.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>

#include <optional>

struct PlayerPageContext;

// The playback session's subtitle files as subtitle tracks of every media
// the page's engine loads. The stream's own WebVTT renditions cannot serve:
// FFmpeg's HLS reader delivers one only when it is chosen before the media
// starts, and then with its cues shifted by the segments' timestamp offset.
// So each file the manifest names is fetched (once per page), cleaned like a
// file the viewer loads, and added to the engine as a track made of text,
// titled with the manifest's label. A reopen (renewal, quality change,
// episode) drops such tracks with the media: they are added again, and the
// one the viewer had chosen is chosen again while subtitles are on.
class PlayerStreamSubtitles : public QObject
{
    Q_OBJECT

public:
    // Bounds of one file's fetch.
    static constexpr int fetchTimeoutMs = 8000;

    explicit PlayerStreamSubtitles(PlayerPageContext &page, QObject *parent = nullptr);

    // Follows the page's engine (once; the engine must exist).
    void attach();
    void detach();

    // The tracks added to the media that is loaded now, in the manifest's
    // order.
    const QList<PlayerTrack> &tracks() const { return m_tracks; }

Q_SIGNALS:
    // The tracks of the loaded media are all in the engine.
    void tracksLoaded();

private:
    // What a track is known by from one media to the next: its ids are the
    // engine's and start again with every media.
    struct Choice
    {
        QString title;
        QString language;
    };

    void onDuration(qint64 durationMs);
    void onSelected(const PlayerSelectedTracks &selected);
    QCoro::Task<> loadInto(int media);
    QCoro::Task<std::optional<QString>> cleanedText(QString url);

    PlayerPageContext &m_page;
    QMetaObject::Connection m_durationSubscription;
    QMetaObject::Connection m_selectedSubscription;
    // Counts the media the engine loaded; a load that outlives its media
    // stops.
    int m_media = 0;
    bool m_mediaLoaded = false;
    // The media whose tracks are all added (-1: none yet).
    int m_tracksFor = -1;
    QList<PlayerTrack> m_tracks;
    std::optional<Choice> m_choice;
    // Each file's cleaned text by its address, so a reopen does not fetch
    // it again (a file that failed is asked for again).
    QHash<QString, QString> m_texts;
};
