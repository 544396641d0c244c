#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"

#include "app/core/ads/ads_gate.h"
#include "app/core/ads/mobile_ads_service.h"
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_playback_service.h"
#include "app/core/data/records/dictionary_database_helper.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams.h"
#include "app/core/widgets/premium_subscription_dialog.h"
#include "app/features/feature_video_player/data/repository/video_player_repository.h"
#include "app/features/feature_video_player/domain/player_stream_cache_profile.h"
#include "app/features/feature_video_player/presentation/playback_preroll_decision.h"
#include "app/features/feature_video_player/presentation/player_engine_factory.h"
#include "app/features/feature_video_player/presentation/player_route_arguments.h"
#include "app/features/feature_video_player/presentation/player_satellites.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "app/core/utils/record_json.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/json_value.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QTimer>
#include <QUrl>

#include <cmath>

namespace {
constexpr int resumeThresholdSec = 30;

QString decimal(qint64 value) { return QString::number(value); }

bool inParty(const QVariantMap &arguments)
{
    WatchPartyPlayback *party = locator().find<WatchPartyPlayback>();
    if (!party)
        return false;
    return party->isWatchPartyInlinePlayback() || party->isInWatchPartyPlayback(arguments);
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
    // The completion handler (auto-next, final completion) comes with the
    // playing session; the subscription is held from here.
    m_completedSubscription = connect(engine, &PlayerEngine::playbackCompleted, this, [] {});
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

    if (m_player && m_player->duration() > 0)
        knownDurationMs = m_player->duration();
}

void NewPageVideoPlayerController::applyManifest(const PlaybackManifest &next)
{
    manifest = next;
    if (!next.streamUrl.isEmpty())
        currentStreamUrl = next.streamUrl;
    // The skip markers and the renewal hand-over come with the playing
    // session; the satellites already hold the manifest's windows.
    if (auto *skip = ControllerRegistry::instance().get<PlayerSkipController>())
        skip->setMarkers(next.intro, next.recap);
    if (auto *session = ControllerRegistry::instance().get<PlayerSessionController>())
        session->attachManifest(next);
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
