#pragma once

#include "app/core/services/seams_watch_party.h"
#include "app/features/feature_watch_party/reactions/watch_party_reaction_rules.h"

#include <QAbstractListModel>
#include <QMetaObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <optional>

class WatchPartyController;
class WatchPartyReactionFloatHostState;

// Where reactions float for the run, registered by the party's row: the float
// host set up last and the reaction bars that hold the anchors. Without one,
// no host is current and no bar anchors a float.
class WatchPartyReactionStage
{
public:
    QPointer<WatchPartyReactionFloatHostState> currentFloatHost;
    QPointer<QQuickItem> overlayAnchorBar;
    QPointer<QQuickItem> lobbyAnchorBar;
};

// The reaction floats of one host (the lobby page, the player overlay, the
// chat sheet) as a list the host's view draws over its content. The host set
// up last is the current one: received reactions float there.
class WatchPartyReactionFloatHostState : public QAbstractListModel, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The floats' coordinate space (the host's stack).
    Q_PROPERTY(QQuickItem *stack READ stack WRITE setStack NOTIFY stackChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { FloatIdRole = Qt::UserRole + 1, EmojiRole, StartXRole, StartYRole };

    explicit WatchPartyReactionFloatHostState(QObject *parent = nullptr);
    ~WatchPartyReactionFloatHostState() override;

    static WatchPartyReactionFloatHostState *current();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void classBegin() override {}
    void componentComplete() override;

    QQuickItem *stack() const { return m_stack; }
    void setStack(QQuickItem *stack);

    // A float of `emoji` from `scenePoint` (window coordinates).
    Q_INVOKABLE void spawn(const QString &emoji, QPointF scenePoint);
    Q_INVOKABLE void remove(int floatId);
    // The local float of a tap: on the current host, else on the host
    // around `context`; a zero origin starts at the default origin.
    Q_INVOKABLE static void floatFrom(QQuickItem *context, const QString &emoji, QPointF origin);
    // A received reaction: from its button in the bar on screen, else from the
    // default origin.
    static void floatRemoteReaction(WatchPartyReactionFloatHostState *host, const QString &emoji);

    // The window size of `item`, zero without a window.
    static QSizeF screenSizeOf(const QQuickItem *item);

Q_SIGNALS:
    void stackChanged();
    void countChanged();

private:
    struct LocalReactionFloat
    {
        int id = 0;
        QString emoji;
        QPointF start;
    };

    void becomeCurrent();

    QPointer<QQuickItem> m_stack;
    QList<LocalReactionFloat> m_floats;
    int m_nextId = 0;
};

// One flying reaction: its view animates `progress` over the flight and reads
// the frame.
class MeetStyleReactionFloatState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QPointF start READ start WRITE setStart NOTIFY frameChanged)
    Q_PROPERTY(qreal screenHeight READ screenHeight WRITE setScreenHeight NOTIFY frameChanged)
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY frameChanged)
    Q_PROPERTY(QString emoji READ emoji WRITE setEmoji NOTIFY emojiChanged)
    Q_PROPERTY(QString shownEmoji READ shownEmoji NOTIFY emojiChanged)
    Q_PROPERTY(qreal left READ left NOTIFY frameChanged)
    Q_PROPERTY(qreal top READ top NOTIFY frameChanged)
    Q_PROPERTY(qreal scale READ scale NOTIFY frameChanged)
    Q_PROPERTY(qreal rotationDegrees READ rotationDegrees NOTIFY frameChanged)
    Q_PROPERTY(qreal opacity READ opacity NOTIFY frameChanged)
    Q_PROPERTY(int durationMs READ durationMs CONSTANT)

public:
    using QObject::QObject;

    QPointF start() const { return m_start; }
    void setStart(QPointF start);
    qreal screenHeight() const { return m_screenHeight; }
    void setScreenHeight(qreal height);
    qreal progress() const { return m_progress; }
    void setProgress(qreal progress);
    QString emoji() const { return m_emoji; }
    void setEmoji(const QString &emoji);
    QString shownEmoji() const;
    qreal left() const;
    qreal top() const;
    qreal scale() const;
    qreal rotationDegrees() const;
    qreal opacity() const;
    int durationMs() const;

Q_SIGNALS:
    void frameChanged();
    void emojiChanged();

private:
    ReactionFlightFrame frame() const;

    QPointF m_start;
    qreal m_screenHeight = 0;
    qreal m_progress = 0;
    qreal m_swayPhase = 0;
    QString m_emoji;
};

// The two reaction bars whose buttons received reactions start from: the
// player's (the overlay's bar, or the chat sheet's while it is open) and the
// lobby's compact bar. A bar holds its anchor while it is on screen.
class WatchPartyReactionBarAnchor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString overlayBarKey READ overlayBarKey CONSTANT)
    Q_PROPERTY(QString lobbyBarKey READ lobbyBarKey CONSTANT)

public:
    using QObject::QObject;

    static QString overlayBarKey() { return QStringLiteral("overlay"); }
    static QString lobbyBarKey() { return QStringLiteral("lobby"); }

    Q_INVOKABLE static void hold(const QString &key, QQuickItem *bar);
    // Lets go only when `bar` still holds the anchor.
    Q_INVOKABLE static void release(const QString &key, QQuickItem *bar);
    // The scene point of `emoji`'s cell in the bar holding `key`; none without
    // a bar on screen.
    static std::optional<QPointF> cellCentre(const QString &key, const QString &emoji, bool compact);
    static std::optional<QPointF> originFor(const QString &emoji);
};

// What the reaction views ask: the six emoji, the tap throttle and the
// emoji font. QML singleton.
class WatchPartyReactions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList emojis READ emojis CONSTANT)
    Q_PROPERTY(QString emojiFontFamily READ emojiFontFamily CONSTANT)

public:
    using QObject::QObject;

    static QStringList emojis();
    // The first installed colour emoji family; the toolkit's fallback does
    // the rest.
    static QString emojiFontFamily();
    // `lastSentAtMs` 0 is none.
    Q_INVOKABLE static bool tapIgnored(qint64 lastSentAtMs);
    Q_INVOKABLE static qint64 nowMs();
    // A tap's local float (see WatchPartyReactionFloatHostState::floatFrom).
    Q_INVOKABLE static void floatFrom(QQuickItem *context, const QString &emoji, QPointF origin);
};

// Received reactions of the other members float on the current host. One
// subscription, to the session controller's channel, from attach to detach.
class WatchPartyReactionRemoteBridgeImpl : public WatchPartyReactionRemoteBridge
{
public:
    ~WatchPartyReactionRemoteBridgeImpl() override;
    void attach(QObject *partyController) override;
    void detach() override;
    void onRemoteReaction(const QVariantMap &map);

private:
    QPointer<WatchPartyController> m_controller;
    QMetaObject::Connection m_subscription;
};
