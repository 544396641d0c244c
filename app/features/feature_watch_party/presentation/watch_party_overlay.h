#pragma once

#include "platform/player_engine.h"
#include "app/features/feature_watch_party/presentation/watch_party_lobby_page.h"
#include "app/features/feature_watch_party/presentation/watch_party_overlay_rules.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

class WatchPartyController;
class WatchPartySyncController;

// The party layer's gate on the player page: the body shows while the
// playback belongs to the party and a sync controller is registered; a party
// playback without one gets one attached after the frame.
class WatchPartyOverlayState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showBody READ showBody NOTIFY showBodyChanged)
    // Changes with the registered sync controller: the body is made anew for
    // each, since it reads the one there when it is made.
    Q_PROPERTY(int bodyKey READ bodyKey NOTIFY showBodyChanged)

public:
    explicit WatchPartyOverlayState(QObject *parent = nullptr);

    bool showBody() const { return m_showBody; }
    int bodyKey() const { return m_bodyKey; }
    // Applies the rule again (the player page announced an update).
    Q_INVOKABLE void evaluate();

Q_SIGNALS:
    void showBodyChanged();

private:
    bool m_showBody = false;
    bool m_attachQueued = false;
    int m_bodyKey = 0;
    QPointer<WatchPartySyncController> m_shownSync;
};

// The party overlay over the player's video: banners, the member strip, the
// host's playback buttons or the guest's line, the chat button with its
// preview, push-to-talk in private rooms and the reaction bar. The session
// and the sync controller are the ones registered when it is made.
class WatchPartyOverlayBodyState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlayerEngine *engine READ engine WRITE setEngine NOTIFY engineChanged)
    Q_PROPERTY(bool hasSession READ hasSession CONSTANT)
    Q_PROPERTY(bool isHost READ isHost NOTIFY syncChanged)
    Q_PROPERTY(bool showPlaybackButtons READ showPlaybackButtons NOTIFY syncChanged)
    Q_PROPERTY(QString guestLine READ guestLine NOTIFY syncChanged)
    Q_PROPERTY(bool guestLineAmber READ guestLineAmber NOTIFY syncChanged)
    Q_PROPERTY(QString waitingText READ waitingText NOTIFY syncChanged)
    Q_PROPERTY(QString speakingText READ speakingText NOTIFY syncChanged)
    Q_PROPERTY(QString leftPlaybackText READ leftPlaybackText NOTIFY syncChanged)
    Q_PROPERTY(WatchPartyMemberListModel *members READ members CONSTANT)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(bool isPrivateRoom READ isPrivateRoom NOTIFY partyChanged)
    Q_PROPERTY(qint64 lastReactionAt READ lastReactionAt CONSTANT)
    Q_PROPERTY(WatchPartyChatPreview *preview READ preview CONSTANT)

public:
    explicit WatchPartyOverlayBodyState(QObject *parent = nullptr);

    PlayerEngine *engine() const { return m_engine; }
    void setEngine(PlayerEngine *engine);
    bool hasSession() const { return !m_session.isNull(); }
    bool isHost() const;
    bool showPlaybackButtons() const;
    QString guestLine() const;
    bool guestLineAmber() const;
    QString waitingText() const;
    QString speakingText() const;
    QString leftPlaybackText() const;
    WatchPartyMemberListModel *members() { return &m_members; }
    bool playing() const { return m_playing; }
    bool isPrivateRoom() const;
    // When the sync controller last sent a reaction as the body was made; 0: none.
    qint64 lastReactionAt() const { return m_lastReactionAtBuilt; }
    WatchPartyChatPreview *preview() { return &m_preview; }

    // The host's −10 s and +10 s: a guest without guest controls gets the
    // notice; otherwise the player seeks inside the title.
    QCoro::Task<> _seekBy(qint64 deltaMs);
    Q_INVOKABLE void seekBy(int deltaSeconds);
    Q_INVOKABLE void togglePlayPause();
    // A tap on the overlay's reaction bar: the float at once, then the
    // throttled send.
    Q_INVOKABLE void sendReaction(QQuickItem *context, const QString &emoji, QPointF origin);
    // Opens the chat sheet; no preview while it is open.
    Q_INVOKABLE void openChat();
    QCoro::Task<> _openChat();

Q_SIGNALS:
    void engineChanged();
    void syncChanged();
    void playingChanged();
    void partyChanged();

private:
    void refreshMembers();
    void setPlaying(bool playing);
    bool guestControls() const;

    QPointer<WatchPartyController> m_session;
    QPointer<WatchPartySyncController> m_sync;
    QPointer<PlayerEngine> m_engine;
    QMetaObject::Connection m_playingConnection;
    WatchPartyMemberListModel m_members;
    WatchPartyChatPreview m_preview;
    bool m_playing = false;
    qint64 m_lastReactionAtBuilt = 0;
};

// The chat sheet over the player: the room's messages, its own reaction bar
// and the message field.
class WatchPartyChatSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(WatchPartyChatListModel *messages READ messages CONSTANT)
    Q_PROPERTY(QString chatInput READ chatInput WRITE setChatInput NOTIFY chatInputChanged)

public:
    explicit WatchPartyChatSheetState(QObject *parent = nullptr);

    WatchPartyChatListModel *messages() { return &m_messages; }
    QString chatInput() const;
    void setChatInput(const QString &text);

    Q_INVOKABLE void sendMessage();
    // The float inside the sheet, then the throttled send (no haptic).
    Q_INVOKABLE void sendReaction(QQuickItem *context, const QString &emoji, QPointF origin);

Q_SIGNALS:
    void chatInputChanged();
    void messagesChanged();

private:
    void refreshMessages();

    QPointer<WatchPartyController> m_session;
    WatchPartyChatListModel m_messages;
};
