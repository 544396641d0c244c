/*
 * Holds the overlay's pure decisions on seeking, buttons and labels, and the object that picks the
 * chat message to preview. The preview works by counting: a mark records how many messages are
 * already dealt with, and only those past it are candidates. Opening and closing the chat sheet
 * move the mark to the current count, and a timer takes the shown message away.
 */
#include "app/features/feature_watch_party/presentation/watch_party_overlay_rules.h"

#include "app/core/api/v2_service_support.h"
#include "app/features/feature_watch_party/presentation/watch_party_controller.h"

QString firstWordOfName(const QString &name)
{
    // A name without a blank stays whole, while one that begins with a blank gives an empty text.
    const qsizetype blank = name.indexOf(QLatin1Char(' '));
    return blank < 0 ? name : name.left(blank);
}

qint64 overlaySeekTarget(qint64 positionMs, qint64 deltaMs, qint64 durationMs)
{
    // With a duration of 100000, 95000 + 10000 lands on 100000. A duration of zero or less counts
    // as unknown and sets no upper limit.
    const qint64 target = std::max<qint64>(0, positionMs + deltaMs);
    return durationMs > 0 ? std::min(target, durationMs) : target;
}

bool overlayShowsPlaybackButtons(bool isHost, bool) { return isHost; }

bool overlayRefusesSeek(bool syncRegistered, bool isHost, bool guestControls)
{
    return syncRegistered && !isHost && !guestControls;
}

QString overlayGuestLine(bool aligning, bool localBuffering)
{
    // Aligning wins when both flags are set.
    if (aligning)
        return QStringLiteral("در حال همگام‌سازی…");
    if (localBuffering)
        return QStringLiteral("در حال بارگذاری ویدیو…");
    return QStringLiteral("کنترل با میزبان");
}

QString overlayMemberLabel(const QString &name, const QString &role)
{
    return role == QLatin1String("host") ? QStringLiteral("میزبان") : firstWordOfName(name);
}

WatchPartyChatPreview::WatchPartyChatPreview(QObject *parent) : QObject(parent)
{
    WatchPartyController *controller = findWatchPartyController();
    if (!controller)
        return;
    // Messages already in the chat count as seen, so making the overlay does not preview old ones.
    _seenCount = int(controller->chatMessages().size());
    connect(controller, &WatchPartyController::chatMessagesChanged, this, [this, controller] {
        onMessages(controller->chatMessages(), V2Services::storedProfileId());
    });
}

QString WatchPartyChatPreview::previewName() const
{
    return m_preview ? firstWordOfName(m_preview->name) : QString();
}

int WatchPartyChatPreview::currentCount() const
{
    WatchPartyController *controller = findWatchPartyController();
    // Without a controller the mark keeps its value.
    return controller ? int(controller->chatMessages().size()) : _seenCount;
}

void WatchPartyChatPreview::onMessages(const QList<WatchPartyChatMessage> &messages, const QString &ownProfileId)
{
    const int count = int(messages.size());
    if (_sheetOpen) {
        _seenCount = count;
        return;
    }
    if (count <= _seenCount) {
        // A shorter chat (a new room's) starts counting afresh.
        _seenCount = count;
        return;
    }
    std::optional<WatchPartyChatMessage> chosen;
    // Searches from the newest back to the mark. With 3 seen and 5 present it tries index 4, then
    // 3; if 4 is the member's own, 3 is previewed.
    for (int i = count - 1; i >= _seenCount; --i) {
        if (ownProfileId.isEmpty() || messages[i].profileId != ownProfileId) {
            chosen = messages[i];
            break;
        }
    }
    // The mark moves even when all the new messages were the member's own, so they are not
    // searched again.
    _seenCount = count;
    if (chosen)
        show(*chosen);
}

void WatchPartyChatPreview::show(const WatchPartyChatMessage &message)
{
    // The earlier message's timer is stopped first, or it would cut the new one short.
    _previewTimer.stop();
    m_preview = message;
    Q_EMIT previewChanged();
    _previewTimer.start(previewMs, [this] {
        m_preview.reset();
        Q_EMIT previewChanged();
    });
}

void WatchPartyChatPreview::_clearPreview()
{
    _previewTimer.stop();
    if (!m_preview)
        return;
    m_preview.reset();
    Q_EMIT previewChanged();
}

void WatchPartyChatPreview::sheetOpened()
{
    _sheetOpen = true;
    _clearPreview();
    // The mark is also moved here, so the count is right even if no message arrives while the
    // sheet is open.
    _seenCount = currentCount();
    Q_EMIT sheetOpenChanged();
}

void WatchPartyChatPreview::sheetClosed()
{
    _sheetOpen = false;
    _seenCount = currentCount();
    Q_EMIT sheetOpenChanged();
}
