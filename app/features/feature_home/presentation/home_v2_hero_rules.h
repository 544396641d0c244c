#pragma once

#include "app/core/models/home_catagory.h"
#include "app/core/models/search_video.h"

#include <QString>
#include <QStringList>

#include <optional>

// The decisions of the home hero banner and the watch-party card that a test
// checks without rendering.
namespace HomeV2HeroRules {

// One automatic step every five seconds.
inline constexpr int advanceIntervalMs = 5000;
// The banner counts as on screen above this visible fraction.
inline constexpr double visibleThreshold = 0.01;

// Up to two tag chips: the item's "tags", else its "video_tags", split at
// ",", "،" and "|", trimmed, without empty or repeated parts.
QStringList tagChips(const HomeItemData &item);

// "سریال" for an item of type "session", "فیلم" for anything else.
QString kindBadge(const HomeItemData &item);

// The watch-list key of a banner item: its type (or "video"), ":", its id
// (or its tag).
QString itemWatchlistKey(const HomeItemData &item);
// The key of a watch-list entry: "session:" for a series, "video:" for any
// other title, then its id; nothing for an entry without an id.
std::optional<QString> entryWatchlistKey(const SearchVideo &entry);
// The content type the watch-list service takes for an item.
QString watchlistContentType(const HomeItemData &item);

// The picture handed to the title page: "thumbnail_2x" unless empty, else
// "thumbnail_1x", else nothing.
QString playPicture(const HomeItemData &item);
// "home-v2-hero-" and the item's tag.
QString heroTag(const HomeItemData &item);

// The line under the title: the rating, a "•" between, the subtitle when it
// is no progress note.
struct MetaRow
{
    bool visible = false;
    QString rating;      // empty: no rating badge
    bool separator = false;
    QString metaText;    // empty: no text
};
MetaRow metaRow(const HomeItemData &item);

// Whether the banner advances by itself: two or more slides, on screen and
// not held.
bool autoAdvances(int itemCount, double visibleFraction, bool pressed);
// The slide after `index`, wrapping to the first.
int nextIndex(int index, int itemCount);

// The banner is short below 430: a smaller title and fewer description lines.
bool isShort(double height);

// --- Watch-party card ------------------------------------------------------

QString watchPartyTitle(bool hasParty);
QString watchPartySubtitle(const std::optional<QString> &inviteCode);

} // namespace HomeV2HeroRules
