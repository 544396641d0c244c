#pragma once

#include "app/features/feature_video_player/presentation/player_episode_switch.h"
#include "app/features/feature_video_player/presentation/player_list_models.h"
#include "app/features/feature_video_player/presentation/player_page_context.h"
#include "app/features/feature_video_player/presentation/player_playback_start.h"
#include "app/features/feature_video_player/presentation/player_playback_watch.h"
#include "app/features/feature_video_player/presentation/player_progress_report.h"
#include "app/features/feature_video_player/presentation/player_resume_prompt.h"
#include "app/features/feature_video_player/presentation/player_series_catalog.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_route.h"
#include "app/features/feature_video_player/presentation/player_stream_source.h"
#include "app/features/feature_video_player/presentation/player_stream_subtitles.h"
#include "platform/player_engine.h"
#include "toolkit/controller_registry.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqml.h>

#include <memory>

class VideoPlayerUseCase;
class VideoPlayerViewController;

// The core of one open player page. It owns what the page plays (its
// context) and composes the parts that act on it: the stream and its
// manifest, the start with its pre-roll, the watch over the playing media
// with the resume card and the progress reports, the series catalogue and
// the episode switch. QML reads its properties and calls its actions; it
// is registered by type in the controller registry, and its deletion (by
// force) runs onClose.
class NewPageVideoPlayerController : public QObject, public ClosableController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Put by the player page.")
    Q_PROPERTY(PlayerEngine *engine READ player CONSTANT)
    Q_PROPERTY(bool isDesktopFullscreen READ isDesktopFullscreen NOTIFY isDesktopFullscreenChanged)
    Q_PROPERTY(bool showResumeButton READ showResumeButtonValue NOTIFY resumeButtonChanged)
    Q_PROPERTY(int resumeTargetSec READ resumeTargetSecValue NOTIFY resumeButtonChanged)
    Q_PROPERTY(bool showNextEpisodeButton READ showNextEpisodeButton NOTIFY nextEpisodeButtonChanged)
    Q_PROPERTY(QString nextEpisodeTitle READ nextEpisodeTitle NOTIFY nextEpisodeButtonChanged)
    Q_PROPERTY(bool adShowing READ adShowingValue NOTIFY updated)
    Q_PROPERTY(QString titleText READ movieTitle NOTIFY updated)
    // The season and episode numbers of what plays, under the title.
    Q_PROPERTY(QString episodeLine READ episodeLine NOTIFY updated)
    Q_PROPERTY(QString posterUrl READ posterUrlText NOTIFY updated)
    Q_PROPERTY(bool settingsPanelAvailable READ settingsPanelAvailable CONSTANT)
    // The QML types the app registers for the settings panel and the custom
    // pre-roll ad ("" while none is registered).
    Q_PROPERTY(QString settingsPanelView READ settingsPanelView CONSTANT)
    Q_PROPERTY(QString adView READ adView CONSTANT)
    Q_PROPERTY(QString partyOverlayView READ partyOverlayView CONSTANT)
    // The pre-roll ad being shown (empty while none) and its session.
    Q_PROPERTY(QVariantMap adConfigMap READ adConfigMap NOTIFY updated)
    Q_PROPERTY(QString adSessionId READ adSessionId NOTIFY updated)
    Q_PROPERTY(bool episodePanelOpen READ episodePanelOpen NOTIFY updated)
    Q_PROPERTY(bool hasEpisodes READ hasEpisodes NOTIFY updated)
    // A series that has its seasons, or whose seasons can be fetched: the
    // episodes button is offered and the panel may open (it loads them).
    Q_PROPERTY(bool showEpisodesEntry READ showEpisodesEntry NOTIFY updated)
    Q_PROPERTY(bool episodesOffered READ episodesOffered NOTIFY updated)
    Q_PROPERTY(bool canPlayPrevious READ hasPreviousEpisode NOTIFY updated)
    Q_PROPERTY(bool canPlayNext READ hasNextEpisode NOTIFY updated)
    Q_PROPERTY(bool settingsPanelOpen READ settingsPanelOpen NOTIFY updated)
    // How many times the settings panel opened: each opening is a new panel.
    Q_PROPERTY(int settingsOpenCount READ settingsOpenCount NOTIFY updated)
    Q_PROPERTY(int episodeIndex READ episodeIndex NOTIFY updated)
    Q_PROPERTY(bool switchingEpisode READ switchingEpisode NOTIFY updated)
    Q_PROPERTY(bool episodesLoading READ episodesLoading NOTIFY updated)
    // The episodes panel's rows.
    Q_PROPERTY(PlayerEpisodeEntriesModel *episodeEntries READ episodeEntries CONSTANT)

public:
    // `arguments` are the player route arguments (the party's while a party
    // session is active); `satellites` the controllers around the page.
    NewPageVideoPlayerController(std::shared_ptr<VideoPlayerUseCase> useCase, QVariantMap arguments,
                                 PlayerSatellites satellites = {}, QObject *parent = nullptr);
    ~NewPageVideoPlayerController() override;

    // The engine, created on first read (throws when the library cannot be
    // used; the next read tries again).
    PlayerEngine *player() { return m_page.engine.engine(); }
    VideoPlayerViewController *controller() { return m_page.engine.view(this); }
    bool hasPlayer() const { return m_page.engine.hasEngine(); }

    // What the page plays, what the engine is busy with and how far the
    // media got.
    const PlaybackContent &content() const { return m_page.content; }
    const PlaybackFlags &flags() const { return m_page.flags; }
    const PlaybackMarks &marks() const { return m_page.marks; }
    const PlayerSatellites &satellites() const { return m_page.satellites; }
    // The parts.
    PlayerStreamSource &stream() { return m_stream; }
    PlayerResumePrompt &resumePrompt() { return m_resume; }
    PlayerProgressReport &progress() { return m_progress; }
    PlayerPlaybackWatch &watch() { return m_watch; }
    PlayerStreamSubtitles &streamSubtitles() { return m_subtitles; }
    PlayerPlaybackStart &playbackStart() { return m_start; }
    PlayerSeriesCatalog &catalog() { return m_catalog; }

    // --- what QML reads ---
    bool isDesktopFullscreen() const { return m_isDesktopFullscreen; }
    void setDesktopFullscreen(bool on);
    bool showResumeButtonValue() const { return m_resume.showResumeButton(); }
    int resumeTargetSecValue() const { return m_resume.resumeTargetSec(); }
    bool showNextEpisodeButton() const { return m_watch.showNextEpisodeButton(); }
    QString nextEpisodeTitle() const { return m_watch.nextEpisodeTitle(); }
    bool adShowingValue() const { return m_start.adShowing(); }
    QString movieTitle() const { return m_page.content.movieTitle(); }
    QString episodeLine() const;
    // The playing title's poster from its manifest as an address (a path
    // under the file base made absolute), "" when it names none.
    QString posterUrlText() const;
    bool settingsPanelAvailable() const;
    QString settingsPanelView() const;
    QString adView() const;
    QString partyOverlayView() const;
    QVariantMap adConfigMap() const;
    QString adSessionId() const;
    bool episodePanelOpen() const { return m_episodePanelOpen; }
    bool settingsPanelOpen() const { return m_settingsPanelOpen; }
    PlayerSettingsRoute settingsRoute() const { return m_settingsRoute; }
    int settingsOpenCount() const { return m_settingsOpenCount; }
    bool hasEpisodes() const { return !m_page.content.episodes.isEmpty(); }
    bool showEpisodesEntry() { return m_catalog.showEpisodesEntry(); }
    bool episodesOffered() { return m_catalog.episodesOffered(); }
    bool hasPreviousEpisode() const { return m_page.content.hasPreviousEpisode(); }
    bool hasNextEpisode() const { return m_page.content.hasNextEpisode(); }
    int episodeIndex() const { return m_page.content.episodeIndex; }
    bool switchingEpisode() const { return m_page.flags.switchingEpisode; }
    bool episodesLoading() const { return m_catalog.isLoading(); }
    PlayerEpisodeEntriesModel *episodeEntries() { return &m_episodeEntries; }

    // --- playback ---
    QCoro::Task<> prepareAndStartPlayback() { return m_start.prepareAndStartPlayback(); }
    QCoro::Task<> startMainStream(bool autoPlay) { return m_start.startMainStream(autoPlay); }
    void applyManifest(const PlaybackManifest &manifest) { m_stream.applyManifest(manifest); }
    // Follows the engine's position, playing state and end.
    void attachPlaybackListeners() { m_watch.attach(); }
    QCoro::Task<> _switchToEpisode(int index) { return m_switch.switchToEpisode(index); }
    QCoro::Task<> replayFromStart() { return m_switch.replayFromStart(); }
    QCoro::Task<> loadSeriesCatalog() { return m_catalog.loadSeriesCatalog(); }
    QList<Eposiod> seasonsForPanel() { return m_catalog.seasonsForPanel(); }

    // --- the page's actions ---
    Q_INVOKABLE void playNextEpisode() { m_switch.playNextEpisode(); }
    Q_INVOKABLE void playPreviousEpisode() { m_switch.playPreviousEpisode(); }
    Q_INVOKABLE void playEpisodeAt(int index) { m_switch.playEpisodeAt(index); }
    Q_INVOKABLE void hideNextEpisodeButton() { m_watch.hideNextEpisodeButton(); }
    Q_INVOKABLE void cancelAutoNext();
    // The resume card: a party guest without control rights only hears that
    // the host decides; else the seek to the resume point. Hiding the card
    // (closed or left alone) remembers the dismissal for the title.
    Q_INVOKABLE void resumePlayback() { m_resume.resumePlayback(); }
    Q_INVOKABLE void hideResumeButton() { m_resume.hide(); }
    // The end screen's replay: refused with a notice for a party guest
    // without control rights.
    Q_INVOKABLE void replay();
    // The skip chip: a party guest without control rights only hears that
    // the host decides; else the seek to the end of the intro (or recap)
    // shown, which then stays hidden until the next markers.
    Q_INVOKABLE void skipIntroOrRecap();
    // The overlay's actions. Moving the playback (seek bar, transport steps)
    // is refused with a notice for a party guest without control rights.
    Q_INVOKABLE void commitSeek(qint64 positionMs);
    Q_INVOKABLE void skipBy(int seconds);
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void toggleFullscreen();
    // The seek bar is closed to a party guest without control rights; a try
    // gets the host-only notice.
    Q_INVOKABLE bool partySeekLocked() const;
    Q_INVOKABLE void refusePartySeek();
    Q_INVOKABLE void toggleEpisodes();
    Q_INVOKABLE void togglePip();
    // The top bar's settings button: the panel's hub, when the app has a
    // settings panel.
    Q_INVOKABLE void openSettings();
    // The subtitle picker's footer: the settings panel on its subtitle tools.
    Q_INVOKABLE void openSubtitleTools();
    Q_INVOKABLE void closeEpisodePanel();
    Q_INVOKABLE void closeSettingsPanel();
    // The ad view's end: the ad layer goes and playback goes on.
    Q_INVOKABLE void onCustomAdFinished() { m_start.onCustomAdFinished(); }
    // The page's back action: closes the settings panel, else the episodes
    // panel, else leaves full screen; answers false when the page should go.
    Q_INVOKABLE bool handleBack();

    // Loads the seasons first when the panel has none; an empty catalogue
    // leaves the panel closed with a notice. Opening it closes the settings
    // panel and stops the auto-next countdown.
    QCoro::Task<> toggleEpisodePanel();
    void openSettingsPanel(PlayerSettingsRoute route);
    QCoro::Task<> _toggleDesktopFullscreen();

    // --- close ---
    // The registry's deletion: in v2 mode the stop of this controller's own
    // session, then dispose.
    void onClose() override;
    // Marks the controller disposed (once), detaches the listeners and starts
    // the engine's shutdown without waiting for it.
    void dispose();

Q_SIGNALS:
    void isDesktopFullscreenChanged();
    void resumeButtonChanged();
    void nextEpisodeButtonChanged();
    // Every other change (the views rebuild).
    void updated();

private:
    QCoro::Task<> enterDesktopFullscreen();
    QCoro::Task<> exitDesktopFullscreen();

    PlayerPageContext m_page;
    PlayerResumePrompt m_resume;
    PlayerProgressReport m_progress;
    PlayerStreamSubtitles m_subtitles;
    PlayerPlaybackWatch m_watch;
    PlayerStreamSource m_stream;
    PlayerPlaybackStart m_start;
    PlayerSeriesCatalog m_catalog;
    PlayerEpisodeSwitch m_switch;
    PlayerEpisodeEntriesModel m_episodeEntries;

    bool m_isDesktopFullscreen = false;
    bool m_episodePanelOpen = false;
    bool m_settingsPanelOpen = false;
    PlayerSettingsRoute m_settingsRoute = PlayerSettingsRoute::hub;
    int m_settingsOpenCount = 0;
};
