/*
 * Runs two timed jobs for a page: renewing the playback token before it expires and counting down
 * to the next episode. attachManifest starts the renewal cycle, in which a timer calls renewToken,
 * and its outcome sets the next timer or a retry. A changed stream URL is passed to the page
 * through onRenewed. The countdown re-arms a one-second timer and uses a generation number to
 * ignore ticks of a replaced countdown. resetForPage ends both jobs.
 */
#include "app/features/feature_video_player/presentation/player_session_controller.h"

#include "app/core/api/v2_playback_service.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QPointer>

namespace {
constexpr int countdownStart = 5;
constexpr int stillWatchingAfter = 3;
} // namespace

PlayerSessionController::PlayerSessionController(QObject *parent) : QObject(parent) {}

PlayerSessionController::~PlayerSessionController()
{
    // Deleted with the playback: no renewal may reach a closed page.
    onRenewed = nullptr;
    m_renewalTimer.stop();
    m_countdownTimer.stop();
}

void PlayerSessionController::attachManifest(std::optional<PlaybackManifest> next)
{
    manifest = std::move(next);
    renewFailures = 0;
    scheduleRenewal(manifest);
}

// With an expiry 600 s away the timer is set to 480 s. After a renewal whose new expiry is only
// 130 s away, the computed 10 s is raised to 30 s. A manifest without a valid expiry leaves the
// timer stopped.
void PlayerSessionController::scheduleRenewal(const std::optional<PlaybackManifest> &of, bool afterRenewal)
{
    m_renewalTimer.stop();
    if (!of || !of->expiresAt || !of->expiresAt->isValid())
        return;
    qint64 delay = of->expiresAt->toMSecsSinceEpoch() - renewLeadMs - Clock::instance().nowMs();
    if (afterRenewal)
        delay = std::max(delay, minRenewGapMs);
    QPointer<PlayerSessionController> self(this);
    const auto renew = [self] {
        if (self)
            startDetached(self->renewToken(), QStringLiteral("token renewal"));
    };
    // Only a first schedule can get here, as the minimum gap makes the delay positive after a
    // renewal.
    if (delay < 0) {
        renew();
        return;
    }
    m_renewalTimer.start(delay, renew);
}

// The caller has already counted the failure, so the first and second are retried and the third
// ends the attempts until the counter is set back to 0.
void PlayerSessionController::retryRenewal(qint64 ms)
{
    if (renewFailures >= maxRenewFailures)
        return;
    m_renewalTimer.stop();
    QPointer<PlayerSessionController> self(this);
    m_renewalTimer.start(ms, [self] {
        if (self)
            startDetached(self->renewToken(), QStringLiteral("token renewal"));
    });
}

// The session id and token are copied before the request, because the manifest may be replaced
// while it runs. The copied id then shows whether the answer still belongs to the current
// manifest.
QCoro::Task<> PlayerSessionController::renewToken()
{
    QPointer<PlayerSessionController> self(this);
    const QString oldUrl = manifest ? manifest->streamUrl : QString();
    // The session renewed is the manifest's own, whatever session is stored
    // at the moment.
    std::optional<QString> sessionId;
    std::optional<QString> token;
    if (manifest && !manifest->sessionId.isEmpty())
        sessionId = manifest->sessionId;
    if (manifest && !manifest->playbackToken.isEmpty())
        token = manifest->playbackToken;
    try {
        auto playback = locator().getShared<V2PlaybackService>();
        const std::optional<PlaybackManifest> answer = co_await playback->renew(sessionId, token);
        if (!self)
            co_return;
        // A newer manifest came while the renewal ran: this answer is stale.
        const QString nowSession = manifest ? manifest->sessionId : QString();
        if (sessionId.value_or(QString()) != nowSession)
            co_return;
        // An answer with only a new expiry is a success: the URL stays and the token is simply
        // valid for longer.
        if (!answer || (answer->streamUrl.isEmpty() && !answer->expiresAt)) {
            ++renewFailures;
            debugLog(QStringLiteral("Token renew returned empty (failures=%1)").arg(renewFailures));
            retryRenewal(emptyRetryMs);
            co_return;
        }
        renewFailures = 0;
        PlaybackManifest merged;
        if (manifest) {
            // Starting from the current manifest keeps the fields a renewal does not update, such
            // as the session id. Token and URL are replaced only by non-empty values.
            merged = *manifest;
            merged.expiresAt = answer->expiresAt;
            if (!answer->playbackToken.isEmpty())
                merged.playbackToken = answer->playbackToken;
            if (!answer->streamUrl.isEmpty())
                merged.streamUrl = answer->streamUrl;
        } else {
            merged = *answer;
        }
        manifest = merged;
        scheduleRenewal(manifest, true);
        // The player can keep its open stream when the URL is the same, so the callback is
        // skipped.
        if (!oldUrl.isEmpty() && oldUrl == merged.streamUrl) {
            debugLog(QStringLiteral("Token renewed in-place (URL unchanged)"));
            co_return;
        }
        if (onRenewed) {
            // A local copy keeps the function alive while it is awaited, even if onRenewed is
            // replaced or cleared meanwhile.
            const auto callback = onRenewed;
            co_await callback(merged);
        }
    } catch (...) {
        if (!self)
            co_return;
        ++renewFailures;
        debugLog(QStringLiteral("Token renew failed: ") + describeException(std::current_exception()));
        retryRenewal(errorRetryMs);
    }
}

void PlayerSessionController::startAutoNextCountdown(std::function<void()> action)
{
    // A new number makes any tick of an earlier countdown return without effect.
    const int generation = ++autoNextToken;
    m_autoNextAction = std::move(action);
    m_autoNextVisible = true;
    m_autoNextSeconds = countdownStart;
    Q_EMIT autoNextChanged();
    m_countdownTimer.stop();
    QPointer<PlayerSessionController> self(this);
    m_countdownTimer.start(1000, [self, generation] {
        if (self)
            self->countdownTick(generation);
    });
}

// Four ticks lower the display from 5 to 1, and the fifth hides it and runs the action.
void PlayerSessionController::countdownTick(int generation)
{
    if (autoNextToken != generation || !m_autoNextVisible)
        return;
    if (m_autoNextSeconds > 1) {
        --m_autoNextSeconds;
        Q_EMIT autoNextChanged();
        QPointer<PlayerSessionController> self(this);
        m_countdownTimer.start(1000, [self, generation] {
            if (self)
                self->countdownTick(generation);
        });
        return;
    }
    m_autoNextVisible = false;
    Q_EMIT autoNextChanged();
    // The action is moved out and the member cleared before the call, so the action may start
    // another countdown without its new action being wiped. Nothing is touched afterwards.
    const auto action = std::move(m_autoNextAction);
    m_autoNextAction = nullptr;
    if (action)
        action();
}

bool PlayerSessionController::countFinalCompletion()
{
    ++stillWatchingCount;
    if (stillWatchingCount >= stillWatchingAfter)
        stillWatchingCount = 0;
    return stillWatchingCount >= stillWatchingAfter;
}

// Raising the number also disarms a tick that has already been queued. The signal is sent only
// when a countdown was showing.
void PlayerSessionController::cancelAutoNext()
{
    ++autoNextToken;
    m_autoNextAction = nullptr;
    m_countdownTimer.stop();
    if (m_autoNextVisible) {
        m_autoNextVisible = false;
        Q_EMIT autoNextChanged();
    }
}

void PlayerSessionController::resetForPage()
{
    cancelAutoNext();
    if (m_autoNextSeconds != 5) {
        m_autoNextSeconds = 5;
        Q_EMIT autoNextChanged();
    }
    if (m_weakNetwork) {
        m_weakNetwork = false;
        Q_EMIT weakNetworkChanged();
    }
    stillWatchingCount = 0;
    renewFailures = 0;
    onRenewed = nullptr;
    // With no manifest, the answer to a running renewal of a named session no longer matches and
    // is dropped.
    manifest.reset();
    m_renewalTimer.stop();
}
