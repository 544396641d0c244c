#pragma once

#include "toolkit/clock_timer.h"
#include "app/features/feature_video_player/presentation/player_display_controller.h"
#include "app/features/feature_video_player/presentation/player_overlay_controller.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "platform/player_engine.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cmath>
#include <optional>

// A playback time as "mm:ss" under one hour, else "h:mm:ss".
QString formatPlaybackTime(qint64 ms);

enum class _PanAxis { none, horizontal, vertical };

// The axis a one-pointer drag of `d` locks to: none under 12 units or while
// neither component exceeds 1.35 times the other.
_PanAxis decidePanAxis(QPointF d);
// The scrub target for a drag of `dx` over a view `width` wide: 35 % of the
// title across the full width, held within the title.
qint64 scrubTargetMs(qint64 startMs, qint64 durationMs, double dx, double width);
// "+" and the formatted difference when the target is not behind the start,
// else the formatted difference without a sign.
QString scrubDeltaText(qint64 startMs, qint64 targetMs);
// Volume and brightness from their start values for an upward share `h` of
// the height (downward negative).
double dragVolume(double startVolume, double h);
double dragBrightness(double startBrightness, double h);
// The feedback panel's 0..1 value of a picture brightness in −0.8..0.8.
double brightnessHudValue(double brightness);
// The hold speed for a slide of `dx` from the press in a view `width` wide:
// one unit (0.38 of the width within 120..280) right reaches 8.0, left 0.1,
// in steps of 0.1.
double holdSpeedForOffset(double dx, double width);
// The zoom factor of a wheel step (scrolling up zooms in); none for a step
// under 0.01.
std::optional<double> wheelZoomFactor(double dy);
// The hold-speed banner: its chevrons' pulse period, their count and
// direction, and the rate as read ("2x", "1.5x").
int holdSpeedPulseMs(double rate);
int holdSpeedChevronCount(double rate);
bool holdSpeedReversed(double rate);
QString holdSpeedRateText(double rate);

// The state of the gesture layer over the picture: it turns taps, double
// taps, holds, drags, pinches and wheel steps into player actions through
// the page's overlay, display and settings controllers (an action whose
// controller is missing does nothing). While the controls are locked only
// taps pass. A hold still running when the layer goes gives the engine its
// rate back.
class _PlayerGestureLayerState : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PlayerGestureLayerState)
    Q_PROPERTY(PlayerEngine *player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(bool seekLocked MEMBER seekLocked NOTIFY playerChanged)
    Q_PROPERTY(PlayerOverlayController *overlay READ overlay WRITE setOverlay NOTIFY controllersChanged)
    Q_PROPERTY(PlayerDisplayController *display READ display WRITE setDisplay NOTIFY controllersChanged)
    Q_PROPERTY(VideoSettingsController *settings READ settings WRITE setSettings NOTIFY controllersChanged)

public:
    explicit _PlayerGestureLayerState(QObject *parent = nullptr) : QObject(parent) {}
    ~_PlayerGestureLayerState() override;

    PlayerEngine *player() const { return m_player; }
    void setPlayer(PlayerEngine *player);
    PlayerOverlayController *overlay() const { return m_overlay; }
    void setOverlay(PlayerOverlayController *overlay);
    PlayerDisplayController *display() const { return m_display; }
    void setDisplay(PlayerDisplayController *display);
    VideoSettingsController *settings() const { return m_settings; }
    void setSettings(VideoSettingsController *settings);
    bool seekLocked = false;

    std::optional<double> holdRestoreRate;
    double holdRate = 2.0;
    _PanAxis panAxis = _PanAxis::none;
    std::optional<QPointF> panStart;
    std::optional<qint64> scrubStart;
    double volumeAtStart = 1.0;
    double brightnessAtStart = 0.0;
    double zoomAtPinchStart = 1.0;
    QPointF offsetAtPinchStart;
    std::optional<QPointF> pinchFocal;

    static constexpr qint64 dragHudHideMs = 600;

    Q_INVOKABLE void _onTapToggleControls();
    Q_INVOKABLE void gestureDoubleTap(double x, double width);
    Q_INVOKABLE void gestureHoldStart();
    Q_INVOKABLE void gestureHoldMove(double dx, double width);
    Q_INVOKABLE void _endHoldSpeed();
    Q_INVOKABLE void gestureDragStart(QPointF focal, int pointers);
    Q_INVOKABLE void gestureDragUpdate(QPointF focal, double scale, int pointers, double width, double height);
    // `velocityY` in units per second, downwards positive.
    Q_INVOKABLE void gestureDragEnd(double velocityY, int pointers);
    Q_INVOKABLE void gestureWheel(double dy, QPointF position);

Q_SIGNALS:
    void playerChanged();
    void controllersChanged();
    // A fast downward swipe: the page closes (unless it runs inline).
    void swipeDown();

private:
    bool locked() const;
    void clearDrag();

    QPointer<PlayerEngine> m_player;
    QPointer<PlayerOverlayController> m_overlay;
    QPointer<PlayerDisplayController> m_display;
    QPointer<VideoSettingsController> m_settings;
};

// The zoom chip's state: bright for 900 ms after each zoom change of 0.004
// or more, faint while the picture stays zoomed (more than 0.01 from 1),
// hidden otherwise; tapping it resets the zoom only while zoomed.
class PlayerZoomIndicatorState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The display whose zoom a tap resets.
    Q_PROPERTY(PlayerDisplayController *display READ display WRITE setDisplay NOTIFY displayChanged)
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(bool zoomed READ zoomed NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    explicit PlayerZoomIndicatorState(QObject *parent = nullptr) : QObject(parent) {}

    static constexpr qint64 activeMs = 900;

    PlayerDisplayController *display() const { return m_display; }
    void setDisplay(PlayerDisplayController *display);

    bool active() const { return m_active; }
    bool zoomed() const { return std::abs(m_zoom - 1.0) > 0.01; }
    bool shown() const { return m_active || zoomed(); }
    QString text() const { return QString::number(std::lround(m_zoom * 100)) + QLatin1Char('%'); }

    // The display's zoom after one of its changes.
    Q_INVOKABLE void observe(double zoom);
    // A tap on the chip: the zoom back to 1 while zoomed.
    Q_INVOKABLE void tap();

Q_SIGNALS:
    void changed();
    void displayChanged();

private:
    QPointer<PlayerDisplayController> m_display;
    double m_zoom = 1.0;
    double m_lastZoom = 1.0;
    bool m_active = false;
    ClockTimer m_timer;
};
