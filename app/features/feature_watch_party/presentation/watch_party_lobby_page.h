#pragma once

#include "toolkit/page_controller.h"
#include "app/core/models/watch_party_chat_message.h"
#include "app/core/models/watch_party_model.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

#include <optional>

class WatchPartyController;

// The on-screen keyboard's bottom inset: the desktop has none, so it is 0
// and the lobby's keyboard branches stay quiet.
constexpr qreal onScreenKeyboardInset() { return 0; }

// Who may act on a member chip: only the host, on a member other than the
// host and other than oneself, with a party loaded and a profile stored.
bool memberChipOffersKick(bool partyLoaded, const QString &ownProfileId, bool isHost,
                          const WatchPartyMemberModel &member);

// One row of a lobby panel.
struct LobbyPanelRow
{
    QString action; // "report", "kick", "kickAndBan"
    QString label;
    QString tone;   // "orange", "red"
};
// The rows of the message actions panel (report; the host also kicks) and
// of the member chip's kick panel.
QList<LobbyPanelRow> messageActionRows(bool isHost, const QString &name);
QList<LobbyPanelRow> kickMemberRows(const QString &name);

// The public room's slow-mode note; empty in private rooms or without a limit.
QString slowModeNote(const std::optional<WatchPartyModel> &party);
// The key whose change makes the lobby prepare its inline playback again.
QString lobbyInlineKey(const WatchPartyModel &party);
// "green", "orange" (in progress, playing or not) or "amber".
QString lobbyStatusTone(const WatchPartyModel &party);
// Within `threshold` of the end a list follows new messages.
bool sticksToEnd(qreal maxExtent, qreal offset, qreal threshold);

// The members of the room as the lobby's chips draw them.
class WatchPartyMemberListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the lobby")
public:
    enum Role { ProfileIdRole = Qt::UserRole + 1, InitialRole, NameRole, IsOnlineRole, IsHostRole, IsBufferingRole,
                IsMeRole, TooltipRole, CanKickRole, StripLabelRole };
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void reset(QList<WatchPartyMemberModel> members, QString ownProfileId, bool canKickAny);
    const QList<WatchPartyMemberModel> &members() const { return m_members; }

private:
    QList<WatchPartyMemberModel> m_members;
    QString m_ownProfileId;
    bool m_canKickAny = false;
};

// The room's chat as bubbles.
class WatchPartyChatListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the party views")
public:
    enum Role { MessageIdRole = Qt::UserRole + 1, NameLineRole, FirstNameRole, BodyRole, MineRole };
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void reset(QList<WatchPartyChatMessage> messages, QString ownProfileId);
    const QList<WatchPartyChatMessage> &messages() const { return m_messages; }

private:
    QList<WatchPartyChatMessage> m_messages;
    QString m_ownProfileId;
};

// The rows of the open lobby panel.
class LobbyPanelRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the lobby")
public:
    enum Role { ActionRole = Qt::UserRole + 1, LabelRole, ToneRole };
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void reset(QList<LobbyPanelRow> rows);

private:
    QList<LobbyPanelRow> m_rows;
};

// The party lobby page's controller: the room held by the session
// controller, its header, chat and panels. It resumes the lobby session when
// it starts, refreshes the room every 8 s and moves the clock every second;
// when it goes it ends its own lobby session (a newer one is left alone).
class WatchPartyLobbyPageState : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasParty READ hasParty NOTIFY partyChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isPublic READ isPublic NOTIFY partyChanged)
    Q_PROPERTY(bool isOfficial READ isOfficial NOTIFY partyChanged)
    Q_PROPERTY(QString partyId READ partyId NOTIFY partyChanged)
    Q_PROPERTY(QString title READ title NOTIFY partyChanged)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY partyChanged)
    Q_PROPERTY(QString statusTone READ statusTone NOTIFY partyChanged)
    Q_PROPERTY(bool inProgress READ inProgress NOTIFY partyChanged)
    Q_PROPERTY(QString clockText READ clockText NOTIFY clockChanged)
    Q_PROPERTY(QString inviteCode READ inviteCode NOTIFY partyChanged)
    Q_PROPERTY(QString countsLine READ countsLine NOTIFY partyChanged)
    Q_PROPERTY(QString membersLine READ membersLine NOTIFY partyChanged)
    Q_PROPERTY(bool showQuotaNote READ showQuotaNote NOTIFY quotaNoteChanged)
    Q_PROPERTY(QString emptyChatHint READ emptyChatHint NOTIFY partyChanged)
    Q_PROPERTY(QString inlineKey READ inlineKey NOTIFY partyChanged)
    Q_PROPERTY(WatchPartyMemberListModel *members READ members CONSTANT)
    Q_PROPERTY(WatchPartyChatListModel *messages READ messages CONSTANT)
    Q_PROPERTY(LobbyPanelRowsModel *panelRows READ panelRows CONSTANT)
    Q_PROPERTY(QString panelName READ panelName NOTIFY panelChanged)
    Q_PROPERTY(bool keyboardOpen READ keyboardOpen NOTIFY keyboardOpenChanged)

public:
    explicit WatchPartyLobbyPageState(QObject *parent = nullptr);
    ~WatchPartyLobbyPageState() override;

    bool hasParty() const;
    bool isLoading() const;
    bool isPublic() const;
    bool isOfficial() const;
    QString partyId() const;
    QString title() const;
    QString statusLabel() const;
    QString statusTone() const;
    bool inProgress() const;
    QString clockText() const;
    QString inviteCode() const;
    QString countsLine() const;
    QString membersLine() const;
    bool showQuotaNote() const;
    QString emptyChatHint() const;
    QString inlineKey() const;
    WatchPartyMemberListModel *members() { return &m_members; }
    WatchPartyChatListModel *messages() { return &m_messages; }
    LobbyPanelRowsModel *panelRows() { return &m_panelRows; }
    QString panelName() const { return m_panelName; }
    bool keyboardOpen() const { return onScreenKeyboardInset() > 0; }

    // Copies the invite link and says so.
    Q_INVOKABLE void copyInvite();
    Q_INVOKABLE void shareInvite();
    Q_INVOKABLE void sendMessage();
    // A long-press on a member chip or on a message: the panel of what this
    // viewer may do there, shown as a dialog; false: nothing to offer.
    Q_INVOKABLE bool showKickMemberPanel(int memberRow);
    Q_INVOKABLE bool showMessageActions(int messageRow);
    // Runs a row of the open panel (the panel closes itself first).
    Q_INVOKABLE void runPanelAction(const QString &action);
    // Leaves the room, then goes back while the page is still there.
    Q_INVOKABLE void leave();
    // Prepares the inline playback again when the room's key changed.
    Q_INVOKABLE void ensureInlinePlayback();

Q_SIGNALS:
    void partyChanged();
    void isLoadingChanged();
    void clockChanged();
    void quotaNoteChanged();
    void chatChanged();
    void panelChanged();
    void keyboardOpenChanged();

protected:
    void onRoute(const RouteEntry &route) override;

private:
    void refreshFromController();
    void refreshChat();
    void onTick();
    void onRefreshTick();
    const WatchPartyModel *party() const;
    QCoro::Task<> showLobbyPanel(QString panel);

    QPointer<WatchPartyController> ctrl;
    QTimer _tickTimer;
    QTimer _refreshTimer;
    int _sessionGeneration = 0;
    WatchPartyMemberListModel m_members;
    WatchPartyChatListModel m_messages;
    LobbyPanelRowsModel m_panelRows;
    QString m_panelName;
    QString m_panelProfileId;
    QString m_panelMessageId;
    QString _partyKey;
};

// The lobby's bottom bar: whether there is something to send, the room's
// slow-mode note and where reactions go.
class WatchPartyLobbyCommInputBarState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasText READ hasText NOTIFY hasTextChanged)
    Q_PROPERTY(bool isPublic READ isPublic NOTIFY partyChanged)
    Q_PROPERTY(QString slowModeNote READ slowModeNoteText NOTIFY partyChanged)
    Q_PROPERTY(QString chatInput READ chatInput WRITE setChatInput NOTIFY chatInputChanged)
    Q_PROPERTY(qint64 lastSentAt READ lastSentAt NOTIFY reactionsChanged)
    Q_PROPERTY(bool keyboardOpen READ keyboardOpen NOTIFY keyboardOpenChanged)

public:
    explicit WatchPartyLobbyCommInputBarState(QObject *parent = nullptr);

    bool hasText() const { return _hasText; }
    bool isPublic() const;
    QString slowModeNoteText() const;
    QString chatInput() const;
    void setChatInput(const QString &text);
    // The lobby's bar sends through the session controller: no throttle.
    qint64 lastSentAt() const { return 0; }
    bool keyboardOpen() const { return onScreenKeyboardInset() > 0; }

    // Whether submitting sends: only with text.
    Q_INVOKABLE bool canSubmit() const { return _hasText; }
    // The local float, then the reaction through the session controller.
    Q_INVOKABLE void sendReaction(QQuickItem *context, const QString &emoji, QPointF origin);

Q_SIGNALS:
    void hasTextChanged();
    void partyChanged();
    void chatInputChanged();
    void reactionsChanged();
    void keyboardOpenChanged();

private:
    void _onTextChanged();

    QPointer<WatchPartyController> m_controller;
    bool _hasText = false;
};
