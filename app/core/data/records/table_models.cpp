/*
 * Builds the rows of the local tables and converts them to and from stored fields. An adapter
 * reads a row by collecting its fields and passing them to the row's constructor, which also
 * settles the creation time. It writes a row by listing the members in index order. The two lists
 * of an adapter have to agree position by position, since nothing but the index ties a stored
 * value to its member.
 */
#include "app/core/data/records/table_models.h"

#include "app/core/data/records/record_fields.h"
#include "platform/clock.h"

namespace {
// Tests whether a value was given, not whether it is a valid date: an invalid QDateTime passed in
// is kept, and dateTime below deals with it when the row is written.
QDateTime orNow(const std::optional<QDateTime> &createdAt)
{
    return createdAt ? *createdAt : Clock::instance().now().toLocalTime();
}

RecordValue text(const QString &value) { return RecordValue::text(value); }
RecordValue integer(qint64 value) { return RecordValue::integer(value); }
// Stores an invalid date as null. On reading, that null becomes an absent optional and orNow puts
// in the current time, so such a row shows a new date at each read.
RecordValue dateTime(const QDateTime &value) { return value.isValid() ? RecordValue::dateTime(value) : RecordValue(); }
} // namespace

// In the initialisers the name in brackets is the parameter, not the member of the same name.
// Parameters are taken by value and moved, so a caller passing a temporary pays for no copy of the
// text.
BookmarkModel::BookmarkModel(QString tag, QString video_detail, std::optional<QDateTime> createdAt)
    : tag(std::move(tag)), video_detail(std::move(video_detail)), createdAt(orNow(createdAt))
{
}

FavoriteModel::FavoriteModel(QString tag, QString video_detail, std::optional<QDateTime> createdAt)
    : tag(std::move(tag)), video_detail(std::move(video_detail)), createdAt(orNow(createdAt))
{
}

DownloadedModel::DownloadedModel(QString video, QString tag, QString download_status, QString download_path,
                                 QString isDownloading, QString task_id, std::optional<QDateTime> createdAt)
    : video(std::move(video)), tag(std::move(tag)), download_status(std::move(download_status)),
      download_path(std::move(download_path)), isDownloading(std::move(isDownloading)), task_id(std::move(task_id)),
      createdAt(orNow(createdAt))
{
}

HistoryModel::HistoryModel(QString tag, QString video_detail, QString data, std::optional<QDateTime> createdAt)
    : tag(std::move(tag)), video_detail(std::move(video_detail)), data(std::move(data)), createdAt(orNow(createdAt))
{
}

NotificationModel::NotificationModel(QString tag, qint64 status, std::optional<QDateTime> createdAt)
    : tag(std::move(tag)), status(status), createdAt(orNow(createdAt))
{
}

NewsNotificationModel::NewsNotificationModel(QString title, QString desc, QString action, QString action_content,
                                             QString tag, qint64 readed, std::optional<QDateTime> createdAt)
    : title(std::move(title)), desc(std::move(desc)), action(std::move(action)),
      action_content(std::move(action_content)), tag(std::move(tag)), readed(readed), createdAt(orNow(createdAt))
{
}

BookmarkModel BookmarkModelAdapter::readRecord(RecordReader &reader) const
{
    const RecordFields::Values fields(reader);
    // Values has already taken in the whole record, so the order in which these arguments are
    // evaluated does not matter. A missing tag or video_detail fails the read, while a missing
    // date is accepted. A field added later needs an optional read as well, or rows stored before
    // it can no longer be read.
    return BookmarkModel(fields.text(0), fields.text(1), fields.optionalDateTime(2));
}

void BookmarkModelAdapter::writeRecord(RecordWriter &writer, const BookmarkModel &row) const
{
    // The position in the braces becomes the stored index: tag 0, video_detail 1, date 2.
    // Inserting a value in the middle would shift the later ones and make existing rows read
    // wrongly; new fields go at the end.
    RecordFields::write(writer, {text(row.tag), text(row.video_detail), dateTime(row.createdAt)});
}

FavoriteModel FavoriteModelAdapter::readRecord(RecordReader &reader) const
{
    const RecordFields::Values fields(reader);
    // These bytes look just like a bookmark's; the type id alone tells the two apart.
    return FavoriteModel(fields.text(0), fields.text(1), fields.optionalDateTime(2));
}

void FavoriteModelAdapter::writeRecord(RecordWriter &writer, const FavoriteModel &row) const
{
    RecordFields::write(writer, {text(row.tag), text(row.video_detail), dateTime(row.createdAt)});
}

DownloadedModel DownloadedModelAdapter::readRecord(RecordReader &reader) const
{
    const RecordFields::Values fields(reader);
    // Here the tag is field 1, after the video, unlike the bookmark, where it is field 0. The
    // first six are texts, isDownloading among them, so a stored integer or boolean there does not
    // fit.
    return DownloadedModel(fields.text(0), fields.text(1), fields.text(2), fields.text(3), fields.text(4),
                           fields.text(5), fields.optionalDateTime(6));
}

void DownloadedModelAdapter::writeRecord(RecordWriter &writer, const DownloadedModel &row) const
{
    // An empty text is written as a text and not as null, so a row whose task_id is still empty
    // can be read back.
    RecordFields::write(writer, {text(row.video), text(row.tag), text(row.download_status), text(row.download_path),
                                 text(row.isDownloading), text(row.task_id), dateTime(row.createdAt)});
}

HistoryModel HistoryModelAdapter::readRecord(RecordReader &reader) const
{
    const RecordFields::Values fields(reader);
    // The date sits at index 3 because data comes before it; reading it at 2, as for a bookmark,
    // would meet a text and fail.
    return HistoryModel(fields.text(0), fields.text(1), fields.text(2), fields.optionalDateTime(3));
}

void HistoryModelAdapter::writeRecord(RecordWriter &writer, const HistoryModel &row) const
{
    RecordFields::write(writer, {text(row.tag), text(row.video_detail), text(row.data), dateTime(row.createdAt)});
}

NotificationModel NotificationModelAdapter::readRecord(RecordReader &reader) const
{
    const RecordFields::Values fields(reader);
    // The status is read as an integer; a text such as "1" in its place fails the read with an
    // error naming field 1.
    return NotificationModel(fields.text(0), fields.integer(1), fields.optionalDateTime(2));
}

void NotificationModelAdapter::writeRecord(RecordWriter &writer, const NotificationModel &row) const
{
    RecordFields::write(writer, {text(row.tag), integer(row.status), dateTime(row.createdAt)});
}

NewsNotificationModel NewsNotificationModelAdapter::readRecord(RecordReader &reader) const
{
    const RecordFields::Values fields(reader);
    // Five texts come first, with the tag as the last of them at 4, then the integer readed at 5.
    // Swapping two of the texts would still compile and read without an error, so compare with
    // writeRecord after a change.
    return NewsNotificationModel(fields.text(0), fields.text(1), fields.text(2), fields.text(3), fields.text(4),
                                 fields.integer(5), fields.optionalDateTime(6));
}

void NewsNotificationModelAdapter::writeRecord(RecordWriter &writer, const NewsNotificationModel &row) const
{
    // readed goes through integer so that it comes back with fields.integer(5).
    RecordFields::write(writer, {text(row.title), text(row.desc), text(row.action), text(row.action_content),
                                 text(row.tag), integer(row.readed), dateTime(row.createdAt)});
}
