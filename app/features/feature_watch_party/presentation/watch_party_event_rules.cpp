/*
 * Turns event and room records into what the events page shows: counts, the starting filter,
 * labels, the button of a card and the shared link. Except for partyLinkOrigin, which reads a
 * setting, the functions depend on their arguments alone. countRooms feeds the filter choice, and
 * its result goes into the chip and summary texts. eventCardAction decides the button and
 * eventCardActionLabel words that same decision, so a change to the rule reaches both.
 */
#include "app/features/feature_watch_party/presentation/watch_party_event_rules.h"

#include "app/core/config/addressing_settings.h"

#include <QUrl>

namespace {
// Activities are matched exactly, case included. A value outside these four is counted nowhere, is
// listed only by the "all" filter and is labelled as live.
const QString kActivityLive = QStringLiteral("live");
const QString kActivityInactive = QStringLiteral("inactive");
const QString kActivityEmpty = QStringLiteral("empty");
const QString kActivityEnded = QStringLiteral("ended");

QString eventDecimal(qint64 value) { return QString::number(value); }
} // namespace

RoomCounts countRooms(const QList<WatchPartyEventModel> &rooms)
{
    // The three counts can add up to less than the list: one live and two "empty" rooms give 1, 0
    // and 0.
    RoomCounts counts;
    for (const WatchPartyEventModel &room : rooms) {
        if (room.activity == kActivityLive)
            ++counts.live;
        else if (room.activity == kActivityInactive)
            ++counts.inactive;
        else if (room.activity == kActivityEnded)
            ++counts.ended;
    }
    return counts;
}

bool roomFilterLists(RoomFilter filter, const QString &activity)
{
    switch (filter) {
    case RoomFilter::live:
        return activity == kActivityLive;
    case RoomFilter::inactive:
        return activity == kActivityInactive || activity == kActivityEmpty;
    case RoomFilter::all:
        return true;
    case RoomFilter::ended:
        return activity == kActivityEnded;
    }
    // Reached only by a value outside the enumerators; such a filter lists nothing.
    return false;
}

RoomFilter pickRoomFilter(const QList<WatchPartyEventModel> &rooms)
{
    const RoomCounts counts = countRooms(rooms);
    if (counts.live > 0)
        return RoomFilter::live;
    // When the rooms are all "empty" this count is 0, so the choice falls to "all", which still
    // lists them.
    if (counts.inactive > 0)
        return RoomFilter::inactive;
    return RoomFilter::all;
}

QString roomsSummaryLine(const RoomCounts &counts)
{
    return eventDecimal(counts.live) + QStringLiteral(" زنده · ") + eventDecimal(counts.inactive) + QStringLiteral(" غیرفعال · ")
           + eventDecimal(counts.ended) + QStringLiteral(" تمام‌شده");
}

QString roomFilterChipLabel(RoomFilter filter, const RoomCounts &counts)
{
    switch (filter) {
    case RoomFilter::live:
        return QStringLiteral("زنده (") + eventDecimal(counts.live) + QLatin1Char(')');
    case RoomFilter::inactive:
        return QStringLiteral("غیرفعال (") + eventDecimal(counts.inactive) + QLatin1Char(')');
    case RoomFilter::all:
        return QStringLiteral("همه");
    case RoomFilter::ended:
        return QStringLiteral("تمام‌شده (") + eventDecimal(counts.ended) + QLatin1Char(')');
    }
    return {};
}

QString endedRoomsLinkLabel(int endedCount)
{
    return QStringLiteral("مشاهده ") + eventDecimal(endedCount) + QStringLiteral(" اتاق تمام‌شده");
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
    // The cast drops the part of a minute: 59,999 ms gives 0. A start already in the past gives 0
    // or less, so both get the "soon" text.
    const qint64 minutes = duration_cast<std::chrono::minutes>(*untilStart).count();
    if (minutes < 1)
        return QStringLiteral("به‌زودی شروع می‌شود");
    if (minutes < 60)
        return eventDecimal(minutes) + QStringLiteral(" دقیقه دیگر");
    // From one day on only whole days are told: 1,500 minutes gives 1 day and the remaining hour
    // is dropped.
    const qint64 days = minutes / (24 * 60);
    if (days >= 1)
        return eventDecimal(days) + QStringLiteral(" روز دیگر");
    const qint64 hours = minutes / 60;
    // 125 minutes gives 2 hours and 5 minutes; 120 leaves no rest and names the hours alone.
    const qint64 rest = minutes % 60;
    if (rest == 0)
        return eventDecimal(hours) + QStringLiteral(" ساعت دیگر");
    return eventDecimal(hours) + QStringLiteral(" ساعت و ") + eventDecimal(rest) + QStringLiteral(" دقیقه دیگر");
}

QString roomStatusLabel(const QString &activity)
{
    if (activity == kActivityEnded)
        return QStringLiteral("به اتمام رسیده");
    if (activity == kActivityEmpty)
        return QStringLiteral("کسی نیست");
    if (activity == kActivityInactive)
        return QStringLiteral("غیرفعال");
    // The fallback as well as the "live" case, so an unknown activity reads as live.
    return QStringLiteral("زنده");
}

QString eventMemberLine(const WatchPartyEventModel &item, bool isRoom)
{
    const qint64 members = item.memberCount;
    if (!isRoom)
        return members >= 1 ? eventDecimal(members) + QStringLiteral(" نفر") : QString();
    // Someone online decides the form first; the "nobody online" text needs at least one member.
    if (item.onlineCount >= 1)
        return eventDecimal(item.onlineCount) + QStringLiteral(" آنلاین · ") + eventDecimal(members) + QStringLiteral(" عضو");
    if (members >= 1)
        return eventDecimal(members) + QStringLiteral(" عضو · کسی آنلاین نیست");
    return QStringLiteral("بدون عضو");
}

EventCardAction eventCardAction(const WatchPartyEventModel &item, bool isRoom)
{
    // Being joinable comes before everything else, so the branches below see only items that
    // cannot be joined.
    if (item.isJoinable())
        return EventCardAction::join;
    // A room never gets a reminder: once ended it offers a new room, otherwise the card has no
    // button.
    if (isRoom)
        return item.activity == kActivityEnded ? EventCardAction::createRoom : EventCardAction::none;
    return EventCardAction::reminder;
}

QString eventCardActionLabel(const WatchPartyEventModel &item, bool isRoom)
{
    switch (eventCardAction(item, isRoom)) {
    case EventCardAction::join:
        if (!isRoom)
            return QStringLiteral("بپیوند");
        if (item.activity == kActivityInactive)
            return QStringLiteral("ورود (غیرفعال)");
        if (item.activity == kActivityEmpty)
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
    // Percent-encoding keeps the id within one path segment: "a/b" becomes "a%2Fb". The encoded
    // bytes are plain ASCII, so reading them as Latin-1 loses nothing.
    return origin + QStringLiteral("/app/party/event/") + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QString eventShareText(const WatchPartyEventModel &item, const QString &link)
{
    return QStringLiteral("بیا با هم تماشا کنیم!\n") + item.displayTitle() + QLatin1Char('\n') + link;
}

QString partyLinkOrigin()
{
    QString origin = AddressingSettings::value(AddressingSettings::publicLinkOriginKey, AddressingSettings::publicLinkOrigin);
    // Strips repeated slashes too, because eventShareLink adds a path that starts with its own.
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    return origin;
}

// Only the outer white space goes; a space inside the code stays and counts towards its length.
QString normalizedInviteCode(const QString &typed) { return typed.trimmed().toUpper(); }
