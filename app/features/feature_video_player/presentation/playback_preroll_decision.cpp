/*
 * Picks the pre-roll step from a row of yes/no facts and the manifest's ad, and supplies the
 * built-in ad. The checks that skip come first, so the ad matters only for a viewer whom none of
 * them exempts.
 */
#include "app/features/feature_video_player/presentation/playback_preroll_decision.h"

#include "app/core/config/app_settings.h"

PlaybackPrerollDecision PlaybackPrerollDecision::decide(bool platformSupports, bool alreadyChecked, bool isLocal,
                                                        bool inWatchParty, bool preWatched,
                                                        std::optional<VideoAdConfig> ad, bool subscriberActive)
{
    using A = PlaybackPrerollAction;
    using R = PlaybackPrerollReason;
    // The order also decides the reported reason: a local file played in a watch party yields
    // local, not watchParty.
    if (alreadyChecked)
        return {A::skipToContent, R::alreadyChecked, std::nullopt};
    if (preWatched)
        return {A::skipToContent, R::preWatched, std::nullopt};
    if (isLocal)
        return {A::skipToContent, R::local, std::nullopt};
    if (inWatchParty)
        return {A::skipToContent, R::watchParty, std::nullopt};
    if (!platformSupports)
        return {A::skipToContent, R::platformSkip, std::nullopt};
    // An active subscriber skips whatever ad was passed in; the ad's own showForSubscribers is not
    // read here.
    if (subscriberActive)
        return {A::skipToContent, R::subscriberExempt, std::nullopt};
    // Without a server ad the result carries the built-in one, so `ad` is filled whenever
    // showsAd() is true.
    if (!ad)
        return {A::showDefaultAdmob, R::freeUserDefaultAdmob, defaultPrerollAdConfig()};
    return {A::showServerAd, R::freeUserServerAd, ad};
}

VideoAdConfig defaultPrerollAdConfig()
{
    VideoAdConfig config;
    config.campaignId = QStringLiteral("default_admob");
    config.provider = QStringLiteral("admob");
    config.placement = QStringLiteral("preroll");
    config.ctaText = QStringLiteral("مشاهده پیشنهاد");
    config.skipOffsetSec = 5;
    config.admobAdType = QStringLiteral("interstitial");
    config.fallbackToAdmob = true;
    config.showForSubscribers = false;
    config.admobUnitId = AppSettings::prerollInterstitialUnitId;
    config.fallbackAdmobUnitId = AppSettings::prerollFallbackInterstitialUnitId;
    return config;
}
