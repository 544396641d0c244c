#pragma once

#include "app/core/models/home_catagory.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The local watch history turned into continue-watching cards for the v2
// home page. The rows are the history records as the home controller holds
// them (one map per record: "tag", "video_detail", "data", "created_at"); the
// mapper only reads them.
namespace HomeContinueWatchingMapper {

// The most cards the home shows from the local history.
inline constexpr int maxItems = 12;

// At most twelve cards, newest first, one per title.
QList<HomeItemData> fromHistory(const QVariantList &rows);

// The card of one row; nothing when the row has no title or no tag.
std::optional<HomeItemData> itemFromRow(const QVariantMap &row);

// The three lenient readers of a stored row, whose values may be decoded
// JSON or its text. None of them throws.
//
// "video_detail": a map (a copy), else an empty map.
QVariantMap readDetailMap(const QVariant &value);
// "data": the first element of a non-empty list when it is a map.
std::optional<QVariantMap> readFirstEntry(const QVariant &value);
// "data": the first entry's "vid_id", else its "tag", trimmed and not blank.
std::optional<QString> readFirstEntryId(const QVariant &value);

// "25%" for 1500 of 6000 seconds; nothing without a usable duration.
std::optional<QString> progressLabel(const QVariant &position, const QVariant &duration);

} // namespace HomeContinueWatchingMapper
