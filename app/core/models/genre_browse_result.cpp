/*
 * Reads a genre browse answer into records and turns its items into the lighter record used by the
 * cards. The result reader is strict about structure, throwing when an object or list is not one,
 * while the values inside are read leniently and fall back to defaults. Items are parsed one by
 * one, and genreItemToSearchVideo later maps each on its own, without needing the surrounding
 * result.
 */
#include "app/core/models/genre_browse_result.h"

#include "app/core/media/poster_image_tier.h"
#include "app/core/utils/record_json.h"
#include "app/core/models/search_video.h"

#include <cmath>

using namespace RecordJson;

namespace {
const QString kResult = QStringLiteral("GenreBrowseResult");

// The value of the first key that is present and not null.
QVariant firstPresent(const QVariantMap &json, const char *first, const char *second)
{
    const QVariant a = json.value(QString::fromLatin1(first));
    if (!isNull(a))
        return a;
    return json.value(QString::fromLatin1(second));
}

// The kind is tested before optMap because optMap treats a missing or null key as merely absent;
// here both must throw.
QVariantMap requireObject(const QVariantMap &json, const QString &key)
{
    const QVariant v = json.value(key);
    if (kindOf(v) != Kind::Map)
        throw RecordJson::typeError(kResult, key, QStringLiteral("an object"), v);
    return optMap(json, key, kResult).value_or(QVariantMap());
}
}

// Text is trimmed before parsing, so " 12 " gives 12. Null, empty, non-numeric text and numbers
// too large for 64 bits all end in the fallback.
qint64 readGenreInt(const QVariant &value, qint64 fallback)
{
    if (kindOf(value) == Kind::Integer)
        return value.toLongLong();
    const QString text = textForm(value).value_or(QString()).trimmed();
    bool ok = false;
    const qint64 n = text.toLongLong(&ok, 10);
    return ok ? n : fallback;
}

GenreInfo GenreInfo::fromJson(const QVariantMap &json)
{
    GenreInfo g;
    g.id = textFormAt(json, QStringLiteral("id")).value_or(QString());
    g.title = textFormAt(json, QStringLiteral("title")).value_or(QString());
    g.slug = textFormAt(json, QStringLiteral("slug")).value_or(QString());
    g.description = textFormAt(json, QStringLiteral("description"));
    g.icon = textFormAt(json, QStringLiteral("icon"));
    return g;
}

GenreCounts GenreCounts::fromJson(const QVariantMap &json)
{
    GenreCounts c;
    c.movies = readGenreInt(json.value(QStringLiteral("movies")));
    c.series = readGenreInt(json.value(QStringLiteral("series")));
    c.total = readGenreInt(json.value(QStringLiteral("total")));
    return c;
}

GenreBrowseItem GenreBrowseItem::fromJson(const QVariantMap &json)
{
    GenreBrowseItem item;
    item.id = textFormAt(json, QStringLiteral("id")).value_or(QString());
    item.title = textFormAt(json, QStringLiteral("title")).value_or(QString());
    item.slug = textFormAt(json, QStringLiteral("slug")).value_or(QString());
    item.contentType = textFormAt(json, QStringLiteral("content_type")).value_or(QStringLiteral("movie"));
    // Only a missing or null first key gives way to the second. An empty "posterUrl" therefore
    // still wins over a filled "image".
    item.posterUrl = textForm(firstPresent(json, "posterUrl", "image"));
    item.backdropUrl = textForm(firstPresent(json, "backdropUrl", "landscape_image"));

    // The null check keeps an unknown year apart from an unreadable one: no key leaves the field
    // absent, while "abc" stores 0.
    const QVariant year = json.value(QStringLiteral("releaseYear"));
    if (!isNull(year))
        item.releaseYear = readGenreInt(year);

    // A number and its text are both accepted, so 7.5 and "7.5" give the same rating. The key is
    // chosen before parsing: an unreadable "rating" leaves the field absent and does not lead on
    // to "imdbRating".
    if (const auto ratingText = textForm(firstPresent(json, "rating", "imdbRating"))) {
        bool ok = false;
        const double rating = ratingText->trimmed().toDouble(&ok);
        if (ok && std::isfinite(rating))
            item.rating = rating;
    }

    // The kind test comes first because QVariant::toBool would also turn the number 1 or the text
    // "true" into true.
    const QVariant dub = json.value(QStringLiteral("has_dub"));
    item.hasDub = kindOf(dub) == Kind::Boolean && dub.toBool();
    return item;
}

GenreBrowseResult GenreBrowseResult::fromJson(const QVariantMap &json)
{
    GenreBrowseResult r;
    if (const auto items = optList(json, QStringLiteral("items"), kResult)) {
        r.items.reserve(items->size());
        for (const QVariant &element : *items)
            r.items.append(GenreBrowseItem::fromJson(requireMapElement(element, QStringLiteral("items"), kResult)));
    }
    r.genre = GenreInfo::fromJson(requireObject(json, QStringLiteral("genre")));
    r.counts = GenreCounts::fromJson(requireObject(json, QStringLiteral("counts")));
    // This is the top-level "total", read separately from counts.total and from the number of
    // items, so the three may differ.
    r.total = readGenreInt(json.value(QStringLiteral("total")));
    return r;
}

SearchVideo genreItemToSearchVideo(const GenreBrowseItem &item)
{
    SearchVideo v;
    v.id = item.id;
    v.title = item.title;
    v.tag = item.slug;
    if (item.rating)
        v.imdb = decimalText(*item.rating);
    // The backdrop stands in only when the poster is absent; an empty poster text is still passed
    // on.
    v.thumbnail1x = posterUrlOf(item.posterUrl ? item.posterUrl : item.backdropUrl, item.slug);
    // Only the exact text "series" becomes "session". Every other content type, including an
    // unknown one, becomes "video".
    v.type = item.contentType == QLatin1String("series") ? QStringLiteral("session") : QStringLiteral("video");
    if (item.hasDub)
        v.dubble = QStringLiteral("1");
    return v;
}
