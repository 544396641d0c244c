/*
 * Runs one pre-roll ad from its configuration to its end. The ad can arrive before or after the
 * view is complete; either way queueStart posts a single start, which creates the engine and goes
 * on to startAd. From then on the engine's signals drive it: positions update the countdown and
 * send the start and quartile events, while completion, a playback error, a failed open and the
 * load timer lead to _finish. The flag m_finished makes that ending happen once, and the
 * destructor alone releases the engine.
 */
#include "app/features/feature_video_player/presentation/custom_video_ad_view_state.h"

#include "app/core/security/external_link_opener.h"
#include "app/core/utils/persian_digits.h"
#include "app/features/feature_video_player/domain/player_engine_steps.h"
#include "app/features/feature_video_player/domain/video_ad_analytics_service.h"
#include "app/features/feature_video_player/presentation/player_engine_factory.h"
#include "platform/debug_log.h"
#include "platform/media_engine.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <algorithm>

CustomVideoAdViewState::CustomVideoAdViewState(QObject *parent) : QObject(parent) {}

// Unsubscribing comes before the release, since signals sent during the engine's shutdown could
// otherwise call handlers of a view that is being destroyed.
CustomVideoAdViewState::~CustomVideoAdViewState()
{
    m_loadTimer.stop();
    unsubscribe();
    releaseEngine();
}

void CustomVideoAdViewState::setAdConfig(const QVariantMap &config)
{
    // The ad of a view is the one it started with.
    if (m_created || m_configMap == config)
        return;
    m_configMap = config;
    m_config = VideoAdConfig::fromJson(config);
    Q_EMIT configChanged();
    if (m_complete)
        queueStart();
}

void CustomVideoAdViewState::setSessionId(const QString &sessionId)
{
    if (m_sessionId == sessionId)
        return;
    m_sessionId = sessionId;
    Q_EMIT configChanged();
}

QString CustomVideoAdViewState::countdownText() const
{
    return QStringLiteral("امکان رد کردن تا ") + toPersianDigits(QString::number(m_secondsToSkip))
           + QStringLiteral(" ثانیه دیگر");
}

double CustomVideoAdViewState::progress() const
{
    // Without a known duration the progress stays at 0, which also avoids dividing by zero; 12000
    // ms of 30000 gives 0.4.
    if (m_duration < 1)
        return 0;
    return std::clamp(double(m_position) / double(m_duration), 0.0, 1.0);
}

void CustomVideoAdViewState::componentComplete()
{
    m_complete = true;
    queueStart();
}

void CustomVideoAdViewState::queueStart()
{
    if (m_startQueued || m_created || m_configMap.isEmpty())
        return;
    // Never set back, so another configuration arriving before start runs replaces the ad without
    // posting a second start.
    m_startQueued = true;
    QMetaObject::invokeMethod(this, &CustomVideoAdViewState::start, Qt::QueuedConnection);
}

void CustomVideoAdViewState::start()
{
    if (m_created || m_finished)
        return;
    // Set before the engine is tried, so a failed creation is not attempted again.
    m_created = true;
    // An offset of 5 begins with 5 seconds to wait; an ad with an offset of 0 may be skipped at
    // once.
    m_secondsToSkip = int(m_config.skipOffsetSec);
    m_canSkip = m_config.skipOffsetSec < 1;
    try {
        ensurePlayerEngineInitialized();
        PlayerEngineFactory *factory = locator().find<PlayerEngineFactory>();
        MediaEngineFactory fallback;
        m_engine = (factory ? factory : &fallback)->createWith(adEngineOptions());
        // The shutdown deletes it, after the view may be gone.
        m_engine->setParent(nullptr);
    } catch (...) {
        debugLog(QStringLiteral("⚠️ [CustomVideoAd] Error opening ad video: ")
                 + describeException(std::current_exception()));
        Q_EMIT stateChanged();
        _finish();
        return;
    }
    Q_EMIT engineChanged();
    Q_EMIT stateChanged();
    startAd();
}

void CustomVideoAdViewState::startAd()
{
    const QString url = m_config.videoUrl.value_or(QString());
    if (url.isEmpty()) {
        debugLog(QStringLiteral("🎬 [CustomVideoAd] Video URL is empty, skipping"));
        _finish();
        return;
    }
    QPointer<CustomVideoAdViewState> self(this);
    m_loadTimer.start(loadTimeoutMs, [self] {
        if (!self || self->m_startSent || self->m_finished)
            return;
        debugLog(QStringLiteral("⏱️ [CustomVideoAd] Ad load timed out after 4s, proceeding to main video"));
        self->_finish();
    });
    // Reached only with an engine and a video address, so an ad that fails earlier reports no
    // impression.
    track(QStringLiteral("impression"));
    // The handlers are connected before openAd runs, so a signal sent during the open is not lost.
    m_positionSubscription = connect(m_engine, &PlayerEngine::positionChanged, this, &CustomVideoAdViewState::onPosition);
    m_completedSubscription = connect(m_engine, &PlayerEngine::completedChanged, this, [this](bool completed) {
        if (completed)
            _finish();
    });
    // libmpv takes the open at once and tells later that the media cannot be
    // played: that is the open's failure.
    m_errorSubscription = connect(m_engine, &PlayerEngine::playbackError, this, [this](const QString &message) {
        debugLog(QStringLiteral("⚠️ [CustomVideoAd] Error opening ad video: ") + message);
        _finish();
    });
    startDetached(openAd(url), QStringLiteral("ad open"));
}

QCoro::Task<> CustomVideoAdViewState::openAd(QString url)
{
    QPointer<CustomVideoAdViewState> self(this);
    QPointer<PlayerEngine> engine = m_engine;
    QString failure;
    try {
        if (!engine)
            throw PlayerEngineError(QStringLiteral("the ad's engine is gone"));
        co_await engine->open(url, true);
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    // The view may have been destroyed while the open was pending, so self is checked before a
    // member is touched. After a successful open the engine's signals take over.
    if (!self || failure.isEmpty())
        co_return;
    debugLog(QStringLiteral("⚠️ [CustomVideoAd] Error opening ad video: ") + failure);
    _finish();
}

void CustomVideoAdViewState::onPosition(qint64 position)
{
    if (m_finished || !m_engine)
        return;
    m_position = position;
    m_duration = m_engine->duration();
    // The division drops part seconds: with an offset of 5, position 4999 leaves 1 second and 5000
    // leaves 0, which allows the skip.
    const qint64 remaining = m_config.skipOffsetSec - position / 1000;
    m_secondsToSkip = int(std::max<qint64>(remaining, 0));
    m_canSkip = remaining <= 0;
    if (!m_startSent && position > 200) {
        m_startSent = true;
        m_loadTimer.stop();
        track(QStringLiteral("start"));
    }
    if (m_duration >= 1000) {
        const double done = double(position) / double(m_duration);
        const std::pair<double, std::pair<bool *, const char *>> quartiles[] = {
            {0.25, {&m_firstQuartileSent, "first_quartile"}},
            {0.5, {&m_midpointSent, "midpoint"}},
            {0.75, {&m_thirdQuartileSent, "third_quartile"}},
        };
        // The flags let each mark go out once. A jump sends the marks it passed together: at 16000
        // of 20000 ms, 0.8 passes all three, and those not yet sent go out in order.
        for (const auto &[at, mark] : quartiles) {
            if (done >= at && !*mark.first) {
                *mark.first = true;
                track(QString::fromLatin1(mark.second));
            }
        }
    }
    Q_EMIT stateChanged();
}

void CustomVideoAdViewState::_finish(bool skipped)
{
    if (m_finished)
        return;
    // Set before anything is tracked or emitted, so a handler that calls _finish again returns at
    // the check above.
    m_finished = true;
    m_loadTimer.stop();
    unsubscribe();
    if (skipped) {
        track(QStringLiteral("skip"));
    } else if (m_startSent && !m_completeSent) {
        // An ad that never played is not reported as completed.
        m_completeSent = true;
        track(QStringLiteral("complete"));
    }
    Q_EMIT stateChanged();
    Q_EMIT finished();
}

void CustomVideoAdViewState::_toggleMute()
{
    m_muted = !m_muted;
    if (m_engine)
        startDetached(m_engine->setVolume(m_muted ? 0 : 100), QStringLiteral("ad volume"));
    Q_EMIT stateChanged();
}

void CustomVideoAdViewState::_handleCtaClick()
{
    const QString url = m_config.clickUrl.value_or(QString());
    if (url.isEmpty())
        return;
    // Sent before the link is tried, so a refused link still reports its click.
    track(QStringLiteral("click"));
    startDetached(openLink(url), QStringLiteral("ad link"));
}

// Uses no member after the wait, so it can finish even when the view is gone.
QCoro::Task<> CustomVideoAdViewState::openLink(QString url)
{
    try {
        const bool opened = co_await openSafeExternalUrl(url, false);
        if (!opened)
            debugLog(QStringLiteral("⚠️ [CustomVideoAd] Error launching click URL: the link was refused or could not be opened"));
    } catch (...) {
        debugLog(QStringLiteral("⚠️ [CustomVideoAd] Error launching click URL: ")
                 + describeException(std::current_exception()));
    }
}

void CustomVideoAdViewState::track(const QString &event)
{
    // Read anew for each event, so a session id set during the ad reaches the later events; an
    // empty one is passed as none.
    const std::optional<QString> session = m_sessionId.isEmpty() ? std::nullopt : std::optional(m_sessionId);
    if (VideoAdAnalyticsService *analytics = locator().find<VideoAdAnalyticsService>())
        analytics->trackEvent(m_config, event, session);
}

void CustomVideoAdViewState::unsubscribe()
{
    disconnect(m_positionSubscription);
    disconnect(m_completedSubscription);
    disconnect(m_errorSubscription);
}

void CustomVideoAdViewState::releaseEngine()
{
    if (!m_engine)
        return;
    QPointer<PlayerEngine> engine = m_engine;
    // The view lets go first; the shutdown works on its own guarded pointer and can outlast the
    // view.
    m_engine = nullptr;
    startDetached(_disposePlayerSafely(engine), QStringLiteral("ad engine shutdown"));
}
