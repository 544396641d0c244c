#pragma once

#include "toolkit/clock_timer.h"
#include "app/core/models/watch_party_chat_message.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The text before the first blank: how the party's strips and previews
// name a member.
QString firstWordOfName(const QString &name);
// Where a seek of the overlay's buttons lands: within the title.
qint64 overlaySeekTarget(qint64 positionMs, qint64 deltaMs, qint64 durationMs);
// Whether the overlay offers the playback buttons: to the host only, whatever
// the room lets guests do.
bool overlayShowsPlaybackButtons(bool isHost, bool guestControls);
// Whether the overlay's seek buttons only tell the guest that the host
// moves playback: a guest (a sync controller says so) without guest controls.
bool overlayRefusesSeek(bool syncRegistered, bool isHost, bool guestControls);
// The guest's line in the overlay's control row, and whether it is amber.
QString overlayGuestLine(bool aligning, bool localBuffering);
// A member strip's label: "میزبان" for the host, else the name's first word.
QString overlayMemberLabel(const QString &name, const QString &role);

// The player overlay's preview of incoming chat: the newest new message of
// another member, for 4 s, restarted by each newer one. Nothing is previewed
// while the chat sheet is open, nor afterwards of what came in meanwhile.
class WatchPartyChatPreview : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY previewChanged)
    Q_PROPERTY(QString previewId READ previewId NOTIFY previewChanged)
    Q_PROPERTY(QString previewName READ previewName NOTIFY previewChanged)
    Q_PROPERTY(QString previewBody READ previewBody NOTIFY previewChanged)
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetOpenChanged)

public:
    static constexpr qint64 previewMs = 4000;

    // Follows the registered session controller's chat; without one there is
    // no preview.
    explicit WatchPartyChatPreview(QObject *parent = nullptr);

    bool hasPreview() const { return m_preview.has_value(); }
    QString previewId() const { return m_preview ? m_preview->id : QString(); }
    // The first word of the sender's name.
    QString previewName() const;
    QString previewBody() const { return m_preview ? m_preview->body : QString(); }
    bool sheetOpen() const { return _sheetOpen; }

    // The chat now holds `messages`; `ownProfileId` empty: every message counts.
    void onMessages(const QList<WatchPartyChatMessage> &messages, const QString &ownProfileId);
    // The chat sheet opens (the preview goes) and closes.
    Q_INVOKABLE void sheetOpened();
    Q_INVOKABLE void sheetClosed();
    void _clearPreview();

Q_SIGNALS:
    void previewChanged();
    void sheetOpenChanged();

private:
    void show(const WatchPartyChatMessage &message);
    int currentCount() const;

    std::optional<WatchPartyChatMessage> m_preview;
    ClockTimer _previewTimer;
    bool _sheetOpen = false;
    int _seenCount = 0;
};
