/*
 * Converts title records and their nested cast, trailer and access-class parts between JSON maps
 * and structs, compares titles, and builds a playable record for an episode. Most scalar fields go
 * through two pairs of tables, one listing keys and one listing member pointers, which the reader
 * and the writer walk by the same index. The comparison walks the member tables alone. Fields
 * outside the tables are handled one by one in each of these methods.
 */
#include "app/core/models/video.h"

#include "app/core/utils/record_json.h"
#include "app/core/models/eposiod.h"

#include <QJsonArray>
#include <array>

using namespace RecordJson;

namespace {
// Record names handed to the strict readers and to typeError, so an error can say which kind of
// record failed.
const QString kVideo = QStringLiteral("Video");
const QString kArtist = QStringLiteral("ArtistData");
const QString kTrailer = QStringLiteral("TrailerSources");
const QString kVideoType = QStringLiteral("VideoType");

// The scalars read first, in reading and writing order.
const QStringList &leadingKeys()
{
    // Position matters: entry i here is stored in entry i of leadingFields(), so index 7 pairs
    // "qualities_id" with Video::qualities_id. Swapping entries in just one table would put values
    // in the wrong fields without an error.
    static const QStringList keys = {
        QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("imdb"),
        QStringLiteral("tag"), QStringLiteral("desc"), QStringLiteral("thumbnail_1x"),
        QStringLiteral("thumbnail_2x"), QStringLiteral("qualities_id"),
        QStringLiteral("gallery_id"), QStringLiteral("quality_1080"),
        QStringLiteral("quality_1440"), QStringLiteral("quality_2160"),
        QStringLiteral("quality_240"), QStringLiteral("quality_360"),
        QStringLiteral("quality_4320"), QStringLiteral("quality_480"),
        QStringLiteral("quality_720"), QStringLiteral("view"), QStringLiteral("user_liked"),
        QStringLiteral("user_bookmarked")};
    return keys;
}

// The scalars handled between "artist_data" and "trailer_sources", paired by index with
// middleFields(). "duration" is not among them; it is read and written separately after the
// trailers.
const QStringList &middleKeys()
{
    static const QStringList keys = {
        QStringLiteral("last_session_time"), QStringLiteral("type"),
        QStringLiteral("common_tag"), QStringLiteral("subtitle"), QStringLiteral("dubble"),
        QStringLiteral("status"), QStringLiteral("year")};
    return keys;
}

// The scalar fields of a record, in the order of leadingKeys().
std::array<std::optional<QString> Video::*, 20> leadingFields()
{
    // The size is part of the return type, while the loops run to the length of the key list. A
    // new scalar therefore needs its key, its member pointer and a larger size together; an extra
    // key alone would index past the array.
    return {&Video::id, &Video::title, &Video::imdb, &Video::tag, &Video::desc,
            &Video::thumbnail_1x, &Video::thumbnail_2x, &Video::qualities_id,
            &Video::gallery_id, &Video::quality_1080, &Video::quality_1440,
            &Video::quality_2160, &Video::quality_240, &Video::quality_360,
            &Video::quality_4320, &Video::quality_480, &Video::quality_720, &Video::view,
            &Video::user_liked, &Video::user_bookmarked};
}

std::array<std::optional<QString> Video::*, 7> middleFields()
{
    return {&Video::last_session_time, &Video::type, &Video::common_tag, &Video::subtitle,
            &Video::dubble, &Video::status, &Video::year};
}

// Reads a list of nested records through Part::fromJson. A missing list stays nullopt while an
// empty one gives an empty list, and the writer keeps that difference. One bad element makes the
// whole title fail, as the exception is not caught here.
template<typename Part>
std::optional<QList<Part>> readParts(const QVariantMap &json, const QString &key)
{
    const auto list = optList(json, key, kVideo);
    if (!list)
        return std::nullopt;
    QList<Part> parts;
    parts.reserve(list->size());
    for (const QVariant &element : *list)
        parts.append(Part::fromJson(requireMapElement(element, key, kVideo)));
    return parts;
}

template<typename Part>
QJsonArray writeParts(const QList<Part> &parts)
{
    QJsonArray array;
    for (const Part &part : parts)
        array.append(part.toJson());
    return array;
}
}

// ---- ArtistData

ArtistData ArtistData::fromJson(const QVariantMap &json)
{
    ArtistData a;
    a.id = optText(json, QStringLiteral("id"), kArtist);
    a.artist_name = optText(json, QStringLiteral("artist_name"), kArtist);
    a.artist_pic = optText(json, QStringLiteral("artist_pic"), kArtist);
    a.artist_tag = optText(json, QStringLiteral("artist_tag"), kArtist);
    return a;
}

QJsonObject ArtistData::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), jsonText(id));
    o.insert(QStringLiteral("artist_name"), jsonText(artist_name));
    o.insert(QStringLiteral("artist_pic"), jsonText(artist_pic));
    o.insert(QStringLiteral("artist_tag"), jsonText(artist_tag));
    return o;
}

// ---- TrailerSources

TrailerSources TrailerSources::fromJson(const QVariantMap &json)
{
    TrailerSources t;
    t.id = optText(json, QStringLiteral("id"), kTrailer);
    t.path = optText(json, QStringLiteral("path"), kTrailer);
    t.tag = optText(json, QStringLiteral("tag"), kTrailer);
    t.title = optText(json, QStringLiteral("title"), kTrailer);
    return t;
}

QJsonObject TrailerSources::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), jsonText(id));
    o.insert(QStringLiteral("path"), jsonText(path));
    o.insert(QStringLiteral("tag"), jsonText(tag));
    o.insert(QStringLiteral("title"), jsonText(title));
    return o;
}

// ---- VideoTypeEnum / VideoType

QString videoTypeEnumWord(VideoTypeEnum value)
{
    // The words differ from the enumerator names: premium is "subscribe" and paid is "monetary".
    // Both this mapping and videoTypeEnumFromWord must change together, or written titles would
    // not read back.
    switch (value) {
    case VideoTypeEnum::free: return QStringLiteral("free");
    case VideoTypeEnum::premium: return QStringLiteral("subscribe");
    case VideoTypeEnum::paid: break;
    }
    return QStringLiteral("monetary");
}

std::optional<VideoTypeEnum> videoTypeEnumFromWord(const QString &word)
{
    // The match is exact and case-sensitive, so "Free" gives nullopt.
    if (word == QLatin1String("free"))
        return VideoTypeEnum::free;
    if (word == QLatin1String("subscribe"))
        return VideoTypeEnum::premium;
    if (word == QLatin1String("monetary"))
        return VideoTypeEnum::paid;
    return std::nullopt;
}

VideoType VideoType::fromJson(const QVariantMap &titleJson)
{
    VideoType t;
    if (const auto word = optText(titleJson, QStringLiteral("video_type"), kVideoType))
        t.value = videoTypeEnumFromWord(*word);
    return t;
}

QJsonObject VideoType::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("video_type"),
             value ? QJsonValue(videoTypeEnumWord(*value)) : QJsonValue(QJsonValue::Null));
    return o;
}

// ---- Video

Video Video::fromJson(const QVariantMap &json)
{
    Video v;
    const auto leading = leadingFields();
    for (int i = 0; i < leadingKeys().size(); ++i)
        v.*leading[i] = optText(json, leadingKeys()[i], kVideo);

    if (const auto list = optList(json, QStringLiteral("tag_data"), kVideo)) {
        QStringList names;
        names.reserve(list->size());
        for (const QVariant &element : *list) {
            // Checked before toString, which would otherwise quietly turn a number such as 5 into
            // the text "5".
            if (kindOf(element) != Kind::Text)
                throw typeError(kVideo, QStringLiteral("tag_data[]"), QStringLiteral("text"), element);
            names.append(element.toString());
        }
        v.tag_data = names;
    }
    v.artist_data = readParts<ArtistData>(json, QStringLiteral("artist_data"));

    const auto middle = middleFields();
    for (int i = 0; i < middleKeys().size(); ++i)
        v.*middle[i] = optText(json, middleKeys()[i], kVideo);

    v.trailer_sources = readParts<TrailerSources>(json, QStringLiteral("trailer_sources"));
    v.duration = optText(json, QStringLiteral("duration"), kVideo);

    // Null or a missing key leaves video_type itself unset, while an unknown word gives a
    // VideoType with no value. toJson omits the key in the first case and writes null in the
    // second. That null reads back as unset, so the two states do not survive a round trip as
    // distinct.
    if (!isNull(json.value(QStringLiteral("video_type"))))
        v.video_type = VideoType::fromJson(json);
    return v;
}

QJsonObject Video::toJson() const
{
    QJsonObject o;
    const auto leading = leadingFields();
    for (int i = 0; i < leadingKeys().size(); ++i)
        o.insert(leadingKeys()[i], jsonText(this->*leading[i]));
    // An empty tag list is written as an empty array; null stands only for an absent one.
    o.insert(QStringLiteral("tag_data"),
             tag_data ? QJsonValue(QJsonArray::fromStringList(*tag_data)) : QJsonValue(QJsonValue::Null));
    if (artist_data)
        o.insert(QStringLiteral("artist_data"), writeParts(*artist_data));
    const auto middle = middleFields();
    for (int i = 0; i < middleKeys().size(); ++i)
        o.insert(middleKeys()[i], jsonText(this->*middle[i]));
    if (trailer_sources)
        o.insert(QStringLiteral("trailer_sources"), writeParts(*trailer_sources));
    o.insert(QStringLiteral("duration"), jsonText(duration));
    if (video_type) {
        o.insert(QStringLiteral("video_type"),
                 video_type->value ? QJsonValue(videoTypeEnumWord(*video_type->value))
                                   : QJsonValue(QJsonValue::Null));
    }
    return o;
}

// Written by hand because a defaulted comparison would compare seriesVideo by address and take in
// the StoredRecord base. A new scalar is covered once it is in the member tables; any other new
// field must be added to the condition below them.
bool Video::operator==(const Video &other) const
{
    for (auto field : leadingFields()) {
        if (this->*field != other.*field)
            return false;
    }
    for (auto field : middleFields()) {
        if (this->*field != other.*field)
            return false;
    }
    if (tag_data != other.tag_data || artist_data != other.artist_data
        || duration != other.duration || trailer_sources != other.trailer_sources
        || video_type != other.video_type)
        return false;
    // A record with a series never equals one without. This also guarantees that both pointers are
    // set when they are dereferenced below.
    if (bool(seriesVideo) != bool(other.seriesVideo))
        return false;
    // The same shared object is equal without a deep comparison; otherwise the two series are
    // compared by this operator again, down their own seriesVideo links.
    return !seriesVideo || seriesVideo == other.seriesVideo || *seriesVideo == *other.seriesVideo;
}

// Takes identity, title and quality fields from the episode and the shared descriptive fields from
// the series. imdb, status, year, duration, trailer_sources and video_type are not filled in, so a
// caller needing the series' values must go through seriesVideo.
Video videoFromEpisode(const EpisoidsData &episode, const Video &series)
{
    Video v;
    v.id = episode.id;
    v.title = episode.title;
    // The episode's quality_id fills both tag and qualities_id.
    v.tag = episode.quality_id;
    v.qualities_id = episode.quality_id;
    // The single episode image serves both sizes; without one, each size falls back to its own
    // series thumbnail.
    v.thumbnail_1x = episode.thumbnailUrl ? episode.thumbnailUrl : series.thumbnail_1x;
    v.thumbnail_2x = episode.thumbnailUrl ? episode.thumbnailUrl : series.thumbnail_2x;
    v.quality_240 = episode.quality_240;
    v.quality_360 = episode.quality_360;
    v.quality_480 = episode.quality_480;
    v.quality_720 = episode.quality_720;
    v.quality_1080 = episode.quality_1080;
    v.quality_1440 = episode.quality_1440;
    v.quality_2160 = episode.quality_2160;
    v.quality_4320 = episode.quality_4320;
    v.desc = series.desc;
    v.gallery_id = series.gallery_id;
    v.view = series.view;
    v.user_liked = series.user_liked;
    v.user_bookmarked = series.user_bookmarked;
    v.tag_data = series.tag_data;
    v.artist_data = series.artist_data;
    v.last_session_time = series.last_session_time;
    v.type = series.type;
    v.common_tag = series.common_tag;
    v.subtitle = series.subtitle;
    v.dubble = series.dubble;
    // Holds a copy, so later changes to the caller's series do not reach the episode, and the
    // episode may outlive it.
    v.seriesVideo = std::make_shared<Video>(series);
    return v;
}
