#pragma once

#include "app/core/models/playback_manifest.h"

#include <QList>
#include <QMatrix4x4>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVector4D>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// A one-shot timer on the process clock (so tests can move it by hand).
// Starting it again replaces the pending shot; stop() and the destructor make
// a pending shot do nothing.
class ClockTimer
{
public:
    ClockTimer() = default;
    ClockTimer(const ClockTimer &) = delete;
    ClockTimer &operator=(const ClockTimer &) = delete;
    ~ClockTimer() { stop(); }

    void start(qint64 ms, std::function<void()> fire);
    void stop();
    bool isActive() const { return m_state->active; }
    // The delay of the pending shot (or of the last one started).
    qint64 interval() const { return m_state->interval; }

private:
    struct State
    {
        quint64 generation = 0;
        bool active = false;
        qint64 interval = 0;
    };
    static QCoro::Task<> run(std::shared_ptr<State> state, quint64 generation, qint64 ms, std::function<void()> fire);
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Keeps one page's playback session going: the manifest, the token renewal
// schedule and the auto-next countdown. At creation and after resetForPage
// everything is off.
//
// Renewal: 120 s before the manifest's expiry (at once when that moment has
// passed) the session is renewed; an empty answer is tried again after 10 s,
// an error after 15 s, until three fail in a row. The renewal names the
// manifest's own session and token. After a successful renewal the next one
// waits at least 30 s, so a short-lived token or a clock running ahead cannot
// turn renewals into a request loop.
class PlayerSessionController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Registered by the player page.")
    Q_PROPERTY(bool autoNextVisible READ autoNextVisible NOTIFY autoNextChanged)
    Q_PROPERTY(int autoNextSeconds READ autoNextSeconds NOTIFY autoNextChanged)
    Q_PROPERTY(bool weakNetwork READ weakNetwork NOTIFY weakNetworkChanged)

public:
    explicit PlayerSessionController(QObject *parent = nullptr);
    ~PlayerSessionController() override;

    bool autoNextVisible() const { return m_autoNextVisible; }
    int autoNextSeconds() const { return m_autoNextSeconds; }
    bool weakNetwork() const { return m_weakNetwork; }

    std::optional<PlaybackManifest> manifest;
    int renewFailures = 0;
    int autoNextToken = 0;
    // Consecutive final completions (the still-watching count).
    int stillWatchingCount = 0;
    // Run (and awaited) when a renewal changed the stream URL.
    std::function<QCoro::Task<>(PlaybackManifest)> onRenewed;

    bool hasRenewalTimer() const { return m_renewalTimer.isActive(); }
    qint64 renewalDelayMs() const { return m_renewalTimer.interval(); }
    bool hasCountdownTimer() const { return m_countdownTimer.isActive(); }

    static constexpr qint64 renewLeadMs = 120000;
    static constexpr qint64 emptyRetryMs = 10000;
    static constexpr qint64 errorRetryMs = 15000;
    static constexpr qint64 minRenewGapMs = 30000;
    static constexpr int maxRenewFailures = 3;

    // The manifest of the session (none stops renewals); failures back to 0.
    void attachManifest(std::optional<PlaybackManifest> manifest);
    // Replaces the renewal timer from the manifest's expiry. `afterRenewal`
    // keeps the next renewal at least 30 s away.
    void scheduleRenewal(const std::optional<PlaybackManifest> &manifest, bool afterRenewal = false);
    QCoro::Task<> renewToken();

    // Shows 5, 4, 3, 2, 1 and runs `action` 5 s after the start unless a
    // cancel or a newer countdown came first.
    void startAutoNextCountdown(std::function<void()> action);
    void cancelAutoNext();
    // The viewer (or playback going on) shows someone is there.
    void onUserInteraction() { stillWatchingCount = 0; }
    // Counts one final completion; answers whether the still-watching prompt
    // is due (with the count starting again at 3, it never is).
    bool countFinalCompletion();
    // The start of a page: flags off, countdown cancelled, counters 0,
    // renewal callback and manifest cleared, renewal timer cancelled.
    void resetForPage();

Q_SIGNALS:
    void autoNextChanged();
    void weakNetworkChanged();

private:
    bool m_autoNextVisible = false;
    int m_autoNextSeconds = 5;
    bool m_weakNetwork = false;
    void retryRenewal(qint64 ms);
    void countdownTick(int generation);

    ClockTimer m_renewalTimer;
    ClockTimer m_countdownTimer;
    std::function<void()> m_autoNextAction;
};

// The intro and recap windows of the manifest and their skip chips.
class PlayerSkipController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Registered by the player page.")
    Q_PROPERTY(bool showSkipIntro READ showSkipIntro NOTIFY chipsChanged)
    Q_PROPERTY(bool showSkipRecap READ showSkipRecap NOTIFY chipsChanged)

public:
    explicit PlayerSkipController(QObject *parent = nullptr) : QObject(parent) {}

    bool showSkipIntro() const { return m_showSkipIntro; }
    bool showSkipRecap() const { return m_showSkipRecap; }
    std::optional<SkipMarker> introMarker;
    std::optional<SkipMarker> recapMarker;
    bool introDismissed = false;
    bool recapDismissed = false;

    // Takes the windows and clears both dismissals.
    void setMarkers(std::optional<SkipMarker> intro, std::optional<SkipMarker> recap);
    // Both chips hidden, both dismissals cleared.
    void resetSkipState();
    // The chips for the position `s` in whole seconds: the recap wins inside
    // both windows; a window's end second is outside it.
    void updateSkipChips(qint64 s);
    // The viewer closed a chip: it stays hidden until the next markers.
    Q_INVOKABLE void dismissIntro();
    Q_INVOKABLE void dismissRecap();

Q_SIGNALS:
    void chipsChanged();

private:
    bool m_showSkipIntro = false;
    bool m_showSkipRecap = false;
};

// The kinds of the overlay's feedback panel.
enum class PlayerHudType { none, volume, brightness, seek, speed, aspect, quality, audio };

// What a feedback panel request carries besides its kind; texts not given
// are cleared.
struct PlayerHudOptions
{
    qint64 hideAfter = 900;
    QString label;
    QString seekDelta;
    QString seekFrom;
    QString seekTo;
    double value = 0.0;
};

// What the overlay shows over the picture: the controls, the seek feedback,
// the heads-up panel and the hold-for-speed banner. Its timers run on the
// process clock.
class PlayerOverlayController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Registered by the player page.")
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY overlayChanged)
    Q_PROPERTY(bool holdSpeedVisible READ holdSpeedVisible NOTIFY overlayChanged)
    Q_PROPERTY(double holdSpeedRate READ holdSpeedRate NOTIFY overlayChanged)
    Q_PROPERTY(bool seekDragging READ seekDragging NOTIFY overlayChanged)
    Q_PROPERTY(QString seekDirection READ seekDirection NOTIFY overlayChanged)
    Q_PROPERTY(int seekSeconds READ seekSeconds NOTIFY overlayChanged)
    Q_PROPERTY(int hudType READ hudTypeValue NOTIFY overlayChanged)
    Q_PROPERTY(double hudValue READ hudValue NOTIFY overlayChanged)
    Q_PROPERTY(QString hudLabel READ hudLabel NOTIFY overlayChanged)
    Q_PROPERTY(QString hudSeekFrom READ hudSeekFrom NOTIFY overlayChanged)
    Q_PROPERTY(QString hudSeekTo READ hudSeekTo NOTIFY overlayChanged)
    Q_PROPERTY(QString hudSeekDelta READ hudSeekDelta NOTIFY overlayChanged)

public:
    explicit PlayerOverlayController(QObject *parent = nullptr);

    bool controlsVisible() const { return m_controlsVisible; }
    bool holdSpeedVisible() const { return m_holdSpeedVisible; }
    double holdSpeedRate() const { return m_holdSpeedRate; }
    bool seekDragging() const { return m_seekDragging; }
    QString seekDirection() const { return m_seekDirection; }
    int seekSeconds() const { return m_seekSeconds; }
    PlayerHudType hudType() const { return m_hudType; }
    int hudTypeValue() const { return int(m_hudType); }
    double hudValue() const { return m_hudValue; }
    QString hudLabel() const { return m_hud.label; }
    QString hudSeekFrom() const { return m_hud.seekFrom; }
    QString hudSeekTo() const { return m_hud.seekTo; }
    QString hudSeekDelta() const { return m_hud.seekDelta; }
    bool hideTimerActive() const { return m_hideTimer.isActive(); }

    static constexpr qint64 controlsHideMs = 2000;
    static constexpr qint64 seekIndicatorMs = 600;

    // The start of a page: seek drag off, banner hidden, seek indicator
    // cleared, no HUD, controls shown with the hide timer restarted.
    void resetForPage();
    // Cancels the hide timer and hides the controls at once.
    Q_INVOKABLE void hideControls();
    // Shows the controls and restarts the 2 s hide timer.
    Q_INVOKABLE void showControlsBriefly();
    // Restarts the 2 s hide timer; when it fires the controls hide unless a
    // seek drag is in progress.
    Q_INVOKABLE void scheduleControlsHide();
    // A seek drag holds the controls up; its end restarts the hide timer.
    Q_INVOKABLE void setSeekDragging(bool dragging);
    Q_INVOKABLE void showHoldSpeed(double rate);
    Q_INVOKABLE void updateHoldSpeed(double rate);
    Q_INVOKABLE void hideHoldSpeed();
    // One panel at a time: a new request replaces the texts and the pending
    // hide; the kind goes back to none `hideAfter` ms later.
    void showHud(PlayerHudType type, const PlayerHudOptions &options = {});
    Q_INVOKABLE void hideHud();
    // "forward" or "backward" with the seconds, for 600 ms.
    Q_INVOKABLE void showSeekIndicator(bool forward, int seconds);

Q_SIGNALS:
    void overlayChanged();

private:
    bool m_controlsVisible = true;
    bool m_holdSpeedVisible = false;
    double m_holdSpeedRate = 2.0;
    bool m_seekDragging = false;
    QString m_seekDirection;
    int m_seekSeconds = 0;
    PlayerHudType m_hudType = PlayerHudType::none;
    double m_hudValue = 0.0;
    PlayerHudOptions m_hud;
    ClockTimer m_hideTimer;
    ClockTimer m_hudTimer;
    ClockTimer m_seekTimer;
};

enum class PlayerAspectMode { fitScreen, fillScreen, stretch, crop, ratio16x9, ratio4x3, original };

// The stored name ("fitScreen", ...) and the label shown to the viewer.
QString aspectModeName(PlayerAspectMode mode);
QString aspectModeLabel(PlayerAspectMode mode);
// An unknown name gives fitScreen.
PlayerAspectMode aspectModeFromName(const QString &name);

// One engine property and the text written to it.
struct EngineProperty
{
    QString name;
    QString value;

    bool operator==(const EngineProperty &) const = default;
};

// What an aspect mode writes to the engine's own scaling, so that the zoom
// and colour layers over the surface see the final picture. Every mode
// writes the same four properties, so a change of mode leaves nothing of the
// previous one behind. Crop fills the view's width and cuts the top and
// bottom: with a picture narrower than the view (`pictureAspect` below
// `viewAspect`) that is a cover; a wider picture already fills the width
// when fitted. An unknown aspect (0) fits.
QList<EngineProperty> aspectEngineProperties(PlayerAspectMode mode, double viewAspect, double pictureAspect);

class PlayerEngine;
// Writes the mode's properties to the engine, reading the picture's aspect
// first for crop; an engine that goes away midway stops the writes.
QCoro::Task<> applyAspectMode(QPointer<PlayerEngine> engine, PlayerAspectMode mode, double viewAspect);

// The picture: aspect, zoom and colour adjustments, and the controls lock.
// The first six are kept in the container "player_display", loaded once
// when the controller is made; every setter writes the whole record.
class PlayerDisplayController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Registered by the player page.")
    Q_PROPERTY(bool controlsLocked READ controlsLocked NOTIFY displayChanged)
    Q_PROPERTY(int aspectMode READ aspectModeValue NOTIFY displayChanged)
    Q_PROPERTY(QString aspectLabel READ aspectLabel NOTIFY displayChanged)
    Q_PROPERTY(double zoom READ zoomValue NOTIFY displayChanged)
    Q_PROPERTY(QPointF zoomOffset READ zoomOffsetValue NOTIFY displayChanged)
    Q_PROPERTY(double brightness READ brightnessValue NOTIFY displayChanged)
    Q_PROPERTY(double contrast READ contrastValue NOTIFY displayChanged)
    Q_PROPERTY(double saturation READ saturationValue NOTIFY displayChanged)
    // The picture is moved and scaled only while this is true.
    Q_PROPERTY(bool zoomed READ zoomed NOTIFY displayChanged)
    // The picture goes through the colour filter only while this is true;
    // the filter's gain and offset (colours in 0..1) are then these.
    Q_PROPERTY(bool colorFiltered READ colorFiltered NOTIFY displayChanged)
    Q_PROPERTY(QMatrix4x4 colorGain READ colorGain NOTIFY displayChanged)
    Q_PROPERTY(QVector4D colorOffset READ colorOffset NOTIFY displayChanged)

public:
    explicit PlayerDisplayController(QObject *parent = nullptr);

    static inline const QString containerName = QStringLiteral("player_display");

    PlayerAspectMode aspectMode = PlayerAspectMode::fitScreen;
    double zoom = 1.0;
    QPointF zoomOffset;
    double brightness = 0.0;
    double contrast = 1.0;
    double saturation = 1.0;
    bool controlsLocked() const { return m_controlsLocked; }
    void setControlsLocked(bool locked);
    int aspectModeValue() const { return int(aspectMode); }
    QString aspectLabel() const { return aspectModeLabel(aspectMode); }
    double zoomValue() const { return zoom; }
    QPointF zoomOffsetValue() const { return zoomOffset; }
    double brightnessValue() const { return brightness; }
    double contrastValue() const { return contrast; }
    double saturationValue() const { return saturation; }
    // Zoom other than 1 or an offset other than zero, exactly.
    bool zoomed() const { return zoom != 1.0 || !zoomOffset.isNull(); }
    bool colorFiltered() const;
    QMatrix4x4 colorGain() const;
    QVector4D colorOffset() const;

    void loadDisplaySettings();
    // Writes all seven keys.
    void saveDisplaySettings();
    void setAspectMode(PlayerAspectMode mode);
    // The next mode of the cycle (after original comes fitScreen).
    void cycleAspectMode();
    // Zoom held within 0.5..3.0; the offset is dropped when the zoom is
    // within 0.01 of 1.
    Q_INVOKABLE void setZoom(QPointF offset, double zoom);
    // Zooms by `factor` keeping `focal` in place; changes under 0.001 are
    // ignored.
    Q_INVOKABLE void zoomAround(QPointF focal, double factor);
    Q_INVOKABLE void resetZoom() { setZoom(QPointF(), 1.0); }
    // Held within −0.8..0.8.
    Q_INVOKABLE void setBrightness(double value);
    // Held within 0.5..2.0.
    Q_INVOKABLE void setContrast(double value);
    // Held within 0.0..2.0.
    Q_INVOKABLE void setSaturation(double value);
    Q_INVOKABLE void toggleControlsLock() { setControlsLocked(!m_controlsLocked); }

    // Zoom, offset, brightness, contrast and saturation back to neutral and
    // the lock off; the aspect mode stays.
    void resetPicture();

Q_SIGNALS:
    void displayChanged();

private:
    bool m_controlsLocked = false;
};
