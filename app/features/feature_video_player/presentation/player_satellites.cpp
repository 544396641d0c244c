/*
 * Holds the state around a running player in four independent controllers: token renewal and the
 * next-episode countdown, the skip chips, the overlay's visibility, and the picture's shape and
 * colours. Changes are announced by signals, mostly only when something visible differs. The
 * session and overlay controllers wait with ClockTimer, whose generation number makes a superseded
 * wait end without effect, and their callbacks hold a QPointer in case the controller is gone.
 * Display settings are read at construction and written back by the setters.
 * aspectEngineProperties translates the chosen shape into mpv properties, which applyAspectMode
 * sends one at a time.
 */
#include "app/features/feature_video_player/presentation/player_satellites.h"

#include "app/core/api/v2_playback_service.h"
#include "app/features/feature_video_player/presentation/player_picture.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/key_value_store.h"
#include "platform/mpv_properties.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QPointer>

namespace {
constexpr int countdownStart = 5;
constexpr int stillWatchingAfter = 3;

} // namespace

void ClockTimer::start(qint64 ms, std::function<void()> fire)
{
    // The coroutine gets its own share of the state, so it can still compare generations if the
    // timer object has been destroyed during the wait.
    const auto state = m_state;
    // A restart needs no stop first: if the earlier wait was generation 4, this one is 5, and the
    // earlier one finds the mismatch and ends without firing.
    const quint64 mine = ++state->generation;
    state->active = true;
    state->interval = ms;
    startDetached(run(state, mine, ms, std::move(fire)));
}

QCoro::Task<> ClockTimer::run(std::shared_ptr<State> state, quint64 generation, qint64 ms, std::function<void()> fire)
{
    co_await Clock::instance().delay(ms);
    if (state->generation != generation)
        co_return;
    // Cleared before the call because fire may start the timer again; clearing afterwards would
    // mark that new wait as inactive.
    state->active = false;
    fire();
}

void ClockTimer::stop()
{
    // The pending delay is not interrupted. It runs out, sees the changed generation and drops its
    // callback.
    ++m_state->generation;
    m_state->active = false;
}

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
    // A new manifest starts with a full set of retries, even if the previous one had used them up.
    renewFailures = 0;
    scheduleRenewal(manifest);
}

void PlayerSessionController::scheduleRenewal(const std::optional<PlaybackManifest> &of, bool afterRenewal)
{
    // Any earlier wait is dropped first, so a manifest without a valid expiry ends with no renewal
    // planned.
    m_renewalTimer.stop();
    if (!of || !of->expiresAt || !of->expiresAt->isValid())
        return;
    // Aims at renewLeadMs before the expiry. If that moment has passed the result is negative and
    // the renewal starts at once.
    qint64 delay = of->expiresAt->toMSecsSinceEpoch() - renewLeadMs - Clock::instance().nowMs();
    // After a renewal the wait is at least minRenewGapMs. Otherwise an answer that is already
    // close to its expiry would start the next renewal immediately, again and again.
    if (afterRenewal)
        delay = std::max(delay, minRenewGapMs);
    QPointer<PlayerSessionController> self(this);
    const auto renew = [self] {
        if (self)
            startDetached(self->renewToken(), QStringLiteral("token renewal"));
    };
    if (delay < 0) {
        renew();
        return;
    }
    m_renewalTimer.start(delay, renew);
}

void PlayerSessionController::retryRenewal(qint64 ms)
{
    // At the limit no timer is set, so renewal stops until a success, a new manifest or
    // resetForPage clears the count.
    if (renewFailures >= maxRenewFailures)
        return;
    m_renewalTimer.stop();
    QPointer<PlayerSessionController> self(this);
    m_renewalTimer.start(ms, [self] {
        if (self)
            startDetached(self->renewToken(), QStringLiteral("token renewal"));
    });
}

QCoro::Task<> PlayerSessionController::renewToken()
{
    QPointer<PlayerSessionController> self(this);
    // Taken before the wait, to tell afterwards whether the stream address really changed.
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
        // An absent id and an empty one compare as equal, so a manifest without a session still
        // accepts its answer.
        if (sessionId.value_or(QString()) != nowSession)
            co_return;
        // An answer with neither an address nor an expiry carries nothing to use and counts as a
        // failure; one of the two is enough to go on.
        if (!answer || (answer->streamUrl.isEmpty() && !answer->expiresAt)) {
            ++renewFailures;
            debugLog(QStringLiteral("Token renew returned empty (failures=%1)").arg(renewFailures));
            retryRenewal(emptyRetryMs);
            co_return;
        }
        renewFailures = 0;
        PlaybackManifest merged;
        if (manifest) {
            // The answer may be partial, so the current manifest is the base, and an empty token
            // or address does not erase a known one. The expiry is taken over even when absent, in
            // which case scheduleRenewal plans nothing further.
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
        // An unchanged address means the open stream can go on, so the callback is not bothered.
        if (!oldUrl.isEmpty() && oldUrl == merged.streamUrl) {
            debugLog(QStringLiteral("Token renewed in-place (URL unchanged)"));
            co_return;
        }
        if (onRenewed) {
            // Called through a local copy: resetForPage or the destructor may clear onRenewed
            // while the callback is suspended, and a coroutine lambda's captures live in the
            // function object.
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
    // Ticks carry this number, so one left from an earlier countdown cannot count down or fire the
    // new action.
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

void PlayerSessionController::countdownTick(int generation)
{
    if (autoNextToken != generation || !m_autoNextVisible)
        return;
    // From 5 the ticks show 4, 3, 2 and 1, and the fifth tick runs the action, five seconds after
    // the start.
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
    // The action is moved out and the member cleared before the call, because the action may
    // itself start or cancel a countdown.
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

void PlayerSessionController::cancelAutoNext()
{
    // Raised even when nothing is shown, so a tick already on its way is void.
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
    // Goes first so that the old page's action cannot run during or after the reset.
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
    // With the manifest gone, a renewal still running for a named session no longer matches and
    // drops its answer.
    manifest.reset();
    m_renewalTimer.stop();
}

void PlayerSkipController::setMarkers(std::optional<SkipMarker> intro, std::optional<SkipMarker> recap)
{
    // The chips themselves are not recomputed here; the next updateSkipChips call applies the new
    // markers.
    introMarker = std::move(intro);
    recapMarker = std::move(recap);
    introDismissed = false;
    recapDismissed = false;
}

void PlayerSkipController::updateSkipChips(qint64 s)
{
    const auto inside = [s](const std::optional<SkipMarker> &marker) {
        // The end is exclusive: a marker from 10 to 40 covers seconds 10 to 39. A missing marker
        // covers nothing.
        return marker && marker->start <= s && s < marker->end;
    };
    bool recap = false;
    bool intro = false;
    // At most one chip shows. Where the markers overlap the recap wins, and once it is dismissed
    // the intro can take its place.
    if (!recapDismissed && inside(recapMarker))
        recap = true;
    else if (!introDismissed && inside(introMarker))
        intro = true;
    // Positions come in constantly, so the signal is sent only when a chip appears or goes.
    if (recap == m_showSkipRecap && intro == m_showSkipIntro)
        return;
    m_showSkipRecap = recap;
    m_showSkipIntro = intro;
    Q_EMIT chipsChanged();
}

void PlayerSkipController::dismissIntro()
{
    // Set even when the chip is hidden, so that it does not appear later; setMarkers and
    // resetSkipState lift it.
    introDismissed = true;
    if (m_showSkipIntro) {
        m_showSkipIntro = false;
        Q_EMIT chipsChanged();
    }
}

void PlayerSkipController::dismissRecap()
{
    recapDismissed = true;
    if (m_showSkipRecap) {
        m_showSkipRecap = false;
        Q_EMIT chipsChanged();
    }
}

void PlayerSkipController::resetSkipState()
{
    // The markers stay, so a chip can return with the next position inside one of them.
    introDismissed = false;
    recapDismissed = false;
    if (m_showSkipIntro || m_showSkipRecap) {
        m_showSkipIntro = false;
        m_showSkipRecap = false;
        Q_EMIT chipsChanged();
    }
}
PlayerOverlayController::PlayerOverlayController(QObject *parent) : QObject(parent) {}

void PlayerOverlayController::resetForPage()
{
    // Cleared before the hide timer is started below, since a drag left over from the last page
    // would keep the controls from hiding.
    m_seekDragging = false;
    m_holdSpeedVisible = false;
    m_seekDirection.clear();
    m_seekSeconds = 0;
    m_hudType = PlayerHudType::none;
    m_hudValue = 0.0;
    m_hud = PlayerHudOptions{};
    m_hudTimer.stop();
    m_seekTimer.stop();
    m_controlsVisible = true;
    scheduleControlsHide();
    Q_EMIT overlayChanged();
}

void PlayerOverlayController::hideControls()
{
    m_hideTimer.stop();
    m_controlsVisible = false;
    Q_EMIT overlayChanged();
}

void PlayerOverlayController::showControlsBriefly()
{
    // Each call restarts the hiding delay, but the signal is sent only if the controls were
    // hidden.
    const bool changed = !m_controlsVisible;
    m_controlsVisible = true;
    scheduleControlsHide();
    if (changed)
        Q_EMIT overlayChanged();
}

void PlayerOverlayController::scheduleControlsHide()
{
    QPointer<PlayerOverlayController> self(this);
    m_hideTimer.start(controlsHideMs, [self] {
        // Checked when the delay ends, not when it starts, because a drag may have begun or the
        // controls may have been hidden in between.
        if (!self || self->m_seekDragging || !self->m_controlsVisible)
            return;
        self->m_controlsVisible = false;
        Q_EMIT self->overlayChanged();
    });
}

void PlayerOverlayController::setSeekDragging(bool dragging)
{
    if (dragging) {
        m_seekDragging = true;
        // Controls stay up for as long as the drag lasts; releasing it starts a full new delay.
        m_hideTimer.stop();
        m_controlsVisible = true;
        Q_EMIT overlayChanged();
        return;
    }
    m_seekDragging = false;
    scheduleControlsHide();
    Q_EMIT overlayChanged();
}

void PlayerOverlayController::showHoldSpeed(double rate)
{
    m_holdSpeedVisible = true;
    m_holdSpeedRate = rate;
    // hideControls also sends the signal, so the speed fields must be set before it.
    hideControls();
}

void PlayerOverlayController::updateHoldSpeed(double rate)
{
    if (!m_holdSpeedVisible)
        return;
    m_holdSpeedRate = rate;
    Q_EMIT overlayChanged();
}

void PlayerOverlayController::hideHoldSpeed()
{
    m_holdSpeedVisible = false;
    Q_EMIT overlayChanged();
}

void PlayerOverlayController::showHud(PlayerHudType type, const PlayerHudOptions &options)
{
    m_hudType = type;
    m_hudValue = options.value;
    m_hud = options;
    QPointer<PlayerOverlayController> self(this);
    // Starting the timer again drops the previous HUD's end, so a quick second HUD gets its full
    // time.
    m_hudTimer.start(options.hideAfter, [self] {
        if (!self)
            return;
        // Only the type is cleared; the value and options stay as they were until the next HUD or
        // a page reset.
        self->m_hudType = PlayerHudType::none;
        Q_EMIT self->overlayChanged();
    });
    Q_EMIT overlayChanged();
}

void PlayerOverlayController::hideHud()
{
    m_hudTimer.stop();
    if (m_hudType == PlayerHudType::none)
        return;
    m_hudType = PlayerHudType::none;
    Q_EMIT overlayChanged();
}

void PlayerOverlayController::showSeekIndicator(bool forward, int seconds)
{
    m_seekDirection = forward ? QStringLiteral("forward") : QStringLiteral("backward");
    m_seekSeconds = seconds;
    QPointer<PlayerOverlayController> self(this);
    // Repeated seeks extend the indicator, and an empty direction is what marks it as gone.
    m_seekTimer.start(seekIndicatorMs, [self] {
        if (!self)
            return;
        self->m_seekDirection.clear();
        Q_EMIT self->overlayChanged();
    });
    Q_EMIT overlayChanged();
}

namespace {
struct AspectModeRow
{
    PlayerAspectMode mode;
    const char *name;
    const char *label;
};
// The rows must follow the enum's numeric order, because the name and label lookups index with
// int(mode). The names are also what is stored, so renaming one makes saved choices fall back to
// fitScreen.
constexpr AspectModeRow aspectModes[] = {
    {PlayerAspectMode::fitScreen, "fitScreen", "Fit to Screen"}, {PlayerAspectMode::fillScreen, "fillScreen", "Fill Screen"},
    {PlayerAspectMode::stretch, "stretch", "Stretch"},           {PlayerAspectMode::crop, "crop", "Crop"},
    {PlayerAspectMode::ratio16x9, "ratio16x9", "16:9"},          {PlayerAspectMode::ratio4x3, "ratio4x3", "4:3"},
    {PlayerAspectMode::original, "original", "Original"},
};

namespace DisplayKey {
const QString aspect = QStringLiteral("aspect_mode");
const QString zoom = QStringLiteral("zoom_level");
const QString dx = QStringLiteral("zoom_offset_dx");
const QString dy = QStringLiteral("zoom_offset_dy");
const QString brightness = QStringLiteral("video_brightness");
const QString contrast = QStringLiteral("contrast");
const QString saturation = QStringLiteral("saturation");
} // namespace DisplayKey

double storedNumber(const KeyValueStore &store, const QString &key, double absent)
{
    const QVariant value = store.read(key);
    bool ok = false;
    const double number = value.toDouble(&ok);
    // A missing, null or non-numeric value gives the default, so a damaged entry does not turn
    // into 0.
    return value.isValid() && !value.isNull() && ok ? number : absent;
}

bool nearOne(double zoom) { return std::abs(zoom - 1.0) < 0.01; }
} // namespace

QString aspectModeName(PlayerAspectMode mode) { return QString::fromLatin1(aspectModes[int(mode)].name); }
QString aspectModeLabel(PlayerAspectMode mode) { return QString::fromLatin1(aspectModes[int(mode)].label); }

PlayerAspectMode aspectModeFromName(const QString &name)
{
    for (const AspectModeRow &row : aspectModes)
        if (name == QLatin1String(row.name))
            return row.mode;
    return PlayerAspectMode::fitScreen;
}

QList<EngineProperty> aspectEngineProperties(PlayerAspectMode mode, double viewAspect, double pictureAspect)
{
    const auto yes = QStringLiteral("yes");
    const auto no = QStringLiteral("no");
    // All four properties are returned for every mode, so that switching modes also undoes what
    // the previous one set.
    QString keepAspect = yes;
    QString panScan = QStringLiteral("0");
    QString aspectOverride = no;
    QString unscaled = no;
    switch (mode) {
    case PlayerAspectMode::fitScreen:
        break;
    case PlayerAspectMode::fillScreen:
        panScan = QStringLiteral("1");
        break;
    case PlayerAspectMode::stretch:
        keepAspect = no;
        break;
    case PlayerAspectMode::crop:
        // Crops only a picture narrower than the view: 1.33 in a view of 1.78 gets panscan 1,
        // while 2.39 keeps its bars. An unknown aspect, given as 0, also leaves the picture
        // uncropped.
        if (viewAspect > 0 && pictureAspect > 0 && pictureAspect < viewAspect)
            panScan = QStringLiteral("1");
        break;
    case PlayerAspectMode::ratio16x9:
        aspectOverride = QStringLiteral("16:9");
        break;
    case PlayerAspectMode::ratio4x3:
        aspectOverride = QStringLiteral("4:3");
        break;
    case PlayerAspectMode::original:
        unscaled = yes;
        break;
    }
    return {{QStringLiteral("keepaspect"), keepAspect},
            {QStringLiteral("panscan"), panScan},
            {QStringLiteral("video-aspect-override"), aspectOverride},
            {QStringLiteral("video-unscaled"), unscaled}};
}

QCoro::Task<> applyAspectMode(QPointer<PlayerEngine> engine, PlayerAspectMode mode, double viewAspect)
{
    double pictureAspect = 0;
    // Only crop depends on the picture's own shape, so other modes skip the query. Text that is
    // not a number gives 0, which leaves crop looking like fitScreen.
    if (mode == PlayerAspectMode::crop && engine) {
        const QString name = QStringLiteral("video-params/aspect");
        const QString text = co_await getMpvProperty(engine.data(), name);
        pictureAspect = text.toDouble();
    }
    const QList<EngineProperty> properties = aspectEngineProperties(mode, viewAspect, pictureAspect);
    for (qsizetype i = 0; i < properties.size(); ++i) {
        // The engine may be deleted during any of the awaited calls, so it is checked again before
        // each property.
        if (!engine)
            co_return;
        const EngineProperty property = properties.at(i);
        co_await setMpvProperty(engine.data(), property.name, property.value);
    }
}

PlayerDisplayController::PlayerDisplayController(QObject *parent) : QObject(parent) { loadDisplaySettings(); }

void PlayerDisplayController::loadDisplaySettings()
{
    const KeyValueStore &store = KeyValueStore::container(containerName);
    aspectMode = aspectModeFromName(store.read(DisplayKey::aspect).toString());
    zoom = storedNumber(store, DisplayKey::zoom, 1.0);
    // The zoom has to be read first: close to 1 the stored offset is ignored and the picture is
    // centred.
    zoomOffset = nearOne(zoom) ? QPointF()
                               : QPointF(storedNumber(store, DisplayKey::dx, 0.0), storedNumber(store, DisplayKey::dy, 0.0));
    brightness = storedNumber(store, DisplayKey::brightness, 0.0);
    contrast = storedNumber(store, DisplayKey::contrast, 1.0);
    saturation = storedNumber(store, DisplayKey::saturation, 1.0);
}

void PlayerDisplayController::saveDisplaySettings()
{
    KeyValueStore &store = KeyValueStore::container(containerName);
    store.write(DisplayKey::aspect, aspectModeName(aspectMode));
    store.write(DisplayKey::zoom, zoom);
    store.write(DisplayKey::dx, zoomOffset.x());
    store.write(DisplayKey::dy, zoomOffset.y());
    store.write(DisplayKey::brightness, brightness);
    store.write(DisplayKey::contrast, contrast);
    store.write(DisplayKey::saturation, saturation);
}

void PlayerDisplayController::setAspectMode(PlayerAspectMode mode)
{
    aspectMode = mode;
    saveDisplaySettings();
    Q_EMIT displayChanged();
}

void PlayerDisplayController::cycleAspectMode()
{
    const int count = int(std::size(aspectModes));
    // The remainder wraps the last mode to the first: with seven rows, index 6 leads to 0.
    setAspectMode(PlayerAspectMode((int(aspectMode) + 1) % count));
}

void PlayerDisplayController::setZoom(QPointF offset, double value)
{
    zoom = std::clamp(value, 0.5, 3.0);
    // A zoom of 1.004 counts as unzoomed and drops the offset, so the picture does not stay
    // slightly off centre after zooming back.
    zoomOffset = nearOne(zoom) ? QPointF() : offset;
    saveDisplaySettings();
    Q_EMIT displayChanged();
}

void PlayerDisplayController::zoomAround(QPointF focal, double factor)
{
    // Written as a negation so that NaN is rejected along with zero and negative factors.
    if (!(factor > 0))
        return;
    const double old = zoom;
    const double next = std::clamp(old * factor, 0.5, 3.0);
    // At a limit, or with a tiny change, nothing is stored or signalled.
    if (std::abs(next - old) < 0.001)
        return;
    // Keeps the focal point in place, where a point is shown at offset plus point times zoom. From
    // zoom 1 and no offset, doubling around (100, 50) gives offset (-100, -50), and 100 times 2
    // minus 100 is 100 again.
    setZoom(zoomOffset + focal * (old - next), next);
}

void PlayerDisplayController::setBrightness(double value)
{
    // Brightness is neutral at 0, whereas contrast and saturation are neutral at 1.
    brightness = std::clamp(value, -0.8, 0.8);
    saveDisplaySettings();
    Q_EMIT displayChanged();
}

void PlayerDisplayController::setContrast(double value)
{
    contrast = std::clamp(value, 0.5, 2.0);
    saveDisplaySettings();
    Q_EMIT displayChanged();
}

void PlayerDisplayController::setSaturation(double value)
{
    saturation = std::clamp(value, 0.0, 2.0);
    saveDisplaySettings();
    Q_EMIT displayChanged();
}

bool PlayerDisplayController::colorFiltered() const { return colorFilterMatrix(brightness, contrast, saturation).has_value(); }

namespace {
// The shader's values for a picture; none while the colours are neutral.
std::optional<ColorFilterUniforms> filterUniforms(double brightness, double contrast, double saturation)
{
    const std::optional<ColorMatrix> matrix = colorFilterMatrix(brightness, contrast, saturation);
    return matrix ? std::optional(colorFilterUniforms(*matrix)) : std::nullopt;
}
} // namespace

QMatrix4x4 PlayerDisplayController::colorGain() const
{
    const auto uniforms = filterUniforms(brightness, contrast, saturation);
    // Neutral colours give the identity matrix here and a zero vector in colorOffset, so both can
    // be read without asking colorFiltered first.
    return uniforms ? uniforms->gain : QMatrix4x4();
}

QVector4D PlayerDisplayController::colorOffset() const
{
    const auto uniforms = filterUniforms(brightness, contrast, saturation);
    return uniforms ? uniforms->offset : QVector4D();
}

void PlayerDisplayController::setControlsLocked(bool locked)
{
    // The lock lives in memory only; saveDisplaySettings does not store it.
    if (m_controlsLocked == locked)
        return;
    m_controlsLocked = locked;
    Q_EMIT displayChanged();
}

void PlayerDisplayController::resetPicture()
{
    // The aspect mode is kept. The fields are set directly and not saved, so the store keeps its
    // values until a setter next writes them all.
    zoom = 1.0;
    zoomOffset = QPointF();
    brightness = 0.0;
    contrast = 1.0;
    saturation = 1.0;
    m_controlsLocked = false;
    Q_EMIT displayChanged();
}
