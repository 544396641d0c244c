#include "app/features/feature_watch_party/presentation/watch_party_event_rules.h"

#include "app/core/config/addressing_settings.h"

#include <QUrl>

namespace {
const QString kLive = QStringLiteral("live");
const QString kInactive = QStringLiteral("inactive");
const QString kEmpty = QStringLiteral("empty");
const QString kEnded = QStringLiteral("ended");

QString number(qint64 value) { return QString::number(value); }
} // namespace

RoomCounts countRooms(const QList<WatchPartyEventModel> &rooms)
{
    RoomCounts counts;
    for (const WatchPartyEventModel &room : rooms) {
        if (room.activity == kLive)
            ++counts.live;
        else if (room.activity == kInactive)
            ++counts.inactive;
        else if (room.activity == kEnded)
            ++counts.ended;
    }
    return counts;
}

bool roomFilterLists(RoomFilter filter, const QString &activity)
{
    switch (filter) {
    case RoomFilter::live:
        return activity == kLive;
    case RoomFilter::inactive:
        return activity == kInactive || activity == kEmpty;
    case RoomFilter::all:
        return true;
    case RoomFilter::ended:
        return activity == kEnded;
    }
    return false;
}

RoomFilter pickRoomFilter(const QList<WatchPartyEventModel> &rooms)
{
    const RoomCounts counts = countRooms(rooms);
    if (counts.live > 0)
        return RoomFilter::live;
    if (counts.inactive > 0)
        return RoomFilter::inactive;
    return RoomFilter::all;
}

QString roomsSummaryLine(const RoomCounts &counts)
{
    return number(counts.live) + QStringLiteral(" زنده · ") + number(counts.inactive) + QStringLiteral(" غیرفعال · ")
           + number(counts.ended) + QStringLiteral(" تمام‌شده");
}

QString roomFilterChipLabel(RoomFilter filter, const RoomCounts &counts)
{
    switch (filter) {
    case RoomFilter::live:
        return QStringLiteral("زنده (") + number(counts.live) + QLatin1Char(')');
    case RoomFilter::inactive:
        return QStringLiteral("غیرفعال (") + number(counts.inactive) + QLatin1Char(')');
    case RoomFilter::all:
        return QStringLiteral("همه");
    case RoomFilter::ended:
        return QStringLiteral("تمام‌شده (") + number(counts.ended) + QLatin1Char(')');
    }
    return {};
}

QString endedRoomsLinkLabel(int endedCount)
{
    return QStringLiteral("مشاهده ") + number(endedCount) + QStringLiteral(" اتاق تمام‌شده");
}

QStringList emptyRoomFilterLines(RoomFilter filter)
{
    switch (filter) {
    case RoomFilter::live:
        return {QStringLiteral("الان اتاق زنده‌ای نیست."), QStringLiteral("می‌توانید فیلتر را عوض کنید یا اتاق بسازید.")};
    case RoomFilter::ended:
        return {QStringLiteral("اتاق تمام‌شده‌ای در لیست نیست.")};
    case RoomFilter::inactive:
    case RoomFilter::all:
        break;
    }
    return {QStringLiteral("اتاقی با این فیلتر پیدا نشد.")};
}

QString eventStartsInLabel(std::optional<std::chrono::milliseconds> untilStart)
{
    using namespace std::chrono;
    if (!untilStart)
        return {};
    const qint64 minutes = duration_cast<std::chrono::minutes>(*untilStart).count();
    if (minutes < 1)
        return QStringLiteral("به‌زودی شروع می‌شود");
    if (minutes < 60)
        return number(minutes) + QStringLiteral(" دقیقه دیگر");
    const qint64 days = minutes / (24 * 60);
    if (days >= 1)
        return number(days) + QStringLiteral(" روز دیگر");
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0)
        return number(hours) + QStringLiteral(" ساعت دیگر");
    return number(hours) + QStringLiteral(" ساعت و ") + number(rest) + QStringLiteral(" دقیقه دیگر");
}

QString roomStatusLabel(const QString &activity)
{
    if (activity == kEnded)
        return QStringLiteral("به اتمام رسیده");
    if (activity == kEmpty)
        return QStringLiteral("کسی نیست");
    if (activity == kInactive)
        return QStringLiteral("غیرفعال");
    return QStringLiteral("زنده");
}

QString eventMemberLine(const WatchPartyEventModel &item, bool isRoom)
{
    const qint64 members = item.memberCount;
    if (!isRoom)
        return members >= 1 ? number(members) + QStringLiteral(" نفر") : QString();
    if (item.onlineCount >= 1)
        return number(item.onlineCount) + QStringLiteral(" آنلاین · ") + number(members) + QStringLiteral(" عضو");
    if (members >= 1)
        return number(members) + QStringLiteral(" عضو · کسی آنلاین نیست");
    return QStringLiteral("بدون عضو");
}

EventCardAction eventCardAction(const WatchPartyEventModel &item, bool isRoom)
{
    if (item.isJoinable())
        return EventCardAction::join;
    if (isRoom)
        return item.activity == kEnded ? EventCardAction::createRoom : EventCardAction::none;
    return EventCardAction::reminder;
}

QString eventCardActionLabel(const WatchPartyEventModel &item, bool isRoom)
{
    switch (eventCardAction(item, isRoom)) {
    case EventCardAction::join:
        if (!isRoom)
            return QStringLiteral("بپیوند");
        if (item.activity == kInactive)
            return QStringLiteral("ورود (غیرفعال)");
        if (item.activity == kEmpty)
            return QStringLiteral("ورود به اتاق خالی");
        return QStringLiteral("ورود به اتاق");
    case EventCardAction::createRoom:
        return QStringLiteral("ساخت اتاق جدید برای این فیلم");
    case EventCardAction::reminder:
        return item.reminderSet ? QStringLiteral("یادآوری فعال شد") : QStringLiteral("یادآوری کن");
    case EventCardAction::none:
        break;
    }
    return {};
}

QString eventShareLink(const QString &origin, const QString &id)
{
    return origin + QStringLiteral("/app/party/event/") + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QString eventShareText(const WatchPartyEventModel &item, const QString &link)
{
    return QStringLiteral("بیا با هم تماشا کنیم!\n") + item.displayTitle() + QLatin1Char('\n') + link;
}

QString partyLinkOrigin()
{
    QString origin = AddressingSettings::value(AddressingSettings::partyLinkOriginKey, AddressingSettings::partyLinkOrigin);
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    return origin;
}

QString normalizedInviteCode(const QString &typed) { return typed.trimmed().toUpper(); }
