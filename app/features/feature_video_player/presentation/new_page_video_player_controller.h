#pragma once

#include "app/core/api/v2_playback_service.h"
#include "app/core/models/video.h"
#include "app/core/models/eposiod.h"
#include "app/core/models/playback_manifest.h"
#include "platform/player_engine.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"

#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqml.h>

#include <memory>
#include <optional>

class VideoPlayerUseCase;
class VideoPlayerViewController;
class DictionaryDataBaseHelper;

enum class PlayerSettingsRoute { hub, quality, speed, subtitle, subtitleTools, subtitleSync, subtitleStyle,
                                 subtitleEncoding, audio, aspectRatio, videoAdjustments, performance, report };

// The state of one open player page: its media engine and picture, the
// playback session's manifest, the episodes, the resume prompt and the
// position bookkeeping, and the start of the main stream. Registered by type
// in the controller registry; its deletion (by force) runs onClose.
class NewPageVideoPlayerController : public QObject, public ClosableController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Put by the player page.")
    Q_PROPERTY(PlayerEngine *engine READ player CONSTANT)
    Q_PROPERTY(bool isDesktopFullscreen READ isDesktopFullscreen NOTIFY isDesktopFullscreenChanged)
    Q_PROPERTY(bool showResumeButton READ showResumeButtonValue NOTIFY resumeButtonChanged)
    Q_PROPERTY(int resumeTargetSec READ resumeTargetSecValue NOTIFY resumeButtonChanged)
    Q_PROPERTY(bool showNextEpisodeButton MEMBER showNextEpisodeButton NOTIFY nextEpisodeButtonChanged)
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
    // The pre-roll ad being shown (empty while none) and its session.
    Q_PROPERTY(QVariantMap adConfigMap READ adConfigMap NOTIFY updated)
    Q_PROPERTY(QString adSessionId READ adSessionId NOTIFY updated)
    Q_PROPERTY(bool episodePanelOpen MEMBER episodePanelOpen NOTIFY updated)
    Q_PROPERTY(bool hasEpisodes READ hasEpisodes NOTIFY updated)
    // A series that has its seasons, or whose seasons can be fetched: the
    // episodes button is offered and the panel may open (it loads them).
    Q_PROPERTY(bool showEpisodesEntry READ showEpisodesEntry NOTIFY updated)
    Q_PROPERTY(bool episodesOffered READ episodesOffered NOTIFY updated)
    Q_PROPERTY(bool canPlayPrevious READ hasPreviousEpisode NOTIFY updated)
    Q_PROPERTY(bool canPlayNext READ hasNextEpisode NOTIFY updated)
    Q_PROPERTY(bool settingsPanelOpen MEMBER settingsPanelOpen NOTIFY updated)
    Q_PROPERTY(int episodeIndex MEMBER episodeIndex NOTIFY updated)
    Q_PROPERTY(bool switchingEpisode MEMBER switchingEpisode NOTIFY updated)
    Q_PROPERTY(bool episodesLoading MEMBER episodesLoading NOTIFY updated)

public:
    // `arguments` are the player route arguments (the party's while a party
    // session is active).
    NewPageVideoPlayerController(std::shared_ptr<VideoPlayerUseCase> useCase, QVariantMap arguments,
                                 QObject *parent = nullptr);
    ~NewPageVideoPlayerController() override;

    // The engine, created on first read (throws when the library cannot be
    // used; the next read tries again).
    PlayerEngine *player();
    VideoPlayerViewController *controller();
    bool hasPlayer() const { return m_player != nullptr; }

    // --- state (names as the player's views and satellites know them) ---
    QVariantMap arguments;
    Video sourceVideo;
    std::optional<QString> customLink;
    std::optional<QString> additionTitle;
    std::optional<QString> localPath;
    QList<EpisoidsData> episodes;
    QList<Eposiod> seasons;
    int episodeIndex = 0;
    std::optional<Video> currentVideo;
    std::optional<PlaybackManifest> manifest;
    // What the manifest's session plays (its episode after a switch); the
    // route's own start keeps the stored target and leaves this absent.
    std::optional<PlaybackContentTarget> manifestTarget;
    std::optional<QList<Eposiod>> panelSeasons;
    QString currentQualityLabel = QStringLiteral("Auto");
    std::optional<QString> currentStreamUrl;

    bool showResumeButton = false;
    int resumeTargetSec = 0;
    bool resumePromptShown = false;
    bool resumeApplied = false;
    int resumeAtSec = 0;
    bool showNextEpisodeButton = false;
    std::optional<QString> nextEpisodeLabel;

    QVariantList resumeHistory;
    QVariantMap resumeHistoryLast;

    QList<QVariantMap> progressSamples;
    QVariantMap lastSentSample;
    bool progressReportRunning = false;
    int ticks = 0;

    bool changingSource = false;
    bool switchingEpisode = false;
    bool openingMedia = false;
    bool episodesLoading = false;
    qint64 maxPositionSeenMs = 0;
    qint64 knownDurationMs = 0;
    bool playbackStarted = false;
    std::optional<int> completedEpisodeMarker;
    QDateTime trackingSince = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    bool disposed = false;
    bool listenersAttached = false;

    std::optional<VideoAdConfig> adConfig;
    bool adShowing = false;
    bool contentPreloaded = false;
    bool startContentAfterAd = false;
    bool prerollDecided = false;
    bool paidTitle = false;
    bool adCounted = false;

    bool episodePanelOpen = false;
    bool settingsPanelOpen = false;
    PlayerSettingsRoute settingsRoute = PlayerSettingsRoute::hub;
    int settingsOpenCount = 0;

    bool isDesktopFullscreen() const { return m_isDesktopFullscreen; }
    void setDesktopFullscreen(bool on);
    bool showResumeButtonValue() const { return showResumeButton; }
    int resumeTargetSecValue() const { return resumeTargetSec; }
    bool adShowingValue() const { return adShowing; }
    bool hasEpisodes() const { return !episodes.isEmpty(); }

    // The film's title: the series' title for an episode record, else the
    // title's own, else "".
    QString movieTitle() const;
    QString episodeLine() const;
    // The playing title's poster from its manifest as an address (a path
    // under the file base made absolute), "" when it names none.
    QString posterUrlText() const;

    // --- engine listeners ---
    void attachPlaybackListeners();
    void detachPlaybackListeners();
    void onPosition(qint64 positionMs);

    void applyManifest(const PlaybackManifest &manifest);
    void resetPositionTracking();
    void restartPositionTracking();
    Q_INVOKABLE void closeEpisodePanel();
    Q_INVOKABLE void closeSettingsPanel();
    void finishEpisodeSwitch();
    static QString shortenForLog(const std::optional<QString> &text);
    // A URL for a log line: its query (where tokens travel) left out.
    static QString urlForLog(const std::optional<QString> &url);

    void setCurrentEpisodeVideo(int index);

    // --- session, episodes and completion ---
    // Applies a renewed manifest: in place when the URL is unchanged, else
    // a reopen at the current position.
    QCoro::Task<> _softSwapRenewedManifest(PlaybackManifest renewed);
    void onPlaybackCompleted(bool completed);
    bool hasNextEpisode() const;
    void showNextEpisodePrompt();
    Q_INVOKABLE void hideNextEpisodeButton();
    bool isFinalCompletion() const;
    Q_INVOKABLE void playNextEpisode();
    Q_INVOKABLE void playEpisodeAt(int index);
    Q_INVOKABLE void cancelAutoNext();
    bool autoPlayNextEnabled() const;
    QList<Eposiod> seasonsForPanel();
    bool isSeriesTitle() const;
    bool showEpisodesEntry();
    // The episodes button's rule: a series title with `showEpisodesEntry`.
    bool episodesOffered() { return isSeriesTitle() && showEpisodesEntry(); }
    static EpisoidsData episodeFromV2(const QVariantMap &json);
    // The next episode's title, else "قسمت " and its number.
    QString nextEpisodeLabelText() const;
    QCoro::Task<> _switchToEpisode(int index);
    QCoro::Task<> loadSeriesCatalog();
    // Reopens the engine on `urlOverride`, else the current stream, at
    // `seconds`; the same content, so the progress samples stay.
    QCoro::Task<> changeDataSource(bool playAfter, qint64 seconds, std::optional<QString> urlOverride = std::nullopt);
    // The samples and the last reported sample start afresh (new content).
    void restartProgressSamples();
    // Reports the progress once the newest sample is 30 s past the last
    // reported one, then writes the title's watch-history entry.
    QCoro::Task<> _reportProgressIfDue();

    // --- window modes and the overlay's actions ---
    QCoro::Task<> _toggleDesktopFullscreen();
    QCoro::Task<> _enterDesktopFullscreen();
    QCoro::Task<> _exitDesktopFullscreen();
    // The desktop keeps whatever shape the window has: nothing to restore.
    void restorePortraitOrientation() {}
    // Loads the seasons first when the panel has none; an empty catalogue
    // leaves the panel closed with a notice. Opening it closes the settings
    // panel and stops the auto-next countdown.
    QCoro::Task<> toggleEpisodePanel();
    void openSettingsPanel(PlayerSettingsRoute route);
    bool hasPreviousEpisode() const { return !episodes.isEmpty() && episodeIndex > 0; }
    Q_INVOKABLE void playPreviousEpisode();
    // Plays the current episode again from its start: the countdown ends,
    // the completion bookkeeping and the progress samples start afresh, and
    // next, previous and further replays wait until the seek has settled.
    QCoro::Task<> replayFromStart();
    static constexpr qint64 replaySettleMs = 800;
    // The resume card: a party guest without control rights only hears that
    // the host decides; else the seek to the resume point. Hiding the card
    // (closed or left alone) remembers the dismissal for the title.
    Q_INVOKABLE void resumePlayback();
    Q_INVOKABLE void hideResumeButton();
    // The end screen's replay: refused with a notice for a party guest
    // without control rights.
    Q_INVOKABLE void replay();
    // The skip chip: a party guest without control rights only hears that
    // the host decides; else the seek to the end of the intro (or recap)
    // shown, which then stays hidden until the next markers.
    Q_INVOKABLE void skipIntroOrRecap();
    // The next-episode prompt's title ("" without one).
    QString nextEpisodeTitle() const { return nextEpisodeLabel.value_or(QString()); }
    // The overlay's actions. Moving the playback (seek bar, transport steps)
    // is refused with a notice for a party guest without control rights.
    Q_INVOKABLE void commitSeek(qint64 positionMs);
    Q_INVOKABLE void skipBy(int seconds);
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void toggleFullscreen();
    Q_INVOKABLE void toggleEpisodes();
    Q_INVOKABLE void togglePip();
    // The top bar's settings button: the panel's hub, when the app has a
    // settings panel.
    Q_INVOKABLE void openSettings();
    // The subtitle picker's footer: the settings panel on its subtitle tools.
    Q_INVOKABLE void openSubtitleTools();
    bool settingsPanelAvailable() const;
    QString settingsPanelView() const;
    QString adView() const;
    QVariantMap adConfigMap() const;
    QString adSessionId() const;
    // The ad view's end: the ad layer goes and playback goes on.
    Q_INVOKABLE void onCustomAdFinished();
    // The page's back action: closes the settings panel, else the episodes
    // panel, else leaves full screen; answers false when the page should go.
    Q_INVOKABLE bool handleBack();

    // --- start ---
    QCoro::Task<> prepareAndStartPlayback();
    void _applyManifestFromArguments();
    QCoro::Task<> _loadResumePoint();
    QCoro::Task<> _ensureStreamUrl();
    QCoro::Task<QString> _resolveStreamUrl();
    QCoro::Task<std::optional<QString>> _episodeStreamUrl(int index, bool preferCustomLink = true);
    QCoro::Task<> _runPrerollGate();
    QCoro::Task<> startMainStream(bool autoPlay);
    QCoro::Task<> onAdFinished();
    QCoro::Task<> _showPrerollAd(VideoAdConfig ad);
    void _countAdView();
    QCoro::Task<> _onDailyAdQuotaReached();

    // --- close ---
    // The registry's deletion: in v2 mode the stop of this controller's own
    // session, then dispose.
    void onClose() override;
    // Marks the controller disposed (once), detaches the listeners and starts
    // the engine's shutdown without waiting for it.
    void dispose();

    // The engine's position in whole seconds.
    qint64 positionSeconds() const;

Q_SIGNALS:
    void isDesktopFullscreenChanged();
    void resumeButtonChanged();
    void nextEpisodeButtonChanged();
    // Every other change (the views rebuild).
    void updated();

private:
    void showResumePrompt();
    void update() { Q_EMIT updated(); }
    QString resumeDismissedKey() const;
    bool isPartyPlayback();
    QCoro::Task<> stopSession(std::optional<PlaybackManifest> of, qint64 positionSeconds);

    std::shared_ptr<VideoPlayerUseCase> m_useCase;
    std::shared_ptr<DictionaryDataBaseHelper> m_records;
    QPointer<PlayerEngine> m_player;
    VideoPlayerViewController *m_controller = nullptr;
    bool m_isDesktopFullscreen = false;
    bool m_skipResume = false;
    bool m_dismissed = false;
    qint64 m_lastSecond = -1;
    // The newest sample of a report that failed: tried again only from the
    // next sample on.
    std::optional<qint64> m_failedReportAt;
    std::optional<SharedTask<>> m_resolving;
    QMetaObject::Connection m_positionSubscription;
    QMetaObject::Connection m_playingSubscription;
    QMetaObject::Connection m_completedSubscription;
};

// Shuts one engine down: pause (at most 500 ms), stop (at most 2 s), one
// turn of the event loop, dispose; a failure or time-out of a step is
// ignored and the next step runs. Never throws.
QCoro::Task<> _disposePlayerSafely(QPointer<PlayerEngine> engine);

// Waits until the engine reports a positive duration, checking every 100 ms,
// for at most `timeoutMs`; answers whether a duration came.
QCoro::Task<bool> waitForDuration(QPointer<PlayerEngine> engine, qint64 timeoutMs = 12000);
// Seeks within the media: waits up to 4 s for a duration first (false
// without one), holds the position within 0..duration; false when the seek
// fails.
QCoro::Task<bool> safeSeek(QPointer<PlayerEngine> engine, qint64 positionMs);

// The registry routines of the player's controllers.
void registerPlayerControllers();
void disposeRegisteredPlayerControllers();
void disposeMainPlayerControllers();
void releasePlayer(NewPageVideoPlayerController *controller);
void disposeRegisteredPlayerControllersAfterFrame();
