// The session controller's lobby operations: chat, the invite link and the
// room's status texts.
#include "app/features/feature_watch_party/presentation/watch_party_controller.h"
#include "app/features/feature_watch_party/presentation/watch_party_event_rules.h"

#include "toolkit/service_registry.h"
#include "app/core/config/addressing_settings.h"
#include "app/core/services/seams_messages.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

void WatchPartyController::sendMessage()
{
    // Whitespace-only input stops here without clearing, so those blanks stay in the field.
    const QString body = m_chatInput.trimmed();
    if (body.isEmpty())
        return;
    m_socket.sendChat(body);
    // The trimmed body is a separate string, so emptying the field does not affect what was just
    // sent.
    setChatInput(QString());
}

void WatchPartyController::shareInvite()
{
    // The party is optional and is dereferenced for its code further down, so this check must come
    // first.
    if (!m_currentParty)
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    clipboard->setText(inviteShareText(m_currentParty->inviteCode));
    if (UserMessages *messages = findSeam<UserMessages>())
        messages->showMessage(QStringLiteral("کپی شد"), QStringLiteral("لینک دعوت در کلیپ‌بورد ذخیره شد"));
}

QString WatchPartyController::partyInviteLink(const QString &code)
{
    // The code is upper-cased only in the link: "ab12" ends the address as "/app/party/AB12".
    return partyLinkOrigin() + QStringLiteral("/app/party/") + code.toUpper();
}

QString WatchPartyController::inviteShareText(const QString &code)
{
    return QStringLiteral("بیا با هم فیلم ببینیم!\n") + partyInviteLink(code);
}

QString WatchPartyController::lobbyStatusLabel(const WatchPartyModel &party)
{
    if (party.status == QLatin1String("lobby"))
        return QStringLiteral("در انتظار شروع تماشا");
    // Status and the sync flag are separate, so a "playing" room whose sync is not playing reads
    // the same as a "paused" one.
    if (party.status == QLatin1String("playing"))
        return party.sync.isPlaying ? QStringLiteral("در حال تماشا") : QStringLiteral("مکث موقت");
    if (party.status == QLatin1String("paused"))
        return QStringLiteral("مکث موقت");
    if (party.status == QLatin1String("ended"))
        return QStringLiteral("اتاق بسته شده");
    // A status not handled above is shown as it came.
    return party.status;
}

QString WatchPartyController::formatPartyClock(qint64 seconds)
{
    // A negative time counts as zero, so -5 gives "00:00".
    seconds = std::max<qint64>(seconds, 0);
    // Minutes are not split into hours and two digits are only the minimum: 3725 gives "62:05" and
    // 6000 gives "100:00".
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
