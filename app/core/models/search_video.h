#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

struct ExploreItem;

// The light title item of lists: search results, home rows, genre, category,
// artist, watch-list and favourite lists, suggestions. Every field is an
// optional text.
struct SearchVideo
{
    std::optional<QString> id;
    std::optional<QString> title;
    std::optional<QString> imdb;
    std::optional<QString> tag;
    std::optional<QString> desc;
    std::optional<QString> thumbnail1x;   // JSON "thumbnail_1x", a full URL
    std::optional<QString> view;
    std::optional<QString> type;          // "video" (film) or "session" (series)
    std::optional<QString> commonTag;     // JSON "common_tag"
    std::optional<QString> subtitle;
    std::optional<QString> dubble;

    // id, title, imdb, desc, view, type, common_tag, subtitle and dubble must
    // be text when present (else JsonTypeError); `tag` is the text form of
    // "tag", else of "slug"; the poster is pickPosterUrl of the map resolved
    // to a card-tier URL with the tag.
    static SearchVideo fromJson(const QVariantMap &json);
    // Exactly the eleven keys, absent values as null.
    QJsonObject toJson() const;

    // The card-sized poster URL of the item.
    QString posterUrl() const;

    // A v2 content item (flat map): its slug as tag, "contentType" else
    // "content_type", rating from "imdbRating", "rating" or "internalRating".
    // Lenient: values are taken by their text form.
    static SearchVideo fromV2Content(const QVariantMap &content);
    // A v2 search hit: keys are looked up in its "content" map first, then in
    // the hit itself; "internalRating" is not read.
    static SearchVideo fromV2SearchHit(const QVariantMap &hit);
    // An explore tile: a wide tile prefers the backdrop, a narrow one the
    // poster.
    static SearchVideo fromExploreItem(const ExploreItem &item, bool wide);

    bool operator==(const SearchVideo &) const = default;
};

// The first non-empty poster text among "posterUrl", "poster_url", "image",
// "thumbnail_1x", "thumbnail1x" (trimmed text forms). Each key is tried in
// `map`, then in `fallback`, before the next key. Never absent: the empty
// text when nothing is found.
QString pickPosterUrl(const QVariantMap &map, const std::optional<QVariantMap> &fallback = std::nullopt);
