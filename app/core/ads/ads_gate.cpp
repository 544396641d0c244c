/*
 * Decides whether a video may start, offering a subscription when it may not, and keeps a
 * short-lived marker of a watched pre-roll. check joins concurrent callers onto one run of
 * runCheck, which clears the marker before it looks at the entitlement. Later, markPrerollWatched
 * sets the marker and consumePrerollWatchedMarker spends it.
 */
#include "app/core/ads/ads_gate.h"

#include "app/core/ads/mobile_ads_service.h"
#include "toolkit/service_registry.h"
#include "app/core/services/streaming_entitlement.h"
#include "app/core/widgets/premium_subscription_dialog.h"
#include "platform/clock.h"
#include "platform/debug_log.h"

QCoro::Task<bool> showPaidContentDialog()
{
    MobileAdsService &ads = locator().get<MobileAdsService>();
    const bool quotaExhausted = ads.isAdQuotaExhausted();
    const bool canWatchWithAds = ads.canWatchWithAds();
    QString message = PaidContentDialog::message;
    if (quotaExhausted)
        message += QStringLiteral("\n\n") + PaidContentDialog::quotaMessage;
    // Owned jointly by this coroutine and the callback, so the callback can write to it however
    // long the dialog keeps it.
    auto chosen = std::make_shared<bool>(false);
    std::function<void()> watchWithAds;
    if (canWatchWithAds)
        watchWithAds = [chosen] { *chosen = true; };
    co_await showPremiumSubscriptionDialog(PaidContentDialog::title, message, watchWithAds);
    co_return *chosen;
}

QCoro::Task<bool> AdsGate::check(Video video)
{
    // A finished run is not reused: the next call checks afresh.
    if (!m_running || m_running->isDone())
        m_running = SharedTask<bool>::start(runCheck(std::move(video)));
    // A copy: the slot may be replaced by a later check once this one is done.
    const SharedTask<bool> running = *m_running;
    co_return co_await running.wait();
}

QCoro::Task<bool> AdsGate::runCheck(Video video)
{
    m_prerollWatchedAt.reset();
    // An unknown entitlement is an empty optional, which does not equal true, so it leads to the
    // dialog as well.
    if (!needsPremiumUpsell(video) || lastStreamingEntitlement() == true)
        co_return true;
    try {
        co_await showPremiumSubscriptionDialog();
    } catch (...) {
        // A dialog failure is logged and still answers false, so the error does not reach the
        // callers sharing this run.
        logWarning(QStringLiteral("[Ad] subscription dialog failed: ") + describeException(std::current_exception()));
    }
    co_return false;
}

void AdsGate::noteManifestEntitlement(std::optional<bool> allowed)
{
    setLastStreamingEntitlement(allowed, StreamingEntitlementSource::playbackManifest);
}

void AdsGate::markPrerollWatched() { m_prerollWatchedAt = Clock::instance().now(); }

bool AdsGate::consumePrerollWatchedMarker()
{
    const std::optional<QDateTime> marker = m_prerollWatchedAt;
    // Cleared before the age test, so a marker that is too old is spent too.
    m_prerollWatchedAt.reset();
    if (!marker)
        return false;
    // A negative age means the clock was set back after marking, and the marker is refused. An age
    // of exactly 120000 ms still counts.
    const qint64 age = marker->msecsTo(Clock::instance().now());
    return age >= 0 && age <= prerollMarkerMaxAgeMs;
}
