#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"

#include "app/core/ads/ads_gate.h"
#include "app/core/ads/mobile_ads_service.h"
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_playback_service.h"
#include "app/core/data/records/dictionary_database_helper.h"
#include "app/core/media/poster_image_tier.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams.h"
#include "app/core/widgets/premium_subscription_dialog.h"
#include "app/features/feature_video_player/data/repository/video_player_repository.h"
#include "app/features/feature_video_player/domain/player_stream_cache_profile.h"
#include "app/features/feature_video_player/presentation/playback_preroll_decision.h"
#include "app/features/feature_video_player/presentation/player_engine_factory.h"
#include "app/features/feature_video_player/presentation/player_gestures.h"
#include "app/features/feature_video_player/presentation/player_picker_data.h"
#include "app/features/feature_video_player/presentation/player_platform_service.h"
#include "app/features/feature_video_player/presentation/player_route_arguments.h"
#include "app/features/feature_video_player/presentation/player_satellites.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "app/core/api/v2_catalog_service.h"
#include "app/core/utils/record_json.h"
#include "app/core/widgets/my_snack_bar.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/json_value.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>

#include <cmath>

class NewPageVideoPlayerController;
namespace {
constexpr int resumeThresholdSec = 30;
constexpr qint64 episodeOpenWaitMs = 15000;
constexpr qint64 episodeReadyWaitMs = 15000;
constexpr qint64 restoreOpenWaitMs = 10000;
constexpr qint64 switchSettleMs = 1500;

QString decimal(qint64 value) { return QString::number(value); }

bool inParty(const QVariantMap &arguments)
{
    WatchPartyPlayback *party = locator().find<WatchPartyPlayback>();
    if (!party)
        return false;
    return party->isWatchPartyInlinePlayback() || party->isInWatchPartyPlayback(arguments);
}

QCoro::Task<> softSwapOf(QPointer<NewPageVideoPlayerController> controller, PlaybackManifest renewed)
{
    if (controller)
        co_await controller->_softSwapRenewedManifest(std::move(renewed));
}

// One turn of the event loop.
QCoro::Task<> nextLoopTurn()
{
    auto turn = std::make_shared<detail::CompletionSignal>();
    // finish() resumes this coroutine, which lets go of `turn` before finish()
    // returns: the timer's call holds it until then.
    QTimer::singleShot(0, turn.get(), [turn] { turn->finish(); });
    co_await turn->next();
}
} // namespace

NewPageVideoPlayerController::NewPageVideoPlayerController(std::shared_ptr<VideoPlayerUseCase> useCase,
                                                           QVariantMap args, QObject *parent)
    : QObject(parent), arguments(std::move(args)), m_useCase(std::move(useCase))
{
    try {
        sourceVideo = videoArgument(arguments.value(PlayerArgs::data)).value_or(Video{});
    } catch (const std::exception &error) {
        debugLog(QStringLiteral("🎬 [Playback] unreadable title argument: %1").arg(QString::fromUtf8(error.what())));
    }
    const QVariant link = arguments.value(PlayerArgs::customLink);
    if (link.isValid() && !link.isNull())
        customLink = link.toString();
    const QVariant addition = arguments.value(PlayerArgs::additionTitle);
    if (addition.isValid() && !addition.isNull())
        additionTitle = addition.toString();
    if (isExactlyTrue(arguments.value(PlayerArgs::isLocal)))
        localPath = arguments.value(PlayerArgs::path).toString();
    try {
        episodes = episodesArgument(arguments.value(PlayerArgs::episoids));
    } catch (const std::exception &error) {
        debugLog(QStringLiteral("🎬 [Episodes] Failed to parse episodes: %1").arg(QString::fromUtf8(error.what())));
        episodes.clear();
    }
    try {
        seasons = seasonsArgument(arguments.value(PlayerArgs::sessions));
    } catch (const std::exception &error) {
        debugLog(QStringLiteral("🎬 [Episodes] Failed to parse sessions: %1").arg(QString::fromUtf8(error.what())));
        seasons.clear();
    }
    episodeIndex = arguments.value(PlayerArgs::edpisoidIndex).toInt();
    lastSentSample = {{QStringLiteral("vid_time"), QStringLiteral("0")}, {QStringLiteral("timestamp"), QStringLiteral("0")}};
    if (locator().isRegistered<DictionaryDataBaseHelper>())
        m_records = locator().getShared<DictionaryDataBaseHelper>();
}

NewPageVideoPlayerController::~NewPageVideoPlayerController()
{
    detachPlaybackListeners();
    // An engine whose shutdown never got started goes with the controller.
    if (m_player && !disposed)
        startDetached(_disposePlayerSafely(m_player), QStringLiteral("engine shutdown"));
}

PlayerEngine *NewPageVideoPlayerController::player()
{
    if (!m_player) {
        PlayerEngineFactory *factory = locator().find<PlayerEngineFactory>();
        MediaEngineFactory fallback;
        m_player = (factory ? factory : &fallback)->create();
        // The engine outlives the page until its shutdown has finished.
        m_player->setParent(nullptr);
    }
    return m_player;
}

VideoPlayerViewController *NewPageVideoPlayerController::controller()
{
    if (!m_controller)
        m_controller = new VideoPlayerViewController(player(), this);
    return m_controller;
}

void NewPageVideoPlayerController::setDesktopFullscreen(bool on)
{
    if (m_isDesktopFullscreen == on)
        return;
    m_isDesktopFullscreen = on;
    Q_EMIT isDesktopFullscreenChanged();
}

QString NewPageVideoPlayerController::episodeLine() const
{
    if (!manifest)
        return QString();
    return episodeLineText(manifest->seasonNumber, manifest->episodeNumber);
}

QString NewPageVideoPlayerController::posterUrlText() const
{
    const QString poster = manifest ? manifest->posterUrl.value_or(QString()).trimmed() : QString();
    return poster.isEmpty() ? QString() : resolveImageUrl(poster);
}

QString NewPageVideoPlayerController::movieTitle() const
{
    std::optional<Video> video;
    QVariantMap args = arguments;
    if (WatchPartyPlayback *party = locator().find<WatchPartyPlayback>())
        if (auto stored = party->partyArguments())
            args = *stored;
    try {
        video = videoArgument(args.value(PlayerArgs::data));
    } catch (...) {
    }
    if (!video)
        return QString();
    if (video->seriesVideo)
        return video->seriesVideo->title.value_or(QString());
    return video->title.value_or(QString());
}

QString NewPageVideoPlayerController::resumeDismissedKey() const
{
    const QString tag = currentVideo && currentVideo->tag ? *currentVideo->tag : QStringLiteral("null");
    return QStringLiteral("resume_dismissed_") + tag;
}

bool NewPageVideoPlayerController::isPartyPlayback() { return inParty(arguments); }

void NewPageVideoPlayerController::showResumePrompt()
{
    resumePromptShown = true;
    showResumeButton = true;
    resumeTargetSec = resumeAtSec;
    Q_EMIT resumeButtonChanged();
}

void NewPageVideoPlayerController::attachPlaybackListeners()
{
    if (listenersAttached)
        return;
    listenersAttached = true;
    PlayerEngine *engine = player();
    m_dismissed = isBooleanTrue(localStoreRead(resumeDismissedKey()));
    m_skipResume = isPartyPlayback();
    if (!m_skipResume && resumeAtSec > resumeThresholdSec && !resumeApplied && !m_dismissed) {
        m_playingSubscription = connect(engine, &PlayerEngine::playingChanged, this, [this](bool playing) {
            if (playing && !resumePromptShown && !resumeApplied && !m_dismissed)
                showResumePrompt();
        });
    }
    m_completedSubscription = connect(engine, &PlayerEngine::completedChanged, this,
                                      [this](bool completed) { onPlaybackCompleted(completed); });
    m_positionSubscription = connect(engine, &PlayerEngine::positionChanged, this,
                                     [this](qint64 position) { onPosition(position); });
}

void NewPageVideoPlayerController::detachPlaybackListeners()
{
    disconnect(m_positionSubscription);
    disconnect(m_playingSubscription);
    disconnect(m_completedSubscription);
    listenersAttached = false;
}

void NewPageVideoPlayerController::onPosition(qint64 positionMs)
{
    if (positionMs > 0)
        playbackStarted = true;
    if (positionMs > maxPositionSeenMs)
        maxPositionSeenMs = positionMs;
    const qint64 s = positionMs / 1000;

    if (!m_skipResume && !resumePromptShown && s > 0 && resumeAtSec > resumeThresholdSec && !resumeApplied
        && !m_dismissed)
        showResumePrompt();

    if (s != m_lastSecond) {
        m_lastSecond = s;
        ++ticks;
        if (m_dismissed && resumeAtSec > resumeThresholdSec && resumeAtSec < s) {
            m_dismissed = false;
            startDetached(localStoreWrite(resumeDismissedKey(), false));
        }
    }

    if (s > 0 && s % 10 == 0) {
        const QString vidTime = decimal(s);
        if (progressSamples.isEmpty() || progressSamples.last().value(QStringLiteral("vid_time")) != vidTime) {
            progressSamples.append({{QStringLiteral("vid_time"), vidTime},
                                    {QStringLiteral("timestamp"), decimal(Clock::instance().nowMs())}});
            // One sample per "vid_time": the first place keeps the last map.
            QList<QVariantMap> unique;
            for (const QVariantMap &sample : std::as_const(progressSamples)) {
                const QString key = sample.value(QStringLiteral("vid_time")).toString();
                auto it = std::find_if(unique.begin(), unique.end(), [&key](const QVariantMap &m) {
                    return m.value(QStringLiteral("vid_time")).toString() == key;
                });
                if (it == unique.end())
                    unique.append(sample);
                else
                    *it = sample;
            }
            progressSamples = unique;
        }
    }

    if (!progressSamples.isEmpty() && !progressReportRunning)
        startDetached(_reportProgressIfDue(), QStringLiteral("progress report"));

    auto &controllers = ControllerRegistry::instance();
    if (auto *skip = controllers.get<PlayerSkipController>())
        skip->updateSkipChips(s);
    if (auto *session = controllers.get<PlayerSessionController>())
        session->onUserInteraction();

    if (m_player && m_player->duration() > 0)
        knownDurationMs = m_player->duration();

    if (!switchingEpisode && !changingSource && !openingMedia && m_player) {
        const qint64 d = m_player->duration() / 1000;
        if (d >= 60 && s >= qint64(std::ceil(double(d) * 0.05)) && d - s <= 30 && s < d)
            showNextEpisodePrompt();
    }
}

void NewPageVideoPlayerController::applyManifest(const PlaybackManifest &next)
{
    manifest = next;
    if (!next.streamUrl.isEmpty())
        currentStreamUrl = next.streamUrl;
    if (auto *skip = ControllerRegistry::instance().get<PlayerSkipController>())
        skip->setMarkers(next.intro, next.recap);
    if (auto *session = ControllerRegistry::instance().get<PlayerSessionController>()) {
        QPointer<NewPageVideoPlayerController> self(this);
        session->onRenewed = [self](PlaybackManifest renewed) { return softSwapOf(self, std::move(renewed)); };
        session->attachManifest(next);
    }
    if (next.resumePositionSec > resumeThresholdSec)
        resumeAtSec = int(next.resumePositionSec);
}

void NewPageVideoPlayerController::resetPositionTracking()
{
    maxPositionSeenMs = 0;
    knownDurationMs = 0;
    playbackStarted = false;
    completedEpisodeMarker.reset();
    trackingSince = Clock::instance().now();
}

void NewPageVideoPlayerController::restartPositionTracking()
{
    maxPositionSeenMs = 0;
    playbackStarted = false;
    knownDurationMs = m_player ? m_player->duration() : 0;
    completedEpisodeMarker.reset();
    trackingSince = Clock::instance().now();
}

void NewPageVideoPlayerController::closeEpisodePanel()
{
    if (!episodePanelOpen)
        return;
    episodePanelOpen = false;
    update();
}

void NewPageVideoPlayerController::closeSettingsPanel()
{
    if (!settingsPanelOpen)
        return;
    settingsPanelOpen = false;
    update();
}

void NewPageVideoPlayerController::finishEpisodeSwitch()
{
    if (disposed)
        return;
    switchingEpisode = false;
    update();
}

QString NewPageVideoPlayerController::shortenForLog(const std::optional<QString> &text)
{
    if (!text)
        return QStringLiteral("null");
    return text->size() > 50 ? text->left(50) : *text;
}

QString NewPageVideoPlayerController::urlForLog(const std::optional<QString> &url)
{
    if (!url)
        return QStringLiteral("null");
    QUrl parsed(*url);
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return url->section(QLatin1Char('?'), 0, 0);
    parsed.setQuery(QString());
    parsed.setFragment(QString());
    parsed.setUserInfo(QString());
    return parsed.toString();
}

void NewPageVideoPlayerController::setCurrentEpisodeVideo(int index)
{
    if (episodes.isEmpty() || index < 0 || index >= episodes.size())
        return;
    currentVideo = videoFromEpisode(episodes.at(index), sourceVideo);
}

// --- session, episodes and completion --------------------------------------

QCoro::Task<> NewPageVideoPlayerController::_softSwapRenewedManifest(PlaybackManifest renewed)
{
    if (renewed.streamUrl.isEmpty() && !renewed.expiresAt)
        co_return;
    QPointer<NewPageVideoPlayerController> self(this);
    const QString current = currentStreamUrl && !currentStreamUrl->isEmpty() ? *currentStreamUrl
                            : manifest                                     ? manifest->streamUrl
                                                                           : QString();
    const QString target = !renewed.streamUrl.isEmpty() ? renewed.streamUrl : current;
    if (manifest) {
        PlaybackManifest merged = *manifest;
        merged.expiresAt = renewed.expiresAt;
        if (!renewed.playbackToken.isEmpty())
            merged.playbackToken = renewed.playbackToken;
        merged.streamUrl = target;
        manifest = merged;
    } else {
        manifest = renewed;
    }
    currentStreamUrl = target;
    if (!current.isEmpty() && current == target) {
        debugLog(QStringLiteral("🎬 [Playback] Token renewed in-place (no reopen)"));
        co_return;
    }
    if (target.isEmpty())
        co_return;

    WatchPartyStreamSwap *party = locator().find<WatchPartyStreamSwap>();
    if (party)
        party->setStreamSwapping(true);
    openingMedia = true;
    resetPositionTracking();
    try {
        QPointer<PlayerEngine> engine = player();
        const qint64 position = engine->position();
        const bool playing = engine->playing();
        co_await engine->open(target, playing);
        if (!self || !engine)
            throw std::runtime_error("player closed during the swap");
        co_await waitForDuration(engine);
        if (!self || !engine)
            throw std::runtime_error("player closed during the swap");
        if (position > 0)
            co_await safeSeek(engine, position);
        if (!self)
            co_return;
        restartPositionTracking();
        debugLog(QStringLiteral("🎬 [Playback] Soft-swapped renewed stream URL"));
    } catch (...) {
        debugLog(QStringLiteral("🎬 [Playback] Soft-swap renew failed: ") + describeException(std::current_exception()));
    }
    if (self)
        openingMedia = false;
    if (WatchPartyStreamSwap *after = locator().find<WatchPartyStreamSwap>()) {
        after->setStreamSwapping(false);
        after->rebaselinePosition();
    }
}

void NewPageVideoPlayerController::onPlaybackCompleted(bool completed)
{
    if (!completed)
        return;
    if (switchingEpisode || changingSource || openingMedia)
        return;
    if (completedEpisodeMarker && *completedEpisodeMarker == episodeIndex)
        return;
    if (!isFinalCompletion()) {
        const qint64 position = m_player ? m_player->position() : 0;
        const qint64 duration = m_player ? m_player->duration() : 0;
        debugLog(QStringLiteral("🎬 [Episode] Ignored non-final completed event (pos=%1s, max=%2s, duration=%3s)")
                     .arg(position / 1000)
                     .arg(maxPositionSeenMs / 1000)
                     .arg(duration / 1000));
        return;
    }
    completedEpisodeMarker = episodeIndex;
    auto *session = ControllerRegistry::instance().get<PlayerSessionController>();
    if (session)
        session->countFinalCompletion();
    if (session && hasNextEpisode() && autoPlayNextEnabled()) {
        if (!nextEpisodeLabel)
            nextEpisodeLabel = nextEpisodeLabelText();
        QPointer<NewPageVideoPlayerController> self(this);
        session->startAutoNextCountdown([self] {
            if (self)
                self->playNextEpisode();
        });
        return;
    }
    if (episodes.isEmpty())
        return;
    if (autoPlayNextEnabled() && hasNextEpisode())
        playNextEpisode();
}

bool NewPageVideoPlayerController::isFinalCompletion() const
{
    if (!playbackStarted)
        return false;
    if (Clock::instance().nowMs() - trackingSince.toMSecsSinceEpoch() < 10000)
        return false;
    const qint64 position = m_player ? m_player->position() : 0;
    qint64 duration = m_player ? m_player->duration() : 0;
    if (duration < 1)
        duration = knownDurationMs;
    const qint64 furthest = std::max(position, maxPositionSeenMs);
    if (duration < 15000)
        return false;
    if (furthest < 5000)
        return false;
    return duration - furthest <= 8000 || furthest >= qint64(std::llround(double(duration) * 0.97));
}

bool NewPageVideoPlayerController::hasNextEpisode() const
{
    return !episodes.isEmpty() && episodeIndex < episodes.size() - 1;
}

QString NewPageVideoPlayerController::nextEpisodeLabelText() const
{
    const int next = episodeIndex + 1;
    if (next >= 0 && next < episodes.size() && episodes.at(next).title)
        return *episodes.at(next).title;
    return QStringLiteral("قسمت ") + QString::number(episodeIndex + 2);
}

void NewPageVideoPlayerController::showNextEpisodePrompt()
{
    if (!hasNextEpisode() || showNextEpisodeButton)
        return;
    if (showResumeButton) {
        showResumeButton = false;
        Q_EMIT resumeButtonChanged();
    }
    nextEpisodeLabel = nextEpisodeLabelText();
    showNextEpisodeButton = true;
    Q_EMIT nextEpisodeButtonChanged();
}

void NewPageVideoPlayerController::hideNextEpisodeButton()
{
    showNextEpisodeButton = false;
    nextEpisodeLabel.reset();
    Q_EMIT nextEpisodeButtonChanged();
}

void NewPageVideoPlayerController::playNextEpisode()
{
    if (switchingEpisode)
        return;
    if (!hasNextEpisode())
        return;
    hideNextEpisodeButton();
    startDetached(_switchToEpisode(episodeIndex + 1), QStringLiteral("episode switch"));
}

void NewPageVideoPlayerController::playEpisodeAt(int index)
{
    if (episodes.isEmpty() && !seasons.isEmpty()) {
        for (const Eposiod &season : std::as_const(seasons))
            if (season.episoids)
                episodes += *season.episoids;
        panelSeasons.reset();
    }
    if (index < 0 || index >= episodes.size() || index == episodeIndex)
        return;
    hideNextEpisodeButton();
    startDetached(_switchToEpisode(index), QStringLiteral("episode switch"));
}

QCoro::Task<> NewPageVideoPlayerController::_toggleDesktopFullscreen()
{
    if (m_isDesktopFullscreen)
        co_await _exitDesktopFullscreen();
    else
        co_await _enterDesktopFullscreen();
}

QCoro::Task<> NewPageVideoPlayerController::_enterDesktopFullscreen()
{
    QPointer<NewPageVideoPlayerController> self(this);
    co_await PlayerPlatformService::enterFullscreen();
    if (!self)
        co_return;
    setDesktopFullscreen(true);
    update();
}

QCoro::Task<> NewPageVideoPlayerController::_exitDesktopFullscreen()
{
    QPointer<NewPageVideoPlayerController> self(this);
    co_await PlayerPlatformService::exitFullscreen();
    if (!self)
        co_return;
    setDesktopFullscreen(false);
}

QCoro::Task<> NewPageVideoPlayerController::toggleEpisodePanel()
{
    QPointer<NewPageVideoPlayerController> self(this);
    if (seasonsForPanel().isEmpty())
        co_await loadSeriesCatalog();
    if (!self || disposed || episodesLoading)
        co_return;
    if (seasonsForPanel().isEmpty()) {
        if (UserMessages *messages = findSeam<UserMessages>())
            messages->showMessage(QStringLiteral("قسمتها"), QStringLiteral("لیست قسمتهای این سریال در دسترس نیست."));
        co_return;
    }
    episodePanelOpen = !episodePanelOpen;
    if (episodePanelOpen) {
        settingsPanelOpen = false;
        cancelAutoNext();
    }
    update();
}

void NewPageVideoPlayerController::openSettingsPanel(PlayerSettingsRoute route)
{
    episodePanelOpen = false;
    settingsPanelOpen = true;
    settingsRoute = route;
    ++settingsOpenCount;
    cancelAutoNext();
    update();
}

void NewPageVideoPlayerController::playPreviousEpisode()
{
    if (switchingEpisode || !hasPreviousEpisode())
        return;
    startDetached(_switchToEpisode(episodeIndex - 1), QStringLiteral("episode switch"));
}

void NewPageVideoPlayerController::resumePlayback()
{
    if (isSpeedLockedByWatchParty()) {
        showHostOnlySeekNotice();
        return;
    }
    if (resumeTargetSec > 0 && m_player) {
        startDetached(safeSeek(m_player, qint64(resumeTargetSec) * 1000), QStringLiteral("resume seek"));
        resumeApplied = true;
    }
    showResumeButton = false;
    resumeTargetSec = 0;
    Q_EMIT resumeButtonChanged();
}

void NewPageVideoPlayerController::hideResumeButton()
{
    startDetached(localStoreWrite(resumeDismissedKey(), true));
    showResumeButton = false;
    resumeTargetSec = 0;
    Q_EMIT resumeButtonChanged();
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
    auto *skip = ControllerRegistry::instance().find<PlayerSkipController>();
    if (!skip || (!skip->showSkipIntro() && !skip->showSkipRecap()))
        return;
    if (isSpeedLockedByWatchParty()) {
        showHostOnlySeekNotice();
        return;
    }
    const bool intro = skip->showSkipIntro();
    const std::optional<SkipMarker> marker = intro ? skip->introMarker : skip->recapMarker;
    if (marker && m_player)
        startDetached(safeSeek(m_player, marker->end * 1000), QStringLiteral("skip"));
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
    if (m_player)
        startDetached(safeSeek(m_player, std::max<qint64>(0, positionMs)), QStringLiteral("seek"));
}

void NewPageVideoPlayerController::skipBy(int seconds)
{
    if (m_player)
        commitSeek(m_player->position() + qint64(seconds) * 1000);
}

void NewPageVideoPlayerController::togglePlayPause()
{
    if (!m_player)
        return;
    if (isPartyPlayback()) {
        startDetached(togglePlayPauseInParty(m_player), QStringLiteral("party play/pause"));
        return;
    }
    startDetached(m_player->playing() ? m_player->pause() : m_player->play(), QStringLiteral("play/pause"));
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
QCoro::Task<> togglePipWithNotice()
{
    PlayerPipService *pip = locator().find<PlayerPipService>();
    if (!pip)
        co_return;
    if (co_await pip->toggle())
        co_return;
    if (UserMessages *messages = findSeam<UserMessages>())
        messages->showMessage(QStringLiteral("تصویر در تصویر"), QStringLiteral("فعالسازی تصویر در تصویر ممکن نشد."));
}
} // namespace

void NewPageVideoPlayerController::togglePip() { startDetached(togglePipWithNotice(), QStringLiteral("picture-in-picture")); }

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

QVariantMap NewPageVideoPlayerController::adConfigMap() const
{
    return adConfig ? adConfig->toJson().toVariantMap() : QVariantMap();
}

QString NewPageVideoPlayerController::adSessionId() const
{
    return manifest ? manifest->sessionId : QString();
}

void NewPageVideoPlayerController::onCustomAdFinished()
{
    if (!adConfig)
        return;
    debugLog(QStringLiteral("🎬 [Ad] Custom video ad finished or skipped"));
    adConfig.reset();
    update();
    startDetached(onAdFinished(), QStringLiteral("ad finished"));
}

void NewPageVideoPlayerController::openSettings()
{
    if (settingsPanelAvailable())
        openSettingsPanel(PlayerSettingsRoute::hub);
}

void NewPageVideoPlayerController::openSubtitleTools()
{
    if (settingsPanelAvailable())
        openSettingsPanel(PlayerSettingsRoute::subtitleTools);
}

bool NewPageVideoPlayerController::handleBack()
{
    if (settingsPanelOpen) {
        closeSettingsPanel();
        return true;
    }
    if (episodePanelOpen) {
        closeEpisodePanel();
        return true;
    }
    if (m_isDesktopFullscreen) {
        startDetached(_exitDesktopFullscreen(), QStringLiteral("full screen"));
        return true;
    }
    restorePortraitOrientation();
    return false;
}

QCoro::Task<> NewPageVideoPlayerController::replayFromStart()
{
    if (switchingEpisode)
        co_return;
    QPointer<NewPageVideoPlayerController> self(this);
    switchingEpisode = true;
    cancelAutoNext();
    playbackStarted = false;
    maxPositionSeenMs = 0;
    update();
    QPointer<PlayerEngine> engine = m_player;
    const bool seeked = co_await safeSeek(engine, 0);
    // Played again from the start, the title is new content for the
    // progress report: samples kept from the first run would stay ahead of
    // every new one and hold the reports back.
    if (self && seeked)
        restartProgressSamples();
    if (engine) {
        try {
            co_await engine->play();
        } catch (...) {
        }
    }
    co_await Clock::instance().delay(replaySettleMs);
    if (!self || disposed)
        co_return;
    if (seeked)
        completedEpisodeMarker.reset();
    switchingEpisode = false;
    update();
}

void NewPageVideoPlayerController::cancelAutoNext()
{
    if (auto *session = ControllerRegistry::instance().get<PlayerSessionController>())
        session->cancelAutoNext();
}

bool NewPageVideoPlayerController::autoPlayNextEnabled() const
{
    if (auto *settings = ControllerRegistry::instance().find<VideoSettingsController>())
        return settings->autoPlayNext;
    return true;
}

QList<Eposiod> NewPageVideoPlayerController::seasonsForPanel()
{
    if (panelSeasons)
        return *panelSeasons;
    QList<Eposiod> result;
    const auto single = [this] {
        Eposiod one;
        one.episoids = episodes;
        return one;
    };
    if (!seasons.isEmpty()) {
        QList<EpisoidsData> flat;
        for (const Eposiod &season : std::as_const(seasons))
            if (season.episoids)
                flat += *season.episoids;
        if (flat.size() == episodes.size() && (flat.isEmpty() || flat.first().id == episodes.first().id))
            result = seasons;
        else if (episodes.isEmpty())
            result = seasons;
        else
            result = {single()};
    } else if (!episodes.isEmpty()) {
        result = {single()};
    }
    panelSeasons = result;
    return result;
}

bool NewPageVideoPlayerController::isSeriesTitle() const
{
    return sourceVideo.type && *sourceVideo.type != QLatin1String("video") && *sourceVideo.type != QLatin1String("movie");
}

bool NewPageVideoPlayerController::showEpisodesEntry()
{
    if (!seasonsForPanel().isEmpty())
        return true;
    return isSeriesTitle() && useV2Api();
}

EpisoidsData NewPageVideoPlayerController::episodeFromV2(const QVariantMap &json)
{
    EpisoidsData episode;
    const QVariant title = json.value(QStringLiteral("title"));
    if (title.isValid() && !title.isNull())
        episode.title = title.toString();
    const QVariant id = json.value(QStringLiteral("id"));
    if (id.isValid() && !id.isNull()) {
        episode.id = id.toString();
        episode.quality_id = id.toString();
    }
    return episode;
}

QCoro::Task<> NewPageVideoPlayerController::changeDataSource(bool playAfter, qint64 seconds,
                                                            std::optional<QString> urlOverride)
{
    QPointer<NewPageVideoPlayerController> self(this);
    const std::optional<QString> url = urlOverride ? urlOverride : currentStreamUrl;
    debugLog(QStringLiteral("🎥 [Video Player] Changing data source - Episode: %1, SeekTo: %2, URL: %3...")
                 .arg(episodeIndex)
                 .arg(seconds)
                 .arg(shortenForLog(url ? std::optional<QString>(urlForLog(url)) : std::nullopt)));
    changingSource = true;
    resetPositionTracking();
    std::exception_ptr failure;
    try {
        QPointer<PlayerEngine> engine = player();
        co_await engine->open(url.value_or(QString()), true);
        if (self && engine && seconds > 0)
            co_await safeSeek(engine, seconds * 1000);
        if (self)
            restartPositionTracking();
        if (self && engine && playAfter)
            co_await engine->play();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        changingSource = false;
        update();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void NewPageVideoPlayerController::restartProgressSamples()
{
    progressSamples.clear();
    lastSentSample = {{QStringLiteral("vid_time"), QStringLiteral("0")}, {QStringLiteral("timestamp"), QStringLiteral("0")}};
    m_failedReportAt.reset();
}

namespace {
qint64 vidTimeOf(const QVariantMap &sample)
{
    bool ok = false;
    const qint64 n = sample.value(QStringLiteral("vid_time")).toString().toLongLong(&ok);
    return ok ? n : 0;
}

// The history entries with the title's entry updated in place (or
// appended).
QVariantList updatedHistory(QVariantList entries, const Video &title, qint64 position, qint64 duration, qint64 nowMs)
{
    const QString tag = title.tag.value_or(QString());
    for (QVariant &entry : entries) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        QVariantMap map = entry.toMap();
        if (map.value(QStringLiteral("tag")).toString() != tag)
            continue;
        map.insert(QStringLiteral("vid_time"), position);
        map.insert(QStringLiteral("vid_duration"), duration);
        map.insert(QStringLiteral("timestamp"), nowMs);
        entry = map;
        return entries;
    }
    QVariantMap fresh;
    fresh.insert(QStringLiteral("vid_time"), position);
    fresh.insert(QStringLiteral("vid_duration"), duration);
    fresh.insert(QStringLiteral("tag"), tag);
    fresh.insert(QStringLiteral("vid_id"), title.id.value_or(QStringLiteral("0")));
    fresh.insert(QStringLiteral("image"), title.thumbnail_1x.value_or(QString()));
    fresh.insert(QStringLiteral("title"), title.title.value_or(QString()));
    entries.append(fresh);
    return entries;
}

QString compactJson(const QJsonValue &value)
{
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}
} // namespace

QCoro::Task<> NewPageVideoPlayerController::_reportProgressIfDue()
{
    if (progressReportRunning || progressSamples.isEmpty())
        co_return;
    const QVariantMap newestSample = progressSamples.last();
    const qint64 newest = vidTimeOf(newestSample);
    const qint64 last = vidTimeOf(lastSentSample);
    if (newest < last + 30)
        co_return;
    if (m_failedReportAt && *m_failedReportAt == newest)
        co_return;
    const Video title = currentVideo.value_or(sourceVideo);
    const QString tag = title.tag.value_or(QString());
    if (tag.isEmpty())
        co_return;
    QPointer<NewPageVideoPlayerController> self(this);
    progressReportRunning = true;

    std::shared_ptr<VideoPlayerUseCase> useCase = m_useCase;
    if (!useCase && locator().isRegistered<VideoPlayerUseCase>())
        useCase = locator().getShared<VideoPlayerUseCase>();
    const QList<QVariantMap> samples = progressSamples;
    const QStringList tagList = title.tag_data.value_or(QStringList());
    std::optional<qint64> duration;
    if (knownDurationMs > 0)
        duration = knownDurationMs / 1000;
    bool reported = false;
    try {
        if (useCase) {
            co_await useCase->sendViewStatus(tag, samples, tagList, duration);
            reported = true;
        }
    } catch (...) {
        debugLog(QStringLiteral("🎬 [Playback] progress report failed: ") + describeException(std::current_exception()));
    }
    if (!self)
        co_return;

    // The watch history follows the position whatever the service said, so
    // continue-watching goes on while the service is down.
    auto records = m_records;
    if (records) {
        try {
            const QList<QVariantMap> rows =
                co_await records->getQuery(DictionaryDataBaseHelper::tblHistory, QStringLiteral("tag"), tag);
            if (!self)
                co_return;
            QVariantList entries;
            if (!rows.isEmpty()) {
                const std::optional<QVariant> decoded =
                    JsonValue::decode(rows.first().value(QStringLiteral("data")).toString().toUtf8());
                if (!decoded || decoded->typeId() != QMetaType::QVariantList)
                    throw JsonTypeError(QStringLiteral("history is not a list"));
                entries = decoded->toList();
            }
            const qint64 position = positionSeconds();
            const qint64 mediaDuration = m_player ? m_player->duration() / 1000 : 0;
            entries = updatedHistory(entries, title, position, mediaDuration, Clock::instance().nowMs());
            const QString videoJson = compactJson(title.toJson());
            const QString dataJson = compactJson(QJsonArray::fromVariantList(entries));
            co_await records->addHistory(tag, videoJson, dataJson);
            if (!self)
                co_return;
            if (SavedRowsRefresh *home = locator().find<SavedRowsRefresh>())
                home->hasDataInLocalStorage();
        } catch (...) {
            debugLog(QStringLiteral("🎬 [Playback] watch history not updated: ")
                     + describeException(std::current_exception()));
        }
        if (!self)
            co_return;
    }
    if (reported) {
        lastSentSample = {{QStringLiteral("vid_time"), newestSample.value(QStringLiteral("vid_time"))},
                          {QStringLiteral("timestamp"), newestSample.value(QStringLiteral("timestamp"))}};
        m_failedReportAt.reset();
    } else {
        m_failedReportAt = newest;
    }
    progressReportRunning = false;
}

QCoro::Task<> NewPageVideoPlayerController::stopSession(std::optional<PlaybackManifest> of, qint64 positionSeconds)
{
    if (!of || of->sessionId.isEmpty() || !useV2Api() || !locator().isRegistered<V2PlaybackService>())
        co_return;
    auto playback = locator().getShared<V2PlaybackService>();
    const std::optional<QString> session = of->sessionId;
    co_await playback->stop(positionSeconds, session);
}

QCoro::Task<> NewPageVideoPlayerController::_switchToEpisode(int index)
{
    if (disposed || switchingEpisode || index < 0 || index >= episodes.size())
        co_return;
    QPointer<NewPageVideoPlayerController> self(this);
    switchingEpisode = true;
    cancelAutoNext();
    update();
    if (auto *skip = ControllerRegistry::instance().get<PlayerSkipController>())
        skip->resetSkipState();

    const int oldIndex = episodeIndex;
    const std::optional<Video> oldVideo = currentVideo;
    const std::optional<QString> oldUrl = currentStreamUrl;
    const std::optional<PlaybackManifest> oldManifest = manifest;
    const std::optional<PlaybackContentTarget> oldTarget = manifestTarget;
    const std::optional<QString> oldAddition = additionTitle;
    const int oldResume = resumeAtSec;
    const std::optional<int> oldMarker = completedEpisodeMarker;
    const QList<QVariantMap> oldSamples = progressSamples;
    const QVariantMap oldSent = lastSentSample;
    const qint64 oldPositionMs = m_player ? m_player->position() : 0;
    debugLog(QStringLiteral("🎬 [Episode] Going to episode %1 from %2").arg(index).arg(oldIndex));

    bool openedNew = false;
    std::optional<PlaybackManifest> startedManifest;
    std::exception_ptr failure;
    try {
        const EpisoidsData episode = episodes.at(index);
        std::optional<QString> found = co_await _episodeStreamUrl(index, false);
        if (!self)
            co_return;
        if (manifest != oldManifest && manifest) {
            startedManifest = manifest;
            manifestTarget = PlaybackContentTarget{QStringLiteral("episode"), episode.id.value_or(QString())};
        }
        QString url = found.value_or(QString());
        if (!found) {
            for (const auto &link : {episode.quality_1080, episode.quality_720, episode.quality_480,
                                     episode.quality_360, episode.quality_240}) {
                if (link) {
                    url = *link;
                    break;
                }
            }
        }
        if (url.isEmpty())
            throw std::runtime_error(QStringLiteral("empty playback URL for episode %1").arg(index).toStdString());

        episodeIndex = index;
        currentVideo = videoFromEpisode(episode, oldVideo.value_or(Video{}));
        customLink.reset();
        currentStreamUrl = url;
        const QString episodeTitle = episode.title ? *episode.title : QStringLiteral("قسمت ") + QString::number(index + 1);
        additionTitle = movieTitle() + episodeTitle;
        update();

        if (!startedManifest) {
            manifest.reset();
            manifestTarget.reset();
            resumeAtSec = 0;
            if (auto *session = ControllerRegistry::instance().get<PlayerSessionController>())
                session->attachManifest(std::nullopt);
        }

        if (showResumeButton) {
            showResumeButton = false;
            Q_EMIT resumeButtonChanged();
        }
        showNextEpisodeButton = false;
        nextEpisodeLabel.reset();
        Q_EMIT nextEpisodeButtonChanged();
        resetPositionTracking();
        // A new episode is new content: its progress is counted from zero.
        restartProgressSamples();
        debugLog(QStringLiteral("🎬 [Episode] New URL: %1...").arg(shortenForLog(urlForLog(url))));

        QPointer<PlayerEngine> engine = player();
        co_await applyStreamCacheProfile(engine, PlayerStreamCacheProfile::defaultProfile());
        if (!self || !engine)
            co_return;
        // From here the engine may have let go of the previous episode.
        openedNew = true;
        try {
            co_await withTimeout(engine->open(url, true), episodeOpenWaitMs);
        } catch (const TimeoutException &) {
        }
        if (!self || !engine)
            co_return;
        const bool ready = co_await waitForDuration(engine, episodeReadyWaitMs);
        if (!self)
            co_return;
        if (!ready || !engine)
            throw std::runtime_error("episode media did not become ready");
        restartPositionTracking();
        co_await engine->play();
        if (!self)
            co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString error = describeException(failure);
        if (!self)
            co_return;
        debugLog(QStringLiteral("🎬 [Episode] switch to %1 failed: %2").arg(index).arg(error));
        episodeIndex = oldIndex;
        currentVideo = oldVideo;
        currentStreamUrl = oldUrl;
        manifest = oldManifest;
        manifestTarget = oldTarget;
        additionTitle = oldAddition;
        resumeAtSec = oldResume;
        completedEpisodeMarker = oldMarker;
        progressSamples = oldSamples;
        lastSentSample = oldSent;
        // The session the failed switch started ends; the remembered one is
        // the stored session again and goes on being renewed.
        if (startedManifest) {
            startDetached(stopSession(startedManifest, 0), QStringLiteral("playback stop"));
            if (oldManifest && !oldManifest->sessionId.isEmpty())
                startDetached(localStoreWrite(V2PlaybackService::sessionIdKey, oldManifest->sessionId));
        }
        if (!disposed) {
            if (auto *session = ControllerRegistry::instance().get<PlayerSessionController>())
                session->attachManifest(oldManifest);
            if (auto *skip = ControllerRegistry::instance().get<PlayerSkipController>())
                skip->setMarkers(oldManifest ? oldManifest->intro : std::nullopt,
                                 oldManifest ? oldManifest->recap : std::nullopt);
            update();
            MySnackBar::showMessage(QStringLiteral("قسمت بعدی"),
                                    QStringLiteral("بارگذاری قسمت بعدی ناموفق بود؛ لطفاً دوباره تلاش کنید."),
                                    AlertMode::error);
        }
        if (openedNew && oldUrl && !oldUrl->isEmpty() && !disposed) {
            try {
                QPointer<PlayerEngine> engine = player();
                try {
                    co_await withTimeout(engine->open(*oldUrl, true), restoreOpenWaitMs);
                } catch (const TimeoutException &) {
                }
                if (self && !disposed && engine) {
                    if (oldPositionMs > 0)
                        co_await safeSeek(engine, oldPositionMs);
                    if (self && !disposed && engine)
                        co_await engine->play();
                }
            } catch (...) {
            }
        }
        if (!self)
            co_return;
        if (!disposed) {
            switchingEpisode = false;
            update();
        }
        co_return;
    }

    // The previous session ends and the new episode is what the stored
    // target (read by the progress reports) names.
    if (manifest != oldManifest && oldManifest && !oldManifest->sessionId.isEmpty()
        && (!manifest || manifest->sessionId != oldManifest->sessionId))
        startDetached(stopSession(oldManifest, oldPositionMs / 1000), QStringLiteral("playback stop"));
    if (startedManifest && manifestTarget && !manifestTarget->contentId.isEmpty()) {
        const PlaybackContentTarget target = *manifestTarget;
        co_await localStoreWrite(V2PlaybackService::contentIdKey, target.contentId);
        co_await localStoreWrite(V2PlaybackService::contentTypeKey, target.contentType);
        if (!self)
            co_return;
    }
    QTimer::singleShot(switchSettleMs, this, [this] { finishEpisodeSwitch(); });
    if (!disposed)
        update();
}

QCoro::Task<> NewPageVideoPlayerController::loadSeriesCatalog()
{
    if (!seasons.isEmpty() || !episodes.isEmpty() || episodesLoading || !useV2Api() || !isSeriesTitle())
        co_return;
    const QString slug = sourceVideo.tag && !sourceVideo.tag->isEmpty() ? *sourceVideo.tag
                                                                        : sourceVideo.common_tag.value_or(QString());
    if (slug.isEmpty())
        co_return;
    QPointer<NewPageVideoPlayerController> self(this);
    episodesLoading = true;
    update();
    try {
        auto catalog = locator().getShared<V2CatalogService>();
        const QList<QVariantMap> seasonMaps = co_await catalog->fetchSeasons(slug);
        if (!self)
            co_return;
        QList<Eposiod> loaded;
        QList<std::optional<qint64>> numbers;
        for (const QVariantMap &season : seasonMaps) {
            const QString id = season.value(QStringLiteral("id")).toString();
            if (id.isEmpty())
                continue;
            const QList<QVariantMap> episodeMaps = co_await catalog->fetchEpisodes(id);
            if (!self)
                co_return;
            if (episodeMaps.isEmpty())
                continue;
            QList<EpisoidsData> list;
            for (const QVariantMap &map : episodeMaps)
                list.append(episodeFromV2(map));
            Eposiod entry;
            const QString title = season.value(QStringLiteral("title")).toString().trimmed();
            const QVariant number = season.value(QStringLiteral("seasonNumber"));
            const bool hasNumber = number.isValid() && !number.isNull();
            if (!title.isEmpty())
                entry.title = title;
            else if (hasNumber)
                entry.title = QStringLiteral("فصل ") + number.toString();
            else
                entry.title = QStringLiteral("فصل");
            entry.episoids = list;
            loaded.append(entry);
            bool ok = false;
            const qint64 n = hasNumber ? number.toLongLong(&ok) : 0;
            numbers.append(ok ? std::optional<qint64>(n) : std::nullopt);
        }
        if (!loaded.isEmpty()) {
            seasons = loaded;
            episodes.clear();
            for (const Eposiod &season : std::as_const(loaded))
                episodes += *season.episoids;
            panelSeasons.reset();
            if (episodeIndex < 0 || episodeIndex >= episodes.size())
                episodeIndex = 0;
            // The manifest's episode: each season is matched by its own number
            // (its position only when it carries none), so an empty or missing
            // season does not shift the later ones.
            const qint64 episodeNumber = manifest && manifest->episodeNumber ? *manifest->episodeNumber : 0;
            if (episodeNumber > 0) {
                qint64 before = 0;
                for (int i = 0; i < loaded.size(); ++i) {
                    const qint64 count = loaded.at(i).episoids->size();
                    const qint64 own = numbers.at(i).value_or(i + 1);
                    const bool seasonMatches = !manifest->seasonNumber || *manifest->seasonNumber == own;
                    if (seasonMatches && count >= episodeNumber) {
                        episodeIndex = int(episodeNumber - 1 + before);
                        break;
                    }
                    before += count;
                }
            }
        }
    } catch (...) {
        if (self)
            debugLog(QStringLiteral("🎬 [Episodes] Failed to load series catalog: ")
                     + describeException(std::current_exception()));
    }
    if (!self)
        co_return;
    episodesLoading = false;
    if (!disposed)
        update();
}

qint64 NewPageVideoPlayerController::positionSeconds() const { return m_player ? m_player->position() / 1000 : 0; }

// --- start ----------------------------------------------------------------

QCoro::Task<> NewPageVideoPlayerController::prepareAndStartPlayback()
{
    QPointer<NewPageVideoPlayerController> self(this);
    if (!currentVideo)
        currentVideo = sourceVideo;
    if (!episodes.isEmpty())
        setCurrentEpisodeVideo(episodeIndex);
    _applyManifestFromArguments();

    std::vector<QCoro::Task<>> work;
    const bool party = isPartyPlayback();
    if (!party)
        co_await _loadResumePoint();
    if (!self)
        co_return;
    if (!currentStreamUrl || currentStreamUrl->isEmpty())
        co_await _ensureStreamUrl();
    if (!self || disposed)
        co_return;
    co_await _runPrerollGate();
    if (self)
        update();
}

void NewPageVideoPlayerController::_applyManifestFromArguments()
{
    if (auto given = manifestArgument(arguments.value(PlayerArgs::playbackManifest)))
        applyManifest(*given);
}

QCoro::Task<> NewPageVideoPlayerController::_loadResumePoint()
{
    const QString tag = currentVideo && currentVideo->tag ? *currentVideo->tag : QString();
    if (tag.isEmpty() || !m_records)
        co_return;
    QPointer<NewPageVideoPlayerController> self(this);
    auto records = m_records;
    const QList<QVariantMap> rows =
        co_await records->getQuery(DictionaryDataBaseHelper::tblHistory, QStringLiteral("tag"), tag);
    if (!self)
        co_return;
    const auto lastSessionTime = [this] {
        bool ok = false;
        const int value = currentVideo && currentVideo->last_session_time
                              ? currentVideo->last_session_time->toInt(&ok)
                              : 0;
        return ok ? value : 0;
    };
    if (rows.isEmpty()) {
        resumeAtSec = 0;
        co_return;
    }
    // A row this version cannot read counts as no history: the title starts
    // from the stored last position, else 0, and the next progress report
    // writes the row anew.
    try {
        const std::optional<QVariant> parsed =
            JsonValue::decode(rows.first().value(QStringLiteral("data")).toString().toUtf8());
        const QVariant decoded = parsed.value_or(QVariant());
        if (decoded.typeId() != QMetaType::QVariantList)
            throw JsonTypeError(QStringLiteral("history is not a list"));
        const QVariantList list = decoded.toList();
        if (list.isEmpty()) {
            resumeHistory.clear();
            resumeHistoryLast.clear();
            resumeAtSec = lastSessionTime();
            co_return;
        }
        const QVariant last = list.last();
        if (last.typeId() != QMetaType::QVariantMap)
            throw JsonTypeError(QStringLiteral("history entry is not an object"));
        const QVariant vidTime = last.toMap().value(QStringLiteral("vid_time"));
        bool ok = false;
        const qint64 seconds = vidTime.typeId() == QMetaType::QString ? vidTime.toString().toLongLong(&ok)
                                                                       : vidTime.toLongLong(&ok);
        if (!ok || !(vidTime.typeId() == QMetaType::LongLong || vidTime.typeId() == QMetaType::Int
                     || vidTime.typeId() == QMetaType::QString))
            throw JsonTypeError(QStringLiteral("history entry has no whole vid_time"));
        resumeHistory = list;
        resumeHistoryLast = last.toMap();
        resumeAtSec = int(seconds);
    } catch (const std::exception &error) {
        debugLog(QStringLiteral("🎬 [Playback] unreadable history for %1, starting without it: %2")
                     .arg(tag, QString::fromUtf8(error.what())));
        resumeHistory.clear();
        resumeHistoryLast.clear();
        resumeAtSec = lastSessionTime();
    }
}

QCoro::Task<> NewPageVideoPlayerController::_ensureStreamUrl()
{
    if (!m_resolving || m_resolving->isDone()) {
        QPointer<NewPageVideoPlayerController> self(this);
        m_resolving = SharedTask<>::start([](QPointer<NewPageVideoPlayerController> me) -> QCoro::Task<> {
            if (!me)
                co_return;
            const QString url = co_await me->_resolveStreamUrl();
            if (me)
                me->currentStreamUrl = url;
        }(self));
    }
    const SharedTask<> running = *m_resolving;
    co_await running.wait();
}

QCoro::Task<QString> NewPageVideoPlayerController::_resolveStreamUrl()
{
    if (!episodes.isEmpty()) {
        if (episodeIndex < 0 || episodeIndex >= episodes.size())
            episodeIndex = 0;
        setCurrentEpisodeVideo(episodeIndex);
        const int index = episodeIndex;
        QPointer<NewPageVideoPlayerController> self(this);
        const std::optional<QString> url = co_await _episodeStreamUrl(index, true);
        if (!url || url->isEmpty()) {
            debugLog(QStringLiteral("🎬 [Episode] No playback URL for episode index %1").arg(index));
            co_return QString();
        }
        co_return *url;
    }
    if (localPath && !localPath->isEmpty())
        co_return *localPath;
    if (!currentVideo)
        currentVideo = sourceVideo;
    if (customLink && !customLink->isEmpty())
        co_return *customLink;
    for (const auto &link : {currentVideo->quality_1080, currentVideo->quality_720, currentVideo->quality_480,
                             currentVideo->quality_360, currentVideo->quality_240}) {
        if (link)
            co_return *link;
    }
    co_return QString();
}

QCoro::Task<std::optional<QString>> NewPageVideoPlayerController::_episodeStreamUrl(int index, bool preferCustomLink)
{
    if (index < 0 || index >= episodes.size())
        co_return std::nullopt;
    if (preferCustomLink && customLink && !customLink->isEmpty())
        co_return customLink;
    const EpisoidsData episode = episodes.at(index);
    for (const auto &link : {episode.quality_1080, episode.quality_720, episode.quality_480, episode.quality_360,
                             episode.quality_240}) {
        if (link) {
            if (!link->isEmpty())
                co_return link;
            break;
        }
    }
    if (useV2Api() && episode.id && !episode.id->isEmpty()) {
        QPointer<NewPageVideoPlayerController> self(this);
        const QString id = *episode.id;
        try {
            auto playback = locator().getShared<V2PlaybackService>();
            const PlaybackManifest answer = co_await playback->start(id, QStringLiteral("episode"));
            if (!self)
                co_return std::nullopt;
            applyManifest(answer);
            if (!answer.streamUrl.isEmpty())
                co_return answer.streamUrl;
        } catch (...) {
            debugLog(QStringLiteral("🎬 [Episode] v2 playback failed for %1: %2")
                         .arg(id, describeException(std::current_exception())));
        }
    }
    co_return std::nullopt;
}

QCoro::Task<> NewPageVideoPlayerController::_runPrerollGate()
{
    QPointer<NewPageVideoPlayerController> self(this);
    const bool subscriberActive = manifest && manifest->subscriptionActive;
    if (manifest)
        AdsGate::noteManifestEntitlement(subscriberActive);

    const auto accessOf = [](const Video &v) -> std::optional<VideoTypeEnum> {
        if (v.video_type && v.video_type->value)
            return v.video_type->value;
        return std::nullopt;
    };
    std::optional<VideoTypeEnum> access = currentVideo ? accessOf(*currentVideo) : std::nullopt;
    if (!access && currentVideo && currentVideo->seriesVideo)
        access = accessOf(*currentVideo->seriesVideo);
    paidTitle = !subscriberActive && access && *access != VideoTypeEnum::free;
    adCounted = false;

    bool preWatched = false;
    if (AdsGate *gate = locator().find<AdsGate>())
        preWatched = gate->consumePrerollWatchedMarker();
    const PlaybackPrerollDecision decision = PlaybackPrerollDecision::decide(
        platformSupportsPreroll, prerollDecided, isExactlyTrue(arguments.value(PlayerArgs::isLocal)),
        isPartyPlayback(), preWatched, manifest ? manifest->ad : std::nullopt, subscriberActive);

    MobileAdsService *ads = locator().find<MobileAdsService>();
    if (decision.showsAd() && paidTitle && ads && ads->isDailyAdQuotaReached()) {
        prerollDecided = true;
        adShowing = false;
        co_await _onDailyAdQuotaReached();
        co_return;
    }
    if (decision.showsAd()) {
        const VideoAdConfig ad = decision.ad.value_or(defaultPrerollAdConfig());
        prerollDecided = true;
        adShowing = true;
        contentPreloaded = false;
        const bool adNetwork = ad.provider == QLatin1String("admob");
        const bool customVideo = ad.provider == QLatin1String("custom_video");
        if (!adNetwork && (!customVideo || (ad.videoUrl && !ad.videoUrl->isEmpty()) || !ad.fallbackToAdmob)) {
            startContentAfterAd = false;
            debugLog(QStringLiteral("🎬 [Ad] Playing custom video ad (background movie preloading)..."));
            startDetached(startMainStream(false), QStringLiteral("preloading main stream"));
        } else {
            startContentAfterAd = true;
            debugLog(QStringLiteral("🎬 [Ad] Entering ad mode (proxy active during ad, content video deferred)..."));
        }
        co_await _showPrerollAd(ad);
        co_return;
    }
    prerollDecided = true;
    adShowing = false;
    co_await startMainStream(true);
}

QCoro::Task<> NewPageVideoPlayerController::_showPrerollAd(VideoAdConfig ad)
{
    const bool hasVideo = ad.videoUrl && !ad.videoUrl->isEmpty();
    // No ad network on this build: an ad-network ad shows its own video when
    // it has one, else ends at once.
    if (hasVideo) {
        debugLog(QStringLiteral("🎬 [Ad] Showing custom video ad"));
        _countAdView();
        if (findSeam<PlayerAdView>()) {
            adConfig = ad;
            update();
            co_return;
        }
    }
    co_await onAdFinished();
}

void NewPageVideoPlayerController::_countAdView()
{
    if (!paidTitle || adCounted)
        return;
    adCounted = true;
    if (MobileAdsService *ads = locator().find<MobileAdsService>())
        startDetached(ads->recordAdWatch(), QStringLiteral("ad watch count"));
}

QCoro::Task<> NewPageVideoPlayerController::_onDailyAdQuotaReached()
{
    co_await showPremiumSubscriptionDialog(
        QStringLiteral("سهمیهٔ تبلیغ امروز تمام شد"),
        QStringLiteral("تعداد تبلیغهای مجاز امروز شما به پایان رسیده است. برای تماشای این محتوا اشتراک تهیه کنید."));
    QTimer::singleShot(0, &Router::instance(), [] { Router::instance().toNamed(AppRoutes::plans); });
}

QCoro::Task<> NewPageVideoPlayerController::onAdFinished()
{
    if (disposed || !adShowing)
        co_return;
    adShowing = false;
    adConfig.reset();
    update();
    if (startContentAfterAd) {
        startContentAfterAd = false;
        debugLog(QStringLiteral("🎬 [Playback] Ad finished. Starting content video now..."));
        co_await startMainStream(true);
    } else if (contentPreloaded) {
        debugLog(QStringLiteral("🎬 [Playback] Ad finished and main movie was already preloaded! Playing immediately..."));
        try {
            co_await player()->play();
        } catch (...) {
            debugLog(QStringLiteral("⚠️ [Playback] player.play failed after ad: ")
                     + describeException(std::current_exception()));
        }
    } else {
        debugLog(QStringLiteral("🎬 [Playback] Ad finished, waiting for background movie preloading to complete..."));
    }
}

QCoro::Task<> NewPageVideoPlayerController::startMainStream(bool autoPlay)
{
    if (disposed)
        co_return;
    QPointer<NewPageVideoPlayerController> self(this);
    if (!currentStreamUrl || currentStreamUrl->isEmpty()) {
        co_await _ensureStreamUrl();
        if (!self || disposed)
            co_return;
        if (!currentStreamUrl || currentStreamUrl->isEmpty()) {
            debugLog(QStringLiteral("🎬 [Episode] Cannot start playback: empty URL"));
            co_return;
        }
    }
    const QString url = *currentStreamUrl;
    resumePromptShown = false;
    showNextEpisodeButton = false;
    nextEpisodeLabel.reset();
    resetPositionTracking();
    openingMedia = true;

    WatchPartyPlayback *party = locator().find<WatchPartyPlayback>();
    const bool pauseUntilReady = isExactlyTrue(arguments.value(PlayerArgs::watchPartyPauseUntilReady));
    const bool partyInProgress = party && party->isPartyInProgress();
    const bool inlineParty = party && party->isWatchPartyInlinePlayback();

    QPointer<PlayerEngine> engine;
    try {
        engine = player();
    } catch (...) {
        openingMedia = false;
        debugLog(QStringLiteral("🎬 [Playback] player.open failed: ") + describeException(std::current_exception()));
        co_return;
    }
    const bool isLocalFile = localPath && !localPath->isEmpty() && *localPath == url;
    if (!isLocalFile)
        co_await applyStreamCacheProfile(engine, PlayerStreamCacheProfile::defaultProfile());
    if (!self || disposed || !engine) {
        if (self)
            openingMedia = false;
        co_return;
    }
    debugLog(QStringLiteral("🎬 [Playback] opening %1").arg(urlForLog(url)));
    try {
        co_await engine->open(url, autoPlay && !adShowing && !(pauseUntilReady && !partyInProgress));
        if (self && !disposed && engine && !isLocalFile)
            co_await applyStreamCacheProfile(engine, PlayerStreamCacheProfile::defaultProfile());
    } catch (...) {
        if (self)
            openingMedia = false;
        debugLog(QStringLiteral("🎬 [Playback] player.open failed: ") + describeException(std::current_exception()));
        co_return;
    }
    if (!self || disposed || !engine) {
        if (self)
            openingMedia = false;
        co_return;
    }

    attachPlaybackListeners();
    if (party)
        party->attachWatchPartySync(engine);

    if (inlineParty) {
        openingMedia = false;
    } else {
        const int resume = manifest && manifest->resumePositionSec > resumeThresholdSec
                               ? int(manifest->resumePositionSec)
                               : resumeAtSec;
        openingMedia = false;
        restartPositionTracking();
        if (resume > resumeThresholdSec) {
            const bool hasDuration = co_await waitForDuration(engine, 4000);
            if (!self || disposed || !engine)
                co_return;
            if (hasDuration) {
                resumeAtSec = resume;
                co_await safeSeek(engine, qint64(resume) * 1000);
                if (!self || disposed || !engine)
                    co_return;
            }
        }
    }

    if (pauseUntilReady) {
        if (!partyInProgress) {
            try {
                co_await engine->pause();
            } catch (...) {
            }
        }
        if (self && party) {
            party->markPlaybackReady();
            co_await party->onWatchPartyPlayerOpened(this);
        }
        co_return;
    }

    contentPreloaded = true;
    if (adShowing) {
        debugLog(QStringLiteral("🎬 [Playback] Main movie buffered & paused at position (%1s). Waiting for ad to finish...")
                     .arg(resumeAtSec));
        try {
            co_await engine->pause();
        } catch (...) {
        }
        co_return;
    }
    debugLog(QStringLiteral("🎬 [Playback] Starting main movie playback now"));
    try {
        co_await engine->play();
    } catch (...) {
        debugLog(QStringLiteral("🎬 [Playback] player.play failed: ") + describeException(std::current_exception()));
    }
}

// --- close ----------------------------------------------------------------

void NewPageVideoPlayerController::onClose()
{
    // The stop names this controller's own session: a newer player's session
    // (stored under the same key) is left alone.
    if (useV2Api() && locator().isRegistered<V2PlaybackService>()) {
        auto playback = locator().getShared<V2PlaybackService>();
        std::optional<QString> session;
        if (manifest && !manifest->sessionId.isEmpty())
            session = manifest->sessionId;
        if (session)
            startDetached(playback->stop(positionSeconds(), session), QStringLiteral("playback stop"));
    }
    dispose();
}

void NewPageVideoPlayerController::dispose()
{
    if (disposed)
        return;
    disposed = true;
    detachPlaybackListeners();
    if (m_player)
        startDetached(_disposePlayerSafely(m_player), QStringLiteral("engine shutdown"));
}

QCoro::Task<> _disposePlayerSafely(QPointer<PlayerEngine> engine)
{
    if (!engine)
        co_return;
    try {
        co_await withTimeout(engine->pause(), 500);
    } catch (...) {
    }
    if (!engine)
        co_return;
    try {
        co_await withTimeout(engine->stop(), 2000);
    } catch (...) {
    }
    co_await nextLoopTurn();
    if (!engine)
        co_return;
    try {
        co_await engine->dispose();
    } catch (...) {
    }
    if (engine)
        engine->deleteLater();
}

QCoro::Task<bool> waitForDuration(QPointer<PlayerEngine> engine, qint64 timeoutMs)
{
    const qint64 until = Clock::instance().nowMs() + timeoutMs;
    while (engine && Clock::instance().nowMs() < until) {
        if (engine->duration() > 0)
            co_return true;
        co_await Clock::instance().delay(100);
    }
    co_return engine && engine->duration() > 0;
}

QCoro::Task<bool> safeSeek(QPointer<PlayerEngine> engine, qint64 positionMs)
{
    if (!engine)
        co_return false;
    if (engine->duration() <= 0) {
        const bool came = co_await waitForDuration(engine, 4000);
        if (!came || !engine)
            co_return false;
    }
    const qint64 target = std::clamp<qint64>(positionMs, 0, engine->duration());
    try {
        co_await engine->seek(target);
    } catch (...) {
        co_return false;
    }
    co_return true;
}
