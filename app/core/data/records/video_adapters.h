#pragma once

#include "app/core/models/video.h"
#include "platform/record_store.h"

// Type ids of the local record types. 5 to 9 are not assigned.
namespace RecordTypeIds {
inline constexpr quint8 video = 0;
inline constexpr quint8 artistData = 1;
inline constexpr quint8 trailerSources = 2;
inline constexpr quint8 videoTypeEnum = 3;
inline constexpr quint8 videoType = 4;
inline constexpr quint8 bookmarkModel = 10;
inline constexpr quint8 downloadedModel = 11;
inline constexpr quint8 favoriteModel = 12;
inline constexpr quint8 historyModel = 13;
inline constexpr quint8 notificationModel = 14;
inline constexpr quint8 newsNotificationModel = 15;
}

// The title record: 33 fields. Index 29 is "duration" and 30
// "trailer_sources" (the JSON has them the other way round); 32 is the series
// record an episode belongs to, a nested title record. Every field may be
// null.
class VideoAdapter : public TypedRecordAdapter<Video>
{
public:
    quint8 typeId() const override { return RecordTypeIds::video; }
    Video readRecord(RecordReader &reader) const override;
    void writeRecord(RecordWriter &writer, const Video &video) const override;
    std::optional<QString> tagOfRecord(const Video &video) const override { return video.tag; }
};

// 0 id, 1 artist_name, 2 artist_pic, 3 artist_tag; all nullable text.
class ArtistDataAdapter : public TypedRecordAdapter<ArtistData>
{
public:
    quint8 typeId() const override { return RecordTypeIds::artistData; }
    ArtistData readRecord(RecordReader &reader) const override;
    void writeRecord(RecordWriter &writer, const ArtistData &artist) const override;
};

// 0 id, 1 path, 2 tag, 3 title; all nullable text.
class TrailerSourcesAdapter : public TypedRecordAdapter<TrailerSources>
{
public:
    quint8 typeId() const override { return RecordTypeIds::trailerSources; }
    TrailerSources readRecord(RecordReader &reader) const override;
    void writeRecord(RecordWriter &writer, const TrailerSources &trailer) const override;
};

// One byte: 0 free, 1 premium, 2 paid. Any other byte reads as free.
class VideoTypeEnumAdapter : public TypedRecordAdapter<VideoTypeEnum>
{
public:
    quint8 typeId() const override { return RecordTypeIds::videoTypeEnum; }
    VideoTypeEnum readRecord(RecordReader &reader) const override;
    void writeRecord(RecordWriter &writer, const VideoTypeEnum &value) const override;
};

// 0 video_type: a nullable nested access class.
class VideoTypeAdapter : public TypedRecordAdapter<VideoType>
{
public:
    quint8 typeId() const override { return RecordTypeIds::videoType; }
    VideoType readRecord(RecordReader &reader) const override;
    void writeRecord(RecordWriter &writer, const VideoType &type) const override;
};
