#pragma once

#include "app/features/feature_video_player/presentation/player_overlay_controller.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_args.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_route.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

class NewPageVideoPlayerController;
class PlayerDisplayController;
class VideoSettingsController;

// The subtitle tools' load action: the desktop's file dialog for one
// subtitle file (srt, vtt, ass, ssa or sub), read as auto-detected text,
// cleaned and made the engine's subtitle track; the encoding setting stays
// as it is.
QCoro::Task<> pickExternalSubtitle(QPointer<PlayerEngine> player);

// The settings panel of one opening: a stack of pages of its own over the
// player page's core, starting at the route the core asks for. Back from the
// only page, and a page's closing choice, close the panel through the core.
// It hands every page the panel's arguments and the controllers around the
// player.
class PlayerSettingsHostState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NewPageVideoPlayerController *player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(VideoSettingsController *settings READ settings NOTIFY playerChanged)
    Q_PROPERTY(PlayerDisplayController *display READ display NOTIFY playerChanged)
    Q_PROPERTY(PlayerEngine *engine READ engine NOTIFY playerChanged)
    // The page on top: its route, header title and view, and whether the
    // header offers back (two pages or more).
    Q_PROPERTY(int route READ routeValue NOTIFY stackChanged)
    Q_PROPERTY(QString title READ title NOTIFY stackChanged)
    Q_PROPERTY(QString pageView READ pageView NOTIFY stackChanged)
    Q_PROPERTY(bool showBack READ showBack NOTIFY stackChanged)

public:
    explicit PlayerSettingsHostState(QObject *parent = nullptr);

    NewPageVideoPlayerController *player() const;
    // The first core given starts the stack at its settings route.
    void setPlayer(NewPageVideoPlayerController *player);
    VideoSettingsController *settings() const;
    PlayerDisplayController *display() const;
    PlayerOverlayController *overlay() const;
    PlayerEngine *engine() const { return m_args.player; }
    const PlayerSettingsArgs &args() const { return m_args; }

    const QList<PlayerSettingsRoute> &stack() const { return _stack; }
    PlayerSettingsRoute top() const { return _stack.isEmpty() ? PlayerSettingsRoute::hub : _stack.last(); }
    int routeValue() const { return int(top()); }
    QString title() const { return playerSettingsRouteTitle(top()); }
    QString pageView() const { return _stack.isEmpty() ? QString() : playerSettingsRouteView(top()); }
    bool showBack() const { return _stack.size() >= 2; }

    // Opens a page on top.
    void _push(PlayerSettingsRoute route);
    Q_INVOKABLE void _push(int route);
    // Back one page; from the only page the panel closes.
    Q_INVOKABLE void _pop();
    // Closes the whole panel.
    Q_INVOKABLE void _closeAll();

    Q_INVOKABLE static double pageAreaMaxHeight(double availableHeight)
    {
        return settingsPageAreaMaxHeight(availableHeight);
    }

    // The feedback panel over the picture with `label`, when the player has
    // an overlay.
    void showSettingsHud(const QString &label, PlayerHudType type) const;

    // The subtitle tools' actions on the page's engine.
    Q_INVOKABLE void pickExternalSubtitle() const;
    Q_INVOKABLE void reloadExternalSubtitle() const;

Q_SIGNALS:
    void playerChanged();
    void stackChanged();

private:
    QPointer<NewPageVideoPlayerController> m_player;
    PlayerSettingsArgs m_args;
    QList<PlayerSettingsRoute> _stack;
};

// A page of the panel over its host: it rebuilds what it shows whenever one
// of the controllers it follows notifies (the settings, the picture or the
// playback).
class PlayerSettingsPageState : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(PlayerSettingsHostState *host READ host WRITE setHost NOTIFY hostChanged)

public:
    enum Follow { settingsChanges = 1, displayChanges = 2, playbackChanges = 4 };

    PlayerSettingsHostState *host() const { return m_host; }
    void setHost(PlayerSettingsHostState *host);

    // Reads what the page shows again.
    virtual void rebuild() = 0;

Q_SIGNALS:
    void hostChanged();
    // What the page shows changed.
    void changed();

protected:
    PlayerSettingsPageState(int follows, QObject *parent);
    VideoSettingsController *settings() const;
    PlayerDisplayController *display() const;

private:
    void follow();

    int m_follows;
    QPointer<PlayerSettingsHostState> m_host;
    QMetaObject::Connection m_hostPlayer;
    QList<QMetaObject::Connection> m_connections;
};
