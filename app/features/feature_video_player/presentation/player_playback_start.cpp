/*
 * Takes a page from its route arguments to a playing stream, with an optional ad before it.
 * prepareAndStartPlayback settles the video, the resume point and the URL, then runPrerollGate
 * either starts the stream or shows an ad. While a custom ad runs, the movie may already be
 * opening in the background, so m_adShowing, m_contentPreloaded and m_startContentAfterAd decide
 * whether onAdFinished or startMainStream makes the final play call. Coroutines can outlive the
 * page, which is why the object and the disposed flag are checked again after waits.
 */
#include "app/features/feature_video_player/presentation/player_playback_start.h"

#include "app/core/ads/ads_gate.h"
#include "app/core/ads/mobile_ads_service.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/seams_player.h"
#include "app/core/services/seams_watch_party.h"
#include "app/core/widgets/premium_subscription_dialog.h"
#include "app/features/feature_video_player/domain/player_engine_steps.h"
#include "app/features/feature_video_player/domain/player_stream_cache_profile.h"
#include "app/features/feature_video_player/presentation/playback_preroll_decision.h"
#include "app/features/feature_video_player/presentation/player_page_context.h"
#include "app/features/feature_video_player/presentation/player_party_rules.h"
#include "app/features/feature_video_player/presentation/player_playback_watch.h"
#include "app/features/feature_video_player/presentation/player_resume_prompt.h"
#include "app/features/feature_video_player/presentation/player_route_arguments.h"
#include "app/features/feature_video_player/presentation/player_stream_source.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QPointer>
#include <QTimer>

PlayerPlaybackStart::PlayerPlaybackStart(PlayerPageContext &page, PlayerStreamSource &stream, PlayerResumePrompt &resume,
                                         PlayerPlaybackWatch &watch, QObject *pageObject, QObject *parent)
    : QObject(parent), m_page(page), m_stream(stream), m_resume(resume), m_watch(watch), m_pageObject(pageObject)
{
}

QCoro::Task<> PlayerPlaybackStart::prepareAndStartPlayback()
{
    QPointer<PlayerPlaybackStart> self(this);
    PlaybackContent &content = m_page.content;
    if (!content.currentVideo)
        content.currentVideo = content.sourceVideo;
    if (!content.episodes.isEmpty())
        content.setCurrentEpisodeVideo(content.episodeIndex);
    // Applied before the URL check below, so ensureStreamUrl is awaited only if there is still no
    // URL afterwards.
    if (auto given = manifestArgument(content.arguments.value(PlayerArgs::playbackManifest)))
        m_stream.applyManifest(*given);

    // A party's playback follows the host, not the viewer's history.
    if (!isPartyPlayback(content.arguments))
        co_await m_resume.loadResumePoint();
    // The page's content may be gone with this object, so nothing of it is read before this check.
    if (!self)
        co_return;
    if (!content.currentStreamUrl || content.currentStreamUrl->isEmpty())
        co_await m_stream.ensureStreamUrl();
    if (!self || m_page.flags.disposed)
        co_return;
    co_await runPrerollGate();
    if (self)
        Q_EMIT changed();
}

QCoro::Task<> PlayerPlaybackStart::runPrerollGate()
{
    const PlaybackContent &content = m_page.content;
    const bool subscriberActive = content.manifest && content.manifest->subscriptionActive;
    if (content.manifest)
        AdsGate::noteManifestEntitlement(subscriberActive);

    // Empty both when the video has no type and when its type holds no value.
    const auto accessOf = [](const Video &v) -> std::optional<VideoTypeEnum> {
        if (v.video_type && v.video_type->value)
            return v.video_type->value;
        return std::nullopt;
    };
    const std::optional<Video> &current = content.currentVideo;
    std::optional<VideoTypeEnum> access = current ? accessOf(*current) : std::nullopt;
    // An episode without its own type takes that of its series.
    if (!access && current && current->seriesVideo)
        access = accessOf(*current->seriesVideo);
    // A title whose type stays unknown counts as not paid, so neither the daily quota nor ad
    // counting applies to it.
    m_paidTitle = !subscriberActive && access && *access != VideoTypeEnum::free;
    m_adCounted = false;

    bool preWatched = false;
    if (AdsGate *gate = locator().find<AdsGate>())
        preWatched = gate->consumePrerollWatchedMarker();
    const PlaybackPrerollDecision decision = PlaybackPrerollDecision::decide(
        platformSupportsPreroll, m_prerollDecided, isExactlyTrue(content.arguments.value(PlayerArgs::isLocal)),
        isPartyPlayback(content.arguments), preWatched, content.manifest ? content.manifest->ad : std::nullopt,
        subscriberActive);

    MobileAdsService *ads = locator().find<MobileAdsService>();
    // The quota matters only where an ad would be shown for a paid title. This path ends at the
    // subscription dialog and does not start the stream.
    if (decision.showsAd() && m_paidTitle && ads && ads->isDailyAdQuotaReached()) {
        m_prerollDecided = true;
        m_adShowing = false;
        co_await onDailyAdQuotaReached();
        co_return;
    }
    if (decision.showsAd()) {
        const VideoAdConfig ad = decision.ad.value_or(defaultPrerollAdConfig());
        m_prerollDecided = true;
        // Must be set before the preload starts below, since startMainStream reads it to hold the
        // movie back.
        m_adShowing = true;
        m_contentPreloaded = false;
        const bool adNetwork = ad.provider == QLatin1String("admob");
        const bool customVideo = ad.provider == QLatin1String("custom_video");
        // The movie waits for the ad's end with "admob", or with "custom_video" that has no URL
        // but allows the fallback. Other ads preload it: "custom_video" with a URL opens the
        // movie, without autoplay, while the ad is on screen.
        if (!adNetwork && (!customVideo || (ad.videoUrl && !ad.videoUrl->isEmpty()) || !ad.fallbackToAdmob)) {
            m_startContentAfterAd = false;
            debugLog(QStringLiteral("🎬 [Ad] Playing custom video ad (background movie preloading)..."));
            // Detached, because awaiting it here would delay the ad until the movie had opened.
            startDetached(startMainStream(false), QStringLiteral("preloading main stream"));
        } else {
            m_startContentAfterAd = true;
            debugLog(QStringLiteral("🎬 [Ad] Entering ad mode (proxy active during ad, content video deferred)..."));
        }
        co_await showAd(ad);
        co_return;
    }
    m_prerollDecided = true;
    m_adShowing = false;
    co_await startMainStream(true);
}

QCoro::Task<> PlayerPlaybackStart::showAd(VideoAdConfig ad)
{
    m_adShowing = true;
    const bool hasVideo = ad.videoUrl && !ad.videoUrl->isEmpty();
    // No ad network on this build: an ad-network ad shows its own video when
    // it has one, else ends at once.
    if (hasVideo) {
        debugLog(QStringLiteral("🎬 [Ad] Showing custom video ad"));
        countAdView();
        // With a view for the ad, the coroutine ends here and onCustomAdFinished continues the
        // flow later. Without one, the ad counts as finished right away.
        if (findSeam<PlayerAdView>()) {
            m_adConfig = ad;
            Q_EMIT changed();
            co_return;
        }
    }
    co_await onAdFinished();
}

void PlayerPlaybackStart::countAdView()
{
    // At most one count per run of the gate, which resets m_adCounted.
    if (!m_paidTitle || m_adCounted)
        return;
    m_adCounted = true;
    if (MobileAdsService *ads = locator().find<MobileAdsService>())
        startDetached(ads->recordAdWatch(), QStringLiteral("ad watch count"));
}

QCoro::Task<> PlayerPlaybackStart::onDailyAdQuotaReached()
{
    co_await showPremiumSubscriptionDialog(
        QStringLiteral("سهمیهٔ تبلیغ امروز تمام شد"),
        QStringLiteral("تعداد تبلیغ‌های مجاز امروز شما به پایان رسیده است. برای تماشای این محتوا اشتراک تهیه کنید."));
    // Runs from the event loop after this coroutine has moved on; the router is the context
    // object, so the navigation does not depend on this object still living.
    QTimer::singleShot(0, &Router::instance(), [] { Router::instance().toNamed(AppRoutes::plans); });
}

void PlayerPlaybackStart::onCustomAdFinished()
{
    // m_adConfig also marks an ad on screen: a second report, say a skip just after the end, finds
    // it empty and does nothing.
    if (!m_adConfig)
        return;
    debugLog(QStringLiteral("🎬 [Ad] Custom video ad finished or skipped"));
    m_adConfig.reset();
    Q_EMIT changed();
    startDetached(onAdFinished(), QStringLiteral("ad finished"));
}

QCoro::Task<> PlayerPlaybackStart::onAdFinished()
{
    if (m_page.flags.disposed || !m_adShowing)
        co_return;
    // Cleared before any stream call, because startMainStream would otherwise open paused and wait
    // for an ad that is over.
    m_adShowing = false;
    m_adConfig.reset();
    Q_EMIT changed();
    if (m_startContentAfterAd) {
        m_startContentAfterAd = false;
        debugLog(QStringLiteral("🎬 [Playback] Ad finished. Starting content video now..."));
        co_await startMainStream(true);
    } else if (m_contentPreloaded) {
        debugLog(QStringLiteral("🎬 [Playback] Ad finished and main movie was already preloaded! Playing immediately..."));
        try {
            co_await m_page.engine.engine()->play();
        } catch (...) {
            debugLog(QStringLiteral("⚠️ [Playback] player.play failed after ad: ")
                     + describeException(std::current_exception()));
        }
    } else {
        // Nothing to start here: the running startMainStream finds m_adShowing false once the
        // movie is open and plays it itself.
        debugLog(QStringLiteral("🎬 [Playback] Ad finished, waiting for background movie preloading to complete..."));
    }
}

// Opens the current URL, restores the position and then plays, pauses for the ad or hands over to
// the party. An engine that cannot be had or opened is logged and ends the start, without an
// exception for the caller.
QCoro::Task<> PlayerPlaybackStart::startMainStream(bool autoPlay)
{
    if (m_page.flags.disposed)
        co_return;
    QPointer<PlayerPlaybackStart> self(this);
    PlaybackContent &content = m_page.content;
    PlaybackFlags &flags = m_page.flags;
    if (!content.currentStreamUrl || content.currentStreamUrl->isEmpty()) {
        co_await m_stream.ensureStreamUrl();
        if (!self || flags.disposed)
            co_return;
        if (!content.currentStreamUrl || content.currentStreamUrl->isEmpty()) {
            debugLog(QStringLiteral("🎬 [Episode] Cannot start playback: empty URL"));
            co_return;
        }
    }
    // A copy, so the address opened stays the same even if the content changes during the waits.
    const QString url = *content.currentStreamUrl;
    m_resume.rearm();
    m_watch.clearNextEpisodePrompt();
    m_page.marks.reset();
    // Stays set until the stream is open or has failed; the early exits below clear it while this
    // object still lives.
    flags.openingMedia = true;

    WatchPartyPlayback *party = locator().find<WatchPartyPlayback>();
    const bool pauseUntilReady = isExactlyTrue(content.arguments.value(PlayerArgs::watchPartyPauseUntilReady));
    const bool partyInProgress = party && party->isPartyInProgress();
    const bool inlineParty = party && party->isWatchPartyInlinePlayback();

    QPointer<PlayerEngine> engine;
    try {
        engine = m_page.engine.engine();
    } catch (...) {
        flags.openingMedia = false;
        debugLog(QStringLiteral("🎬 [Playback] player.open failed: ") + describeException(std::current_exception()));
        co_return;
    }
    // A downloaded file is recognised by its path being the very URL to open; it gets no stream
    // cache profile.
    const bool isLocalFile = content.localPath && !content.localPath->isEmpty() && *content.localPath == url;
    if (!isLocalFile)
        co_await applyStreamCacheProfile(engine, PlayerStreamCacheProfile::defaultProfile());
    if (!self || flags.disposed || !engine) {
        if (self)
            flags.openingMedia = false;
        co_return;
    }
    debugLog(QStringLiteral("🎬 [Playback] opening %1").arg(urlForLog(url)));
    try {
        // Plays at once only if asked to, with no ad showing and no party still to wait for. With
        // pauseUntilReady set and no party in progress it opens paused even when autoPlay is true.
        co_await engine->open(url, autoPlay && !m_adShowing && !(pauseUntilReady && !partyInProgress));
        if (self && !flags.disposed && engine && !isLocalFile)
            co_await applyStreamCacheProfile(engine, PlayerStreamCacheProfile::defaultProfile());
    } catch (...) {
        if (self)
            flags.openingMedia = false;
        debugLog(QStringLiteral("🎬 [Playback] player.open failed: ") + describeException(std::current_exception()));
        co_return;
    }
    if (!self || flags.disposed || !engine) {
        if (self)
            flags.openingMedia = false;
        co_return;
    }

    // Attached only after a successful open, so a failed start leaves the watch untouched.
    m_watch.attach();
    if (party)
        party->attachWatchPartySync(engine);

    // The inline party player takes its position from the party.
    if (inlineParty) {
        flags.openingMedia = false;
    } else {
        const std::optional<PlaybackManifest> &manifest = content.manifest;
        // The manifest's position wins if it is past the threshold, else the loaded resume point
        // is taken, which may itself be too small and is tested again below.
        const int resume = manifest && manifest->resumePositionSec > PlayerResumePrompt::resumeThresholdSec
                               ? int(manifest->resumePositionSec)
                               : m_resume.resumeAt();
        flags.openingMedia = false;
        m_page.marks.restart(m_page.engineDurationMs());
        if (resume > PlayerResumePrompt::resumeThresholdSec) {
            // The seek needs a known duration; if none arrives in time, playback goes on without
            // seeking.
            const bool hasDuration = co_await waitForDuration(engine, 4000);
            if (!self || flags.disposed || !engine)
                co_return;
            if (hasDuration) {
                m_resume.setResumeAt(resume);
                // Seconds to milliseconds: a resume point of 90 seeks to 90000. The product is
                // 64-bit, so long positions cannot overflow an int.
                co_await safeSeek(engine, qint64(resume) * 1000);
                if (!self || flags.disposed || !engine)
                    co_return;
            }
        }
    }

    if (pauseUntilReady) {
        // A party already in progress keeps its playback running; otherwise the picture is held
        // until the party starts it.
        if (!partyInProgress) {
            try {
                co_await engine->pause();
            } catch (...) {
            }
        }
        if (self && party) {
            party->markPlaybackReady();
            co_await party->onWatchPartyPlayerOpened(m_pageObject);
        }
        // Leaves before the play call at the end, so this start does not override the party.
        co_return;
    }

    // Set with no wait before the ad check, so exactly one side plays: an ad still showing finds
    // the movie preloaded when it ends, and an ad already over leads to the play call below.
    m_contentPreloaded = true;
    if (m_adShowing) {
        debugLog(QStringLiteral("🎬 [Playback] Main movie buffered & paused at position (%1s). Waiting for ad to finish...")
                     .arg(m_resume.resumeAt()));
        try {
            // A failed pause is ignored: the movie counts as preloaded either way, and
            // onAdFinished will call play.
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
