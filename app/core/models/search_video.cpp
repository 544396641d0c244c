/*
 * Builds the light title item from several sources: the plain item map, v2 content, v2 search hits
 * and explore tiles. The plain reader is mostly strict, while the v2 readers share one lenient
 * body that looks keys up in an ordered list of maps. Apart from explore tiles, the readers pick a
 * poster text and resolve it together with the tag, so the tag has to be known first.
 */
#include "app/core/models/search_video.h"

#include "app/core/media/poster_image_tier.h"
#include "app/core/utils/record_json.h"
#include "app/core/models/explore_filters.h"

using namespace RecordJson;

namespace {
const QString kSearchVideoRecord = QStringLiteral("SearchVideo");

// Walks the pairs in order and returns the first text form found. A null map pointer marks a
// source that does not apply, which lets callers switch off single entries inside one fixed list.
std::optional<QString> firstTextForm(std::initializer_list<std::pair<const QVariantMap *, const char *>> keys)
{
    for (const auto &[map, key] : keys) {
        if (!map)
            continue;
        if (auto text = textFormAt(*map, QString::fromLatin1(key)))
            return text;
    }
    return std::nullopt;
}

// A missing content type counts as a movie. The comparison is exact, so "series" gives "session",
// while "Series" or any other value gives "video".
QString typeOfContent(const std::optional<QString> &contentType)
{
    return contentType.value_or(QStringLiteral("movie")) == QLatin1String("series")
               ? QStringLiteral("session")
               : QStringLiteral("video");
}

// The shared body of the v2 readers; `inner` is the hit's "content" map.
SearchVideo fromV2(const QVariantMap *inner, const QVariantMap &outer, bool readInternalRating)
{
    SearchVideo v;
    // With a "content" map present, the hit's own "content_type" is not consulted, only its
    // "contentType". For a flat map, inner is null and both spellings are read from outer.
    const auto contentType = firstTextForm(
        {{inner, "contentType"}, {inner, "content_type"}, {&outer, "contentType"},
         {inner ? nullptr : &outer, "content_type"}});
    const auto slug = firstTextForm({{inner, "slug"}, {&outer, "slug"}});
    v.tag = slug;
    const QString poster = inner ? pickPosterUrl(*inner, outer) : pickPosterUrl(outer);
    v.thumbnail1x = resolvePosterUrl(poster, slug, PosterImageTier::card);
    v.id = firstTextForm({{inner, "id"}, {&outer, "id"}});
    v.title = firstTextForm({{inner, "title"}, {&outer, "title"}});
    v.desc = firstTextForm({{inner, "description"}, {&outer, "description"}});
    // Both spellings in the inner map come before the outer ones: with "rating" 7 in the content
    // and "imdbRating" 8 on the hit, the 7 is taken.
    v.imdb = firstTextForm({{inner, "imdbRating"}, {inner, "rating"}, {&outer, "imdbRating"},
                            {&outer, "rating"},
                            {readInternalRating ? &outer : nullptr, "internalRating"}});
    v.type = typeOfContent(contentType);
    return v;
}
}

QString pickPosterUrl(const QVariantMap &map, const std::optional<QVariantMap> &fallback)
{
    static const QStringList keys = {QStringLiteral("posterUrl"), QStringLiteral("poster_url"),
                                     QStringLiteral("image"), QStringLiteral("thumbnail_1x"),
                                     QStringLiteral("thumbnail1x")};
    // Key order outweighs map order. If `map` has only "image" and `fallback` has "posterUrl", the
    // first pass already returns the fallback's poster. A text of blanks only is empty after
    // trimming and does not stop the search.
    for (const QString &key : keys) {
        const QString own = textFormAt(map, key).value_or(QString()).trimmed();
        if (!own.isEmpty())
            return own;
        if (fallback) {
            const QString other = textFormAt(*fallback, key).value_or(QString()).trimmed();
            if (!other.isEmpty())
                return other;
        }
    }
    return QString();
}

SearchVideo SearchVideo::fromJson(const QVariantMap &json)
{
    SearchVideo v;
    v.id = optText(json, QStringLiteral("id"), kSearchVideoRecord);
    v.title = optText(json, QStringLiteral("title"), kSearchVideoRecord);
    v.imdb = optText(json, QStringLiteral("imdb"), kSearchVideoRecord);
    v.tag = textFormAt(json, QStringLiteral("tag"));
    if (!v.tag)
        v.tag = textFormAt(json, QStringLiteral("slug"));
    v.desc = optText(json, QStringLiteral("desc"), kSearchVideoRecord);
    // Needs v.tag, so it must stay after the tag and slug lookup above.
    v.thumbnail1x = resolvePosterUrl(pickPosterUrl(json), v.tag, PosterImageTier::card);
    v.view = optText(json, QStringLiteral("view"), kSearchVideoRecord);
    v.type = optText(json, QStringLiteral("type"), kSearchVideoRecord);
    v.commonTag = optText(json, QStringLiteral("common_tag"), kSearchVideoRecord);
    v.subtitle = optText(json, QStringLiteral("subtitle"), kSearchVideoRecord);
    v.dubble = optText(json, QStringLiteral("dubble"), kSearchVideoRecord);
    return v;
}

QJsonObject SearchVideo::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), jsonText(id));
    o.insert(QStringLiteral("title"), jsonText(title));
    o.insert(QStringLiteral("imdb"), jsonText(imdb));
    o.insert(QStringLiteral("tag"), jsonText(tag));
    o.insert(QStringLiteral("desc"), jsonText(desc));
    o.insert(QStringLiteral("thumbnail_1x"), jsonText(thumbnail1x));
    o.insert(QStringLiteral("view"), jsonText(view));
    o.insert(QStringLiteral("type"), jsonText(type));
    o.insert(QStringLiteral("common_tag"), jsonText(commonTag));
    o.insert(QStringLiteral("subtitle"), jsonText(subtitle));
    o.insert(QStringLiteral("dubble"), jsonText(dubble));
    return o;
}

QString SearchVideo::posterUrl() const
{
    return resolvePosterUrl(thumbnail1x, tag, PosterImageTier::card);
}

SearchVideo SearchVideo::fromV2Content(const QVariantMap &content)
{
    return fromV2(nullptr, content, true);
}

SearchVideo SearchVideo::fromV2SearchHit(const QVariantMap &hit)
{
    const QVariant inner = hit.value(QStringLiteral("content"));
    // A "content" that is not an object is ignored and the hit is read as a flat map.
    if (kindOf(inner) == Kind::Map) {
        const QVariantMap innerMap = inner.toMap();
        return fromV2(&innerMap, hit, false);
    }
    return fromV2(nullptr, hit, false);
}

SearchVideo SearchVideo::fromExploreItem(const ExploreItem &item, bool wide)
{
    // Treats an empty address like a missing one, so that an empty preferred image does not block
    // the other image.
    const auto usable = [](const std::optional<QString> &url) -> std::optional<QString> {
        if (!url || url->isEmpty())
            return std::nullopt;
        return url;
    };
    const auto first = wide ? usable(item.backdropUrl) : usable(item.posterUrl);
    const auto second = wide ? usable(item.posterUrl) : usable(item.backdropUrl);

    SearchVideo v;
    v.id = item.id;
    v.title = item.title;
    if (item.imdbRating)
        v.imdb = decimalText(*item.imdbRating);
    v.tag = item.slug;
    // The address is stored as the tile gave it; posterUrl() resolves it on use. With neither
    // image, the member is present but empty.
    v.thumbnail1x = first ? first : second.value_or(QString());
    v.type = typeOfContent(item.contentType);
    return v;
}
