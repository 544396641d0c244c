#pragma once

#include "toolkit/clock_timer.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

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
