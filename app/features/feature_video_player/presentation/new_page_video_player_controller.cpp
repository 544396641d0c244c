/*
 * Answers the player page's QML: property reads are worked out from the shared page context, and
 * actions are passed on to the parts built on that context. Signals from the parts are funnelled
 * into this controller's own, and updated also rebuilds the episode panel's rows. Seeks first pass
 * the watch party lock, then go to the engine as detached coroutines, so callers return before the
 * work is done. The two side panels exclude each other, and opening either stops the auto-next
 * countdown. Closing sends the session stop while the engine can still give its position, then
 * marks the context disposed, detaches the watch and shuts the engine down.
 */
#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_playback_service.h"
#include "app/core/data/records/dictionary_database_helper.h"
#include "app/core/media/poster_image_tier.h"
#include "app/core/services/seams_messages.h"
#include "app/core/services/seams_player.h"
#include "app/features/feature_video_player/data/repository/video_player_repository.h"
#include "app/features/feature_video_player/domain/player_engine_steps.h"
#include "app/features/feature_video_player/presentation/player_party_rules.h"
#include "app/features/feature_video_player/presentation/player_picker_data.h"
#include "app/features/feature_video_player/presentation/player_platform_service.h"
#include "app/features/feature_video_player/presentation/player_session_controller.h"
#include "app/features/feature_video_player/presentation/player_skip_controller.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QPointer>

// Members are built in the order the header declares them, so m_page comes first and a part is
// handed to another only after it exists: m_resume, m_progress and m_subtitles before m_watch,
// m_stream before m_start, m_catalog before m_switch. Reordering the declarations would pass
// unbuilt objects.
NewPageVideoPlayerController::NewPageVideoPlayerController(std::shared_ptr<VideoPlayerUseCase> useCase,
                                                           QVariantMap arguments, PlayerSatellites satellites,
                                                           QObject *parent)
    : QObject(parent),
      m_resume(m_page),
      m_progress(m_page),
      m_subtitles(m_page),
      m_watch(m_page, m_resume, m_progress, m_subtitles),
      m_stream(m_page, m_resume),
      m_start(m_page, m_stream, m_resume, m_watch, this),
      m_catalog(m_page),
      m_switch(m_page, m_stream, m_resume, m_watch, m_progress, m_catalog)
{
    // The parts received m_page while it was still empty, so their constructors cannot rely on the
    // content, satellites or use case set from here on.
    m_page.content = PlaybackContent::fromArguments(std::move(arguments));
    m_page.satellites = std::move(satellites);
    m_page.useCase = std::move(useCase);
    if (locator().isRegistered<DictionaryDataBaseHelper>())
        m_page.records = locator().getShared<DictionaryDataBaseHelper>();

    connect(&m_resume, &PlayerResumePrompt::changed, this, &NewPageVideoPlayerController::resumeButtonChanged);
    connect(&m_watch, &PlayerPlaybackWatch::nextEpisodeChanged, this,
            &NewPageVideoPlayerController::nextEpisodeButtonChanged);
    // The watch decides when the next episode is due, but the switch carries it out. This
    // connection is the link between the two.
    connect(&m_watch, &PlayerPlaybackWatch::nextEpisodeDue, this, &NewPageVideoPlayerController::playNextEpisode);
    connect(&m_stream, &PlayerStreamSource::changed, this, &NewPageVideoPlayerController::updated);
    connect(&m_start, &PlayerPlaybackStart::changed, this, &NewPageVideoPlayerController::updated);
    connect(&m_catalog, &PlayerSeriesCatalog::changed, this, &NewPageVideoPlayerController::updated);
    connect(&m_switch, &PlayerEpisodeSwitch::changed, this, &NewPageVideoPlayerController::updated);
    // The panel's rows follow every change of the lists.
    connect(this, &NewPageVideoPlayerController::updated, this,
            [this] { m_episodeEntries.setEntries(episodePanelEntries(m_catalog.seasonsForPanel())); });
    // The connection above reacts to later signals and nothing has been emitted yet, so the first
    // rows are filled by hand.
    m_episodeEntries.setEntries(episodePanelEntries(m_catalog.seasonsForPanel()));
}

NewPageVideoPlayerController::~NewPageVideoPlayerController() = default;

void NewPageVideoPlayerController::setDesktopFullscreen(bool on)
{
    // An unchanged value emits nothing, so bindings are not re-evaluated for a repeated request.
    if (m_isDesktopFullscreen == on)
        return;
    m_isDesktopFullscreen = on;
    Q_EMIT isDesktopFullscreenChanged();
}

QString NewPageVideoPlayerController::episodeLine() const
{
    const std::optional<PlaybackManifest> &manifest = m_page.content.manifest;
    if (!manifest)
        return QString();
    return episodeLineText(manifest->seasonNumber, manifest->episodeNumber);
}

QString NewPageVideoPlayerController::posterUrlText() const
{
    const std::optional<PlaybackManifest> &manifest = m_page.content.manifest;
    // A missing manifest, a missing poster and a poster of blanks all end as an empty string here,
    // so resolveImageUrl is not asked to resolve an empty path.
    const QString poster = manifest ? manifest->posterUrl.value_or(QString()).trimmed() : QString();
    return poster.isEmpty() ? QString() : resolveImageUrl(poster);
}

// The lookup runs at each call, but the property is CONSTANT: QML gets no signal if a panel is
// registered after it has read the value.
bool NewPageVideoPlayerController::settingsPanelAvailable() const { return locator().find<PlayerSettingsPanel>() != nullptr; }

QString NewPageVideoPlayerController::settingsPanelView() const
{
    const PlayerSettingsPanel *panel = locator().find<PlayerSettingsPanel>();
    return panel ? panel->viewType() : QString();
}

QString NewPageVideoPlayerController::adView() const
{
    const PlayerAdView *view = locator().find<PlayerAdView>();
    return view ? view->viewType() : QString();
}

QString NewPageVideoPlayerController::partyOverlayView() const
{
    const PlayerPartyOverlayView *view = locator().find<PlayerPartyOverlayView>();
    return view ? view->viewType() : QString();
}

bool NewPageVideoPlayerController::partySeekLocked() const { return isSpeedLockedByWatchParty(); }

void NewPageVideoPlayerController::refusePartySeek() { showHostOnlySeekNotice(); }

QVariantMap NewPageVideoPlayerController::adConfigMap() const
{
    const std::optional<VideoAdConfig> &ad = m_start.adConfig();
    if (!ad)
        return QVariantMap();
    // The view reports to the event address the manifest gave.
    QVariantMap map = ad->toJson().toVariantMap();
    // Insert replaces a tracking_urls entry already in the map, so the event address becomes its
    // sole content. Without an event address the map stays as toJson gave it.
    if (ad->eventUrl)
        map.insert(QStringLiteral("tracking_urls"), QVariantMap{{QStringLiteral("event"), *ad->eventUrl}});
    return map;
}

QString NewPageVideoPlayerController::adSessionId() const
{
    const std::optional<PlaybackManifest> &manifest = m_page.content.manifest;
    return manifest ? manifest->sessionId : QString();
}

// --- the page's actions -------------------------------------------------------

void NewPageVideoPlayerController::cancelAutoNext()
{
    if (PlayerSessionController *session = m_page.satellites.session)
        session->cancelAutoNext();
}

void NewPageVideoPlayerController::replay()
{
    if (isSpeedLockedByWatchParty()) {
        showHostOnlySeekNotice();
        return;
    }
    startDetached(replayFromStart(), QStringLiteral("replay"));
}

void NewPageVideoPlayerController::skipIntroOrRecap()
{
    PlayerSkipController *skip = m_page.satellites.skip;
    // Nothing happens unless a chip is showing, so a late press gives a party guest no notice
    // either.
    if (!skip || (!skip->showSkipIntro() && !skip->showSkipRecap()))
        return;
    if (isSpeedLockedByWatchParty()) {
        showHostOnlySeekNotice();
        return;
    }
    // When both chips are showing the intro wins: its marker is used and it alone is dismissed,
    // leaving the recap for another press.
    const bool intro = skip->showSkipIntro();
    const std::optional<SkipMarker> marker = intro ? skip->introMarker : skip->recapMarker;
    // Markers count in seconds and safeSeek takes milliseconds, so an intro ending at 90 seeks to
    // 90000.
    if (marker && hasPlayer())
        startDetached(safeSeek(m_page.engine.existing(), marker->end * 1000), QStringLiteral("skip"));
    // The dismissal does not wait for the seek, and it also happens when there is no marker or no
    // engine, so the chip goes away in those cases too.
    if (intro)
        skip->dismissIntro();
    else
        skip->dismissRecap();
}

void NewPageVideoPlayerController::commitSeek(qint64 positionMs)
{
    if (isSpeedLockedByWatchParty()) {
        showHostOnlySeekNotice();
        return;
    }
    // Targets before the start are raised to 0; no upper limit is applied here. The explicit
    // qint64 is needed because std::max must get two arguments of one type.
    if (hasPlayer())
        startDetached(safeSeek(m_page.engine.existing(), std::max<qint64>(0, positionMs)), QStringLiteral("seek"));
}

void NewPageVideoPlayerController::skipBy(int seconds)
{
    // The party lock and the lower limit are left to commitSeek. At 4000 ms, skipBy(-10) asks for
    // -6000 and lands on 0. Widening seconds before multiplying keeps the product out of int range
    // limits.
    if (PlayerEngine *engine = m_page.engine.existing())
        commitSeek(engine->position() + qint64(seconds) * 1000);
}

void NewPageVideoPlayerController::togglePlayPause()
{
    PlayerEngine *engine = m_page.engine.existing();
    if (!engine)
        return;
    // Party playback is recognised from the route arguments, and the party routine then handles
    // the press instead of a direct play or pause.
    if (isPartyPlayback(m_page.content.arguments)) {
        startDetached(togglePlayPauseInParty(engine), QStringLiteral("party play/pause"));
        return;
    }
    startDetached(engine->playing() ? engine->pause() : engine->play(), QStringLiteral("play/pause"));
}

void NewPageVideoPlayerController::toggleFullscreen()
{
    startDetached(_toggleDesktopFullscreen(), QStringLiteral("full screen"));
}

void NewPageVideoPlayerController::toggleEpisodes()
{
    startDetached(toggleEpisodePanel(), QStringLiteral("episodes panel"));
}

namespace {
// This is a free function that holds no controller, so it can finish and show its notice even if
// the page closes while the platform answers.
QCoro::Task<> togglePipWithNotice()
{
    PlayerPipService *pip = locator().find<PlayerPipService>();
    if (!pip)
        co_return;
    if (co_await pip->toggle())
        co_return;
    if (UserMessages *messages = findSeam<UserMessages>())
        messages->showMessage(QStringLiteral("تصویر در تصویر"), QStringLiteral("فعال‌سازی تصویر در تصویر ممکن نشد."));
}
} // namespace

void NewPageVideoPlayerController::togglePip() { startDetached(togglePipWithNotice(), QStringLiteral("picture-in-picture")); }

void NewPageVideoPlayerController::openSettings()
{
    // The check belongs to the callers: openSettingsPanel opens without asking whether a panel is
    // registered.
    if (settingsPanelAvailable())
        openSettingsPanel(PlayerSettingsRoute::hub);
}

void NewPageVideoPlayerController::openSubtitleTools()
{
    if (settingsPanelAvailable())
        openSettingsPanel(PlayerSettingsRoute::subtitleTools);
}

void NewPageVideoPlayerController::openSettingsPanel(PlayerSettingsRoute route)
{
    m_episodePanelOpen = false;
    m_settingsPanelOpen = true;
    m_settingsRoute = route;
    // The count rises even if the panel is already open, so moving from the hub to the subtitle
    // tools counts as a new opening. The signal comes last, when all the fields agree.
    ++m_settingsOpenCount;
    cancelAutoNext();
    Q_EMIT updated();
}

void NewPageVideoPlayerController::closeEpisodePanel()
{
    if (!m_episodePanelOpen)
        return;
    m_episodePanelOpen = false;
    Q_EMIT updated();
}

void NewPageVideoPlayerController::closeSettingsPanel()
{
    if (!m_settingsPanelOpen)
        return;
    m_settingsPanelOpen = false;
    Q_EMIT updated();
}

QCoro::Task<> NewPageVideoPlayerController::toggleEpisodePanel()
{
    // Loading may outlast the controller, so a guarded pointer is kept across the wait.
    QPointer<NewPageVideoPlayerController> self(this);
    if (m_catalog.seasonsForPanel().isEmpty())
        co_await m_catalog.loadSeriesCatalog();
    // The pointer must be tested first, since the other two conditions read members. A list still
    // loading ends the call silently, because the notice below would be premature.
    if (!self || m_page.flags.disposed || m_catalog.isLoading())
        co_return;
    if (m_catalog.seasonsForPanel().isEmpty()) {
        if (UserMessages *messages = findSeam<UserMessages>())
            messages->showMessage(QStringLiteral("قسمت‌ها"), QStringLiteral("لیست قسمت‌های این سریال در دسترس نیست."));
        co_return;
    }
    m_episodePanelOpen = !m_episodePanelOpen;
    if (m_episodePanelOpen) {
        m_settingsPanelOpen = false;
        cancelAutoNext();
    }
    Q_EMIT updated();
}

bool NewPageVideoPlayerController::handleBack()
{
    // One call undoes one layer. With the settings panel open in full screen, the first back
    // closes the panel, the second leaves full screen and a third, once that has finished, returns
    // false.
    if (m_settingsPanelOpen) {
        closeSettingsPanel();
        return true;
    }
    if (m_episodePanelOpen) {
        closeEpisodePanel();
        return true;
    }
    if (m_isDesktopFullscreen) {
        startDetached(exitDesktopFullscreen(), QStringLiteral("full screen"));
        return true;
    }
    // The desktop keeps whatever shape the window has: nothing to restore.
    return false;
}

QCoro::Task<> NewPageVideoPlayerController::_toggleDesktopFullscreen()
{
    if (m_isDesktopFullscreen)
        co_await exitDesktopFullscreen();
    else
        co_await enterDesktopFullscreen();
}

QCoro::Task<> NewPageVideoPlayerController::enterDesktopFullscreen()
{
    QPointer<NewPageVideoPlayerController> self(this);
    co_await PlayerPlatformService::enterFullscreen();
    // The wait may have outlived the controller, so members are touched only after this test. The
    // flag therefore changes once the platform call has finished, not when it is requested.
    if (!self)
        co_return;
    setDesktopFullscreen(true);
    Q_EMIT updated();
}

QCoro::Task<> NewPageVideoPlayerController::exitDesktopFullscreen()
{
    QPointer<NewPageVideoPlayerController> self(this);
    co_await PlayerPlatformService::exitFullscreen();
    if (!self)
        co_return;
    setDesktopFullscreen(false);
}

// --- close --------------------------------------------------------------------

void NewPageVideoPlayerController::onClose()
{
    // The stop names this controller's own session: a newer player's session
    // (stored under the same key) is left alone.
    if (useV2Api() && locator().isRegistered<V2PlaybackService>()) {
        auto playback = locator().getShared<V2PlaybackService>();
        const std::optional<PlaybackManifest> &manifest = m_page.content.manifest;
        // Without a manifest or with an empty session id there is no session to name, so no stop
        // is sent.
        if (manifest && !manifest->sessionId.isEmpty()) {
            const std::optional<QString> session = manifest->sessionId;
            // The position is read here, before dispose shuts the engine down. The stop runs
            // detached because onClose cannot wait for it.
            startDetached(playback->stop(m_page.engine.positionSeconds(), session), QStringLiteral("playback stop"));
        }
    }
    dispose();
}

void NewPageVideoPlayerController::dispose()
{
    // Both onClose and a direct call may arrive here, so a second run must do nothing.
    if (m_page.flags.disposed)
        return;
    // The flag is set before the teardown so that a coroutine resuming later, such as
    // toggleEpisodePanel, sees it and quits. The watch is detached before the engine goes, so it
    // does not react to changes caused by the shutdown.
    m_page.flags.disposed = true;
    m_watch.detach();
    m_page.engine.shutDown();
}
