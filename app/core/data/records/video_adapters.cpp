/*
 * Converts title records and the smaller records nested in them to and from the store's encoding.
 * A title is the root: its artists, trailers, access class and series are stored inside it as
 * records under their own type ids, which is why the adapters for those types must be registered
 * along with it. Apart from the access class, which is a bare byte, the records go through
 * RecordFields, with absent values kept as nulls.
 */
#include "app/core/data/records/video_adapters.h"

#include "app/core/data/records/record_fields.h"

namespace {
// An absent text becomes a null value, so it still takes up its index and the fields after it keep
// theirs.
RecordValue text(const std::optional<QString> &value) { return RecordValue::optionalText(value); }
} // namespace

Video VideoAdapter::readRecord(RecordReader &reader) const
{
    const RecordFields::Values fields(reader);
    Video video;
    // The position in this table is the stored index. The qualities are sorted as text rather than
    // by size: quality_1080 is 9, quality_240 is 12 and quality_720 is 16. Reordering the entries
    // would put stored texts into the wrong members.
    std::optional<QString> *texts[] = {
        &video.id,           &video.title,        &video.imdb,         &video.tag,          &video.desc,
        &video.thumbnail_1x, &video.thumbnail_2x, &video.qualities_id, &video.gallery_id,   &video.quality_1080,
        &video.quality_1440, &video.quality_2160, &video.quality_240,  &video.quality_360,  &video.quality_4320,
        &video.quality_480,  &video.quality_720,  &video.view,         &video.user_liked,   &video.user_bookmarked,
    };
    // The bound is the length of the table above, and the numbered reads below carry on at 20.
    // Adding an entry to the table means changing all three.
    for (int index = 0; index < 20; ++index)
        *texts[index] = fields.optionalText(index);
    video.tag_data = fields.optionalTextList(20);
    // From here on kinds are mixed: lists at 20, 21 and 30, single records at 31 and 32, texts at
    // the other indexes.
    video.artist_data = fields.optionalRecordList<ArtistData>(21);
    video.last_session_time = fields.optionalText(22);
    video.type = fields.optionalText(23);
    video.common_tag = fields.optionalText(24);
    video.subtitle = fields.optionalText(25);
    video.dubble = fields.optionalText(26);
    video.status = fields.optionalText(27);
    video.year = fields.optionalText(28);
    video.duration = fields.optionalText(29);
    video.trailer_sources = fields.optionalRecordList<TrailerSources>(30);
    video.video_type = fields.optionalRecord<VideoType>(31);
    // The series is itself a Video, and a struct cannot hold its own type by value, so the decoded
    // record is moved into a shared one. Without a stored series the pointer is left as it was
    // created.
    if (std::optional<Video> series = fields.optionalRecord<Video>(32))
        video.seriesVideo = std::make_shared<Video>(std::move(*series));
    return video;
}

void VideoAdapter::writeRecord(RecordWriter &writer, const Video &video) const
{
    // Has to give 33 values in the order readRecord expects. The first 20 match its table line by
    // line, so the two are best changed together; a value left out here would move every later one
    // down by one index.
    RecordFields::write(
        writer,
        {
            text(video.id),
            text(video.title),
            text(video.imdb),
            text(video.tag),
            text(video.desc),
            text(video.thumbnail_1x),
            text(video.thumbnail_2x),
            text(video.qualities_id),
            text(video.gallery_id),
            text(video.quality_1080),
            text(video.quality_1440),
            text(video.quality_2160),
            text(video.quality_240),
            text(video.quality_360),
            text(video.quality_4320),
            text(video.quality_480),
            text(video.quality_720),
            text(video.view),
            text(video.user_liked),
            text(video.user_bookmarked),
            RecordFields::textList(video.tag_data),
            RecordFields::recordList(RecordTypeIds::artistData, video.artist_data),
            text(video.last_session_time),
            text(video.type),
            text(video.common_tag),
            text(video.subtitle),
            text(video.dubble),
            text(video.status),
            text(video.year),
            text(video.duration),
            RecordFields::recordList(RecordTypeIds::trailerSources, video.trailer_sources),
            video.video_type ? RecordValue::record(RecordTypeIds::videoType, *video.video_type) : RecordValue(),
            video.seriesVideo ? RecordValue::record(RecordTypeIds::video, *video.seriesVideo) : RecordValue(),
        });
}

ArtistData ArtistDataAdapter::readRecord(RecordReader &reader) const
{
    const RecordFields::Values fields(reader);
    // The values are matched to the members by position, so this depends on the order in which
    // ArtistData takes them as well as on the stored indexes.
    return ArtistData{fields.optionalText(0), fields.optionalText(1), fields.optionalText(2), fields.optionalText(3)};
}

void ArtistDataAdapter::writeRecord(RecordWriter &writer, const ArtistData &artist) const
{
    RecordFields::write(writer,
                        {text(artist.id), text(artist.artist_name), text(artist.artist_pic), text(artist.artist_tag)});
}

TrailerSources TrailerSourcesAdapter::readRecord(RecordReader &reader) const
{
    const RecordFields::Values fields(reader);
    // The title comes last, at index 3, after path and tag. With four texts of the same kind, a
    // swap would go unnoticed by both the compiler and the read.
    return TrailerSources{fields.optionalText(0), fields.optionalText(1), fields.optionalText(2),
                          fields.optionalText(3)};
}

void TrailerSourcesAdapter::writeRecord(RecordWriter &writer, const TrailerSources &trailer) const
{
    RecordFields::write(writer, {text(trailer.id), text(trailer.path), text(trailer.tag), text(trailer.title)});
}

VideoTypeEnum VideoTypeEnumAdapter::readRecord(RecordReader &reader) const
{
    // Takes the byte straight from the reader. RecordFields::Values does not fit here: it would
    // take the 1 of premium for a field count and go on reading past the record.
    switch (reader.readByte()) {
    case 1:
        return VideoTypeEnum::premium;
    case 2:
        return VideoTypeEnum::paid;
    // Covers the 0 that is written for free as well as bytes with no meaning here, so a 7 reads as
    // free instead of failing the whole title.
    default:
        return VideoTypeEnum::free;
    }
}

void VideoTypeEnumAdapter::writeRecord(RecordWriter &writer, const VideoTypeEnum &value) const
{
    // The bytes are spelled out instead of cast from the enum, so reordering the enumerators does
    // not change what stored records mean. A paid title writes 2, which readRecord turns back into
    // paid.
    switch (value) {
    case VideoTypeEnum::free:
        writer.writeByte(0);
        return;
    case VideoTypeEnum::premium:
        writer.writeByte(1);
        return;
    case VideoTypeEnum::paid:
        writer.writeByte(2);
        return;
    }
}

VideoType VideoTypeAdapter::readRecord(RecordReader &reader) const
{
    const RecordFields::Values fields(reader);
    // An absent value still gives a VideoType, only an empty one. That differs from a title
    // without any VideoType, where field 31 itself is null.
    return VideoType{fields.optionalRecord<VideoTypeEnum>(0)};
}

void VideoTypeAdapter::writeRecord(RecordWriter &writer, const VideoType &type) const
{
    // A record with one field: count 1, index 0, then the access class as a nested record or a
    // null.
    RecordFields::write(writer, {type.value ? RecordValue::record(RecordTypeIds::videoTypeEnum, *type.value)
                                            : RecordValue()});
}
