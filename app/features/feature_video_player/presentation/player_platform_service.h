#pragma once

#include "platform/player_engine.h"

#include <QObject>
#include <QPointer>
#include <QCoro/QCoroTask>

// The player's requests to the host window (channel "lunaveo/macos_window").
// Answers and errors are ignored.
namespace PlayerPlatformService {
// "applyPlayerFrame".
QCoro::Task<> applyPlayerFrame();
// "applyPlayerFrame", then "enterFullscreen".
QCoro::Task<> enterFullscreen();
// "exitFullscreen", a 100 ms pause, then "applyPlayerFrame".
QCoro::Task<> exitFullscreen();
// "exitPip" when the host reported picture-in-picture on, then
// "lockDesktopFrame".
QCoro::Task<> restoreDesktopWindow();
}

// Play or pause, unless the viewer is a party guest whom the party does not
// let steer: that viewer is told only the host may.
QCoro::Task<> togglePlayPauseInParty(QPointer<PlayerEngine> engine);

// Picture-in-picture as last answered by the host, for the whole run. Pages
// attach their engine at start-up; the disposal of an older page leaves the
// state alone once a newer page has attached. One instance lives in the
// service registry.
class PlayerPipService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)

public:
    explicit PlayerPipService(QObject *parent = nullptr) : QObject(parent) {}

    bool isActive() const { return m_isActive; }
    bool hostPip() const { return m_hostPip; }
    PlayerEngine *boundEngine() const { return m_engine; }
    int generation() const { return m_generation; }
    bool wasPlaying() const { return m_wasPlaying; }

    // Binds the page's engine; answers the generation of this attach.
    int attach(PlayerEngine *engine);
    // "enterPip"; its answer (false when absent or failed) becomes the state.
    QCoro::Task<bool> enter();
    QCoro::Task<> exit();
    // On: leave and answer true; off: answer what entering answered.
    QCoro::Task<bool> toggle();
    // Forgets the engine of the attach `generation`, unless a newer page
    // attached since.
    void dispose(int generation);

Q_SIGNALS:
    void isActiveChanged();

private:
    void setActive(bool active);

    bool m_isActive = false;
    bool m_hostPip = false;
    QPointer<PlayerEngine> m_engine;
    int m_generation = 0;
    bool m_wasPlaying = true;
};
