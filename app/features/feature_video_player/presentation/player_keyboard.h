#pragma once

#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>


// The player's keyboard commands. The names keep the leading underscore the
// rest of the player's code searches them by.
enum class PlayerKeyIntent {
    _PlayPauseIntent,
    _SeekForwardIntent,
    _SeekBackIntent,
    _SeekForward30Intent,
    _SeekBack30Intent,
    _VolumeUpIntent,
    _VolumeDownIntent,
    _MuteIntent,
    _FullscreenIntent,
    _PipIntent,
    _EscapeIntent,
    _SubtitleToggleIntent,
    _SpeedUpIntent,
    _SpeedDownIntent,
    _SpeedResetIntent,
    _AudioMenuIntent,
    _AspectIntent,
};

// The command bound to a key press (a Qt::Key and its Qt::KeyboardModifiers):
// none with Control, Alt or Meta held; Shift only where a binding wants it
// (the arrows' 30 s seeks); plus and minus from the main keys or the keypad.
// The plus sign is typed with Shift on most layouts, so Shift does not
// silence it.
std::optional<PlayerKeyIntent> playerIntentForKey(int key, int modifiers);

// The page's key-binding layer: the view passes its key presses (auto-repeat
// included) and the command acts on the page's engine and on the controllers
// the page handed its core; a missing one makes the command do nothing.
class PlayerKeyboard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NewPageVideoPlayerController *player READ player WRITE setPlayer NOTIFY playerChanged)

public:
    explicit PlayerKeyboard(QObject *parent = nullptr) : QObject(parent) {}

    NewPageVideoPlayerController *player() const { return m_player; }
    void setPlayer(NewPageVideoPlayerController *player);

    // Answers whether the key is bound (the view then accepts the event).
    Q_INVOKABLE bool handleKey(int key, int modifiers);
    void run(PlayerKeyIntent intent);

    static inline const double speedLadder[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 2.75, 3.0};

Q_SIGNALS:
    void playerChanged();

private:
    void seekBy(qint64 seconds);
    void stepSpeed(int step);
    void resetSpeed();
    void changeVolume(double delta);
    void toggleMute();

    QPointer<NewPageVideoPlayerController> m_player;
};
