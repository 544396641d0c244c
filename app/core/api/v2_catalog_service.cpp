/*
 * Turns a slug into a title record by asking for the title's JSON object and mapping it field by
 * field. lookup chooses between the profile's own path and the public one, and hands a refused
 * personal request to publicLookup. Both pass a good answer to mapAnswer, where mapMovie or
 * mapSeries lets mapTitle fill the common fields and then adds its own. The year, duration, genre
 * and cast parsers answer absent for a value of the wrong type, so an incomplete object still
 * gives a record. The season and episode lists skip the mapping and are returned as raw objects.
 */
#include "app/core/api/v2_catalog_service.h"

#include "app/core/api/api_path.h"
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_service_support.h"
#include "app/core/api/v2_session.h"
#include "app/core/media/poster_image_tier.h"
#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "app/core/utils/record_json.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <cmath>

using V2Services::apiClient;

namespace {
std::optional<QString> textAt(const QVariantMap &map, const QString &key)
{
    return RecordJson::textFormAt(map, key);
}

// The first of `keys` whose value is present, as text.
std::optional<QString> firstTextAt(const QVariantMap &map, std::initializer_list<QString> keys)
{
    // Presence alone ends the search: a value that is present but blank is returned, and the later
    // keys are not tried. Callers that need real text test for blanks themselves.
    for (const QString &key : keys) {
        if (auto value = textAt(map, key))
            return value;
    }
    return std::nullopt;
}

QVariantMap mapAt(const QVariantMap &map, const QString &key)
{
    // A missing key or a value of another type gives an empty map, so reads from it find nothing
    // and the caller's fallbacks take over.
    const QVariant value = map.value(key);
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

// An integer from a JSON number (its whole part) or from a text holding one.
std::optional<qint64> wholeNumber(const QVariant &value)
{
    switch (JsonValue::kindOf(value)) {
    case JsonValue::Kind::Integer:
        return value.toLongLong();
    case JsonValue::Kind::Real: {
        const double real = value.toDouble();
        // NaN and the infinities have no whole part, so they count as no number.
        if (!std::isfinite(real))
            return std::nullopt;
        return RecordJson::truncate(real);
    }
    case JsonValue::Kind::Text: {
        bool ok = false;
        // The text must be an integer as a whole: "2019" gives 2019, while "2019.5" gives nothing,
        // although the JSON number 2019.5 gives 2019.
        const qint64 parsed = value.toString().toLongLong(&ok);
        return ok ? std::optional<qint64>(parsed) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// The shared part of a film and a series record.
Video mapTitle(const QVariantMap &json)
{
    Video video;
    video.id = textAt(json, QStringLiteral("id"));
    video.title = textAt(json, QStringLiteral("title"));
    video.tag = textAt(json, QStringLiteral("slug"));
    video.imdb = textAt(json, QStringLiteral("imdbRating"));
    video.desc = V2CatalogService::parseDescription(json);
    // The slug goes into both image lookups, so video.tag has to be set before this line.
    video.thumbnail_1x = resolvePosterUrl(textAt(json, QStringLiteral("posterUrl")), video.tag, PosterImageTier::card);
    video.thumbnail_2x =
        resolvePosterUrl(textAt(json, QStringLiteral("backdropUrl")), video.tag, PosterImageTier::hero);
    video.tag_data = V2CatalogService::parseGenreNames(json.value(QStringLiteral("genres")));
    video.artist_data = V2CatalogService::parseCast(json.value(QStringLiteral("cast")));
    video.year = V2CatalogService::parseYear(json.value(QStringLiteral("releaseYear")));
    // Only the boolean true makes a title premium.
    video.video_type = VideoType{RecordJson::flag(json, QStringLiteral("isPremium")) ? VideoTypeEnum::premium
                                                                                     : VideoTypeEnum::free};
    return video;
}
} // namespace

QCoro::Task<std::optional<Video>> V2CatalogService::fetchTitle(QString slug)
{
    // The profile id is read once here, so the film and the series request are made for the same
    // profile.
    const QVariant stored = localStoreRead(StoredKeys::v2ProfileId);
    std::optional<QString> profileId;
    if (stored.isValid())
        profileId = RecordJson::textForm(stored);
    // The requests run one after the other, and a film wins over a series with the same slug. A
    // film request that throws ends the call, so the series is not asked after a failure.
    if (std::optional<Video> movie = co_await fetchMovie(slug, profileId))
        co_return movie;
    co_return co_await fetchSeries(slug, profileId);
}

QCoro::Task<std::optional<Video>> V2CatalogService::fetchMovie(QString slug, std::optional<QString> profileId)
{
    // This is a plain function that passes on the task of lookup. The arguments are moved into
    // lookup's own parameters, which live in its coroutine frame until it finishes.
    return lookup(Kind::movie, std::move(slug), std::move(profileId));
}

QCoro::Task<std::optional<Video>> V2CatalogService::fetchSeries(QString slug, std::optional<QString> profileId)
{
    return lookup(Kind::series, std::move(slug), std::move(profileId));
}

QCoro::Task<std::optional<Video>> V2CatalogService::fetchPublicMovie(QString slug)
{
    return publicLookup(Kind::movie, std::move(slug));
}

QCoro::Task<std::optional<Video>> V2CatalogService::fetchPublicSeries(QString slug)
{
    return publicLookup(Kind::series, std::move(slug));
}

QCoro::Task<std::optional<Video>> V2CatalogService::lookup(Kind kind, QString slug, std::optional<QString> profileId)
{
    const QString collection = kind == Kind::movie ? QStringLiteral("movies") : QStringLiteral("series");
    // All three conditions are needed for the personal path. Without a profile id or a session the
    // request goes straight to the public path and carries no "profile_id".
    const bool personal = profileId && !profileId->isEmpty() && locator().get<V2Session>().hasSession();
    const std::optional<QString> path =
        personal ? tryApiPath({QStringLiteral("me"), collection, slug}) : tryApiPath({collection, slug});
    if (!path)
        co_return std::nullopt;

    // C++ does not allow co_await inside a catch block, and the fallback below needs one. The
    // exception is therefore copied out here and handled after the try.
    std::optional<HttpException> failure;
    try {
        QVariantMap query;
        if (personal)
            query.insert(QStringLiteral("profile_id"), *profileId);
        const HttpResponse response = co_await apiClient().get(*path, query);
        co_return mapAnswer(kind, response.data);
    } catch (const HttpException &error) {
        failure = error;
    }
    // This point is reached only through the catch, because the try block returns on success, so
    // failure holds a value here.
    if (isNotFound(*failure))
        co_return std::nullopt;
    // A profile the server will not answer for still sees the public title.
    const std::optional<int> status = failure->statusCode();
    // A failure without a status code compares unequal to both numbers and is thrown on. The
    // personal test keeps a 401 or 403 from the public path from asking that same path again.
    if (personal && (status == 401 || status == 403))
        co_return co_await publicLookup(kind, slug);
    throw *failure;
}

QCoro::Task<std::optional<Video>> V2CatalogService::publicLookup(Kind kind, QString slug)
{
    const std::optional<QString> path =
        tryApiPath({kind == Kind::movie ? QStringLiteral("movies") : QStringLiteral("series"), slug});
    if (!path)
        co_return std::nullopt;
    // The exception is carried out of the catch as in lookup, but no further path is tried: what
    // is not a 404 goes to the caller.
    std::optional<HttpException> failure;
    try {
        const HttpResponse response = co_await apiClient().get(*path);
        co_return mapAnswer(kind, response.data);
    } catch (const HttpException &error) {
        failure = error;
    }
    if (isNotFound(*failure))
        co_return std::nullopt;
    throw *failure;
}

std::optional<Video> V2CatalogService::mapAnswer(Kind kind, const QVariant &answer)
{
    // An answer of the wrong type or an empty object counts as no such title, so callers don't
    // receive a record with every field absent.
    if (!isUsableAnswer(answer))
        return std::nullopt;
    const QVariantMap json = answer.toMap();
    return kind == Kind::movie ? mapMovie(json) : mapSeries(json);
}

bool V2CatalogService::isNotFound(const HttpException &error)
{
    return error.kind() == HttpErrorKind::badResponse && error.statusCode() == 404;
}

QCoro::Task<QList<QVariantMap>> V2CatalogService::fetchSeasons(QString seriesSlug)
{
    // The last segment also names the list in the error for a bad element, so the order of the
    // segments matters beyond the path.
    return fetchList({QStringLiteral("series"), seriesSlug, QStringLiteral("seasons")});
}

QCoro::Task<QList<QVariantMap>> V2CatalogService::fetchEpisodes(QString seasonId)
{
    return fetchList({QStringLiteral("seasons"), seasonId, QStringLiteral("episodes")});
}

QCoro::Task<QList<QVariantMap>> V2CatalogService::fetchList(QStringList segments)
{
    const std::optional<QString> path = tryApiPath(segments);
    if (!path)
        co_return QList<QVariantMap>();
    // Nothing is caught here, so unlike in the title lookups a 404 reaches the caller as an
    // exception and does not become an empty list.
    const HttpResponse response = co_await apiClient().get(*path);
    QList<QVariantMap> objects;
    if (response.data.typeId() != QMetaType::QVariantList)
        co_return objects;
    // One element that is not an object throws and drops the objects gathered so far; the caller
    // gets the full list or none.
    for (const QVariant &element : response.data.toList())
        objects.append(RecordJson::requireMapElement(element, QStringLiteral("(answer)"), segments.last()));
    co_return objects;
}

bool V2CatalogService::isUsableAnswer(const QVariant &answer)
{
    return answer.typeId() == QMetaType::QVariantMap && !answer.toMap().isEmpty();
}

Video V2CatalogService::mapMovie(const QVariantMap &json)
{
    Video video = mapTitle(json);
    video.type = QStringLiteral("video");
    // Only films get a duration; a series record leaves the field unset.
    video.duration = formatDuration(json.value(QStringLiteral("durationSeconds")));
    return video;
}

Video V2CatalogService::mapSeries(const QVariantMap &json)
{
    Video video = mapTitle(json);
    video.type = QStringLiteral("session");
    // A series also carries a common tag: its slug, or its id when the object has no slug.
    video.common_tag = video.tag ? video.tag : video.id;
    return video;
}

std::optional<QString> V2CatalogService::parseDescription(const QVariantMap &json)
{
    const std::optional<QString> description = textAt(json, QStringLiteral("description"));
    // The blank test works on a trimmed copy, while the text is returned with its own spacing.
    if (description && !description->trimmed().isEmpty())
        return description;
    return textAt(json, QStringLiteral("shortDescription"));
}

std::optional<QString> V2CatalogService::parseYear(const QVariant &value)
{
    const std::optional<qint64> year = wholeNumber(value);
    return year ? std::optional<QString>(QString::number(*year)) : std::nullopt;
}

std::optional<QString> V2CatalogService::formatDuration(const QVariant &value)
{
    const std::optional<qint64> seconds = wholeNumber(value);
    if (!seconds || *seconds <= 0)
        return std::nullopt;
    // Rounding to minutes comes before the split into hours, so 3590 seconds become 60 minutes and
    // read as one hour, not as 60 minutes.
    const qint64 minutes = std::llround(double(*seconds) / 60.0);
    if (minutes < 60)
        return QStringLiteral("%1 دقیقه").arg(minutes);
    // For 5400 seconds, minutes is 90, which gives 1 hour and a rest of 30. A rest of 0, as for
    // 7200 seconds, takes the shorter form without minutes.
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0)
        return QStringLiteral("%1 ساعت").arg(hours);
    return QStringLiteral("%1 ساعت و %2 دقیقه").arg(hours).arg(rest);
}

std::optional<QStringList> V2CatalogService::parseGenreNames(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList names;
    for (const QVariant &element : value.toList()) {
        std::optional<QString> name;
        if (element.typeId() == QMetaType::QVariantMap)
            name = firstTextAt(element.toMap(), {QStringLiteral("title"), QStringLiteral("name"), QStringLiteral("slug")});
        else if (element.typeId() == QMetaType::QString)
            name = element.toString();
        // Elements that are neither objects nor texts, and objects with none of the three keys,
        // end here without an error.
        if (!name)
            continue;
        const QString trimmed = name->trimmed();
        if (!trimmed.isEmpty())
            names.append(trimmed);
    }
    // An empty list is turned into absent, so callers have a single case for "no genres".
    if (names.isEmpty())
        return std::nullopt;
    return names;
}

std::optional<QList<ArtistData>> V2CatalogService::parseCast(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QList<ArtistData> cast;
    for (const QVariant &element : value.toList()) {
        if (element.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap entry = element.toMap();
        const QVariantMap person = mapAt(entry, QStringLiteral("person"));
        // An entry may hold its details in a nested "person" object or directly. Each field is
        // looked up in the person first and in the entry only when the person has no such value.
        std::optional<QString> name = textAt(person, QStringLiteral("name"));
        if (!name)
            name = firstTextAt(entry, {QStringLiteral("name"), QStringLiteral("characterName")});
        // The name is the only field an entry must have; id, picture and slug may stay absent.
        if (!name || name->trimmed().isEmpty())
            continue;
        ArtistData artist;
        artist.id = textAt(person, QStringLiteral("id"));
        if (!artist.id)
            artist.id = textAt(entry, QStringLiteral("id"));
        artist.artist_name = name->trimmed();
        // The picture has three sources in order: the person's "avatarUrl", the person's
        // "profileImageUrl", then the entry's own "avatarUrl".
        artist.artist_pic = firstTextAt(person, {QStringLiteral("avatarUrl"), QStringLiteral("profileImageUrl")});
        if (!artist.artist_pic)
            artist.artist_pic = textAt(entry, QStringLiteral("avatarUrl"));
        artist.artist_tag = textAt(person, QStringLiteral("slug"));
        if (!artist.artist_tag)
            artist.artist_tag = textAt(entry, QStringLiteral("slug"));
        cast.append(artist);
    }
    if (cast.isEmpty())
        return std::nullopt;
    return cast;
}
