/*
 * Builds continue-watching cards from stored history rows whose nested values may be maps and
 * lists or their JSON text. fromHistory() sorts the rows, passes them in turn to itemFromRow() and
 * keeps the first card of each type and tag until the limit is reached. itemFromRow() reads two
 * sources, the video_detail map and the first data entry, and lets one fill the gaps of the other.
 * Unreadable values become empty maps or absent optionals, so a bad row is skipped and the others
 * still count.
 */
#include "app/features/feature_home/domain/home_continue_watching_mapper.h"

#include "app/core/utils/flexible_date.h"
#include "platform/json_value.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace HomeContinueWatchingMapper {
namespace {

// A stored value that may still be JSON text: the text decoded, anything
// else as it is; nothing when the text is no JSON.
std::optional<QVariant> decodedValue(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return value;
    const std::optional<QVariant> decoded = JsonValue::decode(value.toString().toUtf8());
    if (!decoded)
        return std::nullopt;
    return decoded;
}

// A present value as trimmed text: texts as they are, numbers in their
// shortest form; nothing for blanks, null, lists and maps.
std::optional<QString> textOf(const QVariant &value)
{
    QString text;
    switch (JsonValue::kindOf(value)) {
    case JsonValue::Kind::Text:
        text = value.toString();
        break;
    case JsonValue::Kind::Integer:
        text = QString::number(value.toLongLong());
        break;
    case JsonValue::Kind::Real:
        text = QString::number(value.toDouble(), 'g', 17);
        break;
    case JsonValue::Kind::Boolean:
        text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    default:
        return std::nullopt;
    }
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// The first of `keys` in `map` whose value reads as non-blank text.
std::optional<QString> firstText(const QVariantMap &map, std::initializer_list<const char *> keys)
{
    // A missing, null or blank value does not end the search: with a blank "vid_id" and the "tag"
    // x1, the answer is x1. The order of the keys is therefore their priority.
    for (const char *key : keys) {
        if (std::optional<QString> text = textOf(map.value(QLatin1String(key))))
            return text;
    }
    return std::nullopt;
}

// Both arguments are worked out before the call, so this only picks between finished values; the
// result is absent when both are.
template<typename T>
std::optional<T> orElse(std::optional<T> first, std::optional<T> second)
{
    return first ? first : second;
}

// A number, or a text that reads as a decimal number.
std::optional<double> numberOf(const QVariant &value)
{
    switch (JsonValue::kindOf(value)) {
    case JsonValue::Kind::Integer:
    case JsonValue::Kind::Real:
        return value.toDouble();
    case JsonValue::Kind::Text: {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        // Qt also reads texts such as "inf" and "nan" as numbers; the finite check keeps them out
        // of the division in progressLabel().
        if (ok && std::isfinite(number))
            return number;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

QVariantMap readDetailMap(const QVariant &value)
{
    const std::optional<QVariant> decoded = decodedValue(value);
    if (!decoded || JsonValue::kindOf(*decoded) != JsonValue::Kind::Map)
        return {};
    return decoded->toMap();
}

std::optional<QVariantMap> readFirstEntry(const QVariant &value)
{
    const std::optional<QVariant> decoded = decodedValue(value);
    if (!decoded || JsonValue::kindOf(*decoded) != JsonValue::Kind::List)
        return std::nullopt;
    const QVariantList list = decoded->toList();
    if (list.isEmpty() || JsonValue::kindOf(list.first()) != JsonValue::Kind::Map)
        return std::nullopt;
    return list.first().toMap();
}

std::optional<QString> readFirstEntryId(const QVariant &value)
{
    const std::optional<QVariantMap> entry = readFirstEntry(value);
    if (!entry)
        return std::nullopt;
    return firstText(*entry, {"vid_id", "tag"});
}

std::optional<QString> progressLabel(const QVariant &position, const QVariant &duration)
{
    const std::optional<double> pos = numberOf(position);
    const std::optional<double> length = numberOf(duration);
    if (!pos || !length || *length <= 0)
        return std::nullopt;
    // The clamp holds odd positions inside the scale: 7000 of 6000 seconds gives 100% and a
    // negative position gives 0%. The result is rounded to the nearest whole percent, so 1999 of
    // 6000 shows 33% and 10 of 6000 shows 0%.
    const double progress = std::clamp(*pos / *length, 0.0, 1.0);
    return QString::number(qint64(std::round(progress * 100))) + QLatin1Char('%');
}

std::optional<HomeItemData> itemFromRow(const QVariantMap &row)
{
    const QVariantMap record = readDetailMap(row.value(QStringLiteral("video_detail")));
    const QVariantMap entry = readFirstEntry(row.value(QStringLiteral("data"))).value_or(QVariantMap());

    // The preferred source differs by field: the title comes from the data entry first, while tag
    // and type come from the video_detail record first.
    const std::optional<QString> title = orElse(firstText(entry, {"title"}), firstText(record, {"title", "name"}));
    std::optional<QString> tag = orElse(firstText(record, {"tag"}), firstText(entry, {"tag"}));
    const std::optional<QString> type = orElse(firstText(record, {"type"}), firstText(entry, {"type"}));
    const std::optional<QString> commonTag = firstText(record, {"common_tag", "commonTag"});
    // A session takes the common tag in place of its own. Two rows tagged ep4 and ep5 with the
    // common tag show1 both become show1, so fromHistory() sees one title and shows one card.
    // Without a common tag the session keeps its own tag.
    const bool series = type == QStringLiteral("session");
    if (series && commonTag)
        tag = commonTag;
    if (!title || !tag)
        return std::nullopt;

    HomeItemData item;
    // The id can still point at the single watched entry when the tag was replaced by the common
    // one. The card's tag is the last resort, so a returned card has an id.
    item.id = orElse(firstText(entry, {"vid_id", "tag"}), tag);
    item.title = title;
    item.tag = tag;
    item.desc = firstText(record, {"description", "desc"});
    item.thumbnail_1x = orElse(firstText(entry, {"image", "thumbnail_1x"}), firstText(record, {"thumbnail_1x", "thumbnail_2x"}));
    item.thumbnail_2x = firstText(record, {"thumbnail_2x"});
    item.type = series ? QStringLiteral("session") : type.value_or(QStringLiteral("video"));
    item.common_tag = commonTag;
    item.subtitle = progressLabel(entry.value(QStringLiteral("vid_time")), entry.value(QStringLiteral("vid_duration")));
    return item;
}

QList<HomeItemData> fromHistory(const QVariantList &rows)
{
    struct Ranked
    {
        QVariantMap row;
        qsizetype position;
        std::optional<QDateTime> createdAt;
    };
    QList<Ranked> ranked;
    ranked.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // A row that cannot be read as a map becomes an empty one here; itemFromRow() then finds
        // no title and the row is dropped.
        const QVariantMap row = rows.at(i).toMap();
        ranked.append(Ranked{row, i, parseFlexibleDate(row.value(QStringLiteral("created_at")))});
    }
    // One total order: rows with a readable time first, newest first; then
    // the row stored later first. Where every row has a time, or none has,
    // this is "later time first, else later position".
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
        // Rows at positions 0 to 3 with the times 10:00, none, 12:00 and none come out in the
        // order 2, 0, 3, 1. Positions are unique, so no two different rows compare as equal.
        if (a.createdAt.has_value() != b.createdAt.has_value())
            return a.createdAt.has_value();
        if (a.createdAt && *a.createdAt != *b.createdAt)
            return *a.createdAt > *b.createdAt;
        return a.position > b.position;
    });

    QList<HomeItemData> items;
    QSet<QString> seen;
    for (const Ranked &entry : ranked) {
        const std::optional<HomeItemData> item = itemFromRow(entry.row);
        if (!item)
            continue;
        // The sort has already run, so the first row with an identity is the preferred one and
        // later rows with it are dropped. The type is part of the identity: a video and a session
        // with the same tag stay two cards.
        const QString identity = item->type.value_or(QString()) + QLatin1Char(':') + item->tag.value_or(item->id.value_or(QString()));
        if (seen.contains(identity))
            continue;
        seen.insert(identity);
        items.append(*item);
        // The limit counts finished cards, so unusable and repeated rows take up no place and
        // older rows move up instead.
        if (items.size() >= maxItems)
            break;
    }
    return items;
}

} // namespace HomeContinueWatchingMapper
