#pragma once

#include "app/core/models/watch_party_event_model.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

// What the events page shows of its events and public rooms, as plain rules.
// Numbers are written with Western digits, as their plain decimal text.

// The room filters of the rooms tab, in the order of their chips.
enum class RoomFilter { live, inactive, all, ended };

// Rooms per activity. "empty" rooms are counted nowhere.
struct RoomCounts
{
    int live = 0;
    int inactive = 0;
    int ended = 0;
};

RoomCounts countRooms(const QList<WatchPartyEventModel> &rooms);
// Whether `filter` lists a room of `activity`: inactive lists "empty" too.
bool roomFilterLists(RoomFilter filter, const QString &activity);
// The filter the first rooms answer picks: live when a room is live, else
// inactive when one is "inactive", else all.
RoomFilter pickRoomFilter(const QList<WatchPartyEventModel> &rooms);
// "<live> زنده · <inactive> غیرفعال · <ended> تمام‌شده".
QString roomsSummaryLine(const RoomCounts &counts);
// The chip of a filter with its count ("همه" has none).
QString roomFilterChipLabel(RoomFilter filter, const RoomCounts &counts);
// "مشاهده <n> اتاق تمام‌شده".
QString endedRoomsLinkLabel(int endedCount);
// The lines of the compact empty view of a filter that lists no room.
QStringList emptyRoomFilterLines(RoomFilter filter);

// The countdown of an upcoming event from the time left until its start
// (none without a schedule).
QString eventStartsInLabel(std::optional<std::chrono::milliseconds> untilStart);

// The card's badge label for a room by its activity; a live event's is
// "زنده".
QString roomStatusLabel(const QString &activity);
// The member line of a card: for a room the online and member counts, for an
// event the member count alone (empty without members).
QString eventMemberLine(const WatchPartyEventModel &item, bool isRoom);

// The card's full-width button, the first that applies.
enum class EventCardAction { join, createRoom, reminder, none };
EventCardAction eventCardAction(const WatchPartyEventModel &item, bool isRoom);
QString eventCardActionLabel(const WatchPartyEventModel &item, bool isRoom);

// The public link of an event or room on `origin` (the party link origin).
QString eventShareLink(const QString &origin, const QString &id);
// The text shared for an event or room: the invitation, its title and link.
QString eventShareText(const WatchPartyEventModel &item, const QString &link);
// The party link origin setting, without a trailing slash.
QString partyLinkOrigin();

// An invite code as the join page sends it: trimmed, in upper case.
QString normalizedInviteCode(const QString &typed);
// The shortest code the join page sends; its text asks for eight.
inline constexpr int minimumInviteCodeLength = 6;
