#pragma once

#include "app/core/data/records/video_adapters.h"
#include "platform/record_store.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The rows of the six local tables. Text and integer fields are never null;
// "created_at" becomes the current local time when it is not given, so a row
// stored without one reads back with the time of reading.

// A row of "tbl_bookmark".
struct BookmarkModel : StoredRecord
{
    BookmarkModel(QString tag, QString video_detail, std::optional<QDateTime> createdAt = std::nullopt);
    QString tag;
    QString video_detail;
    QDateTime createdAt;
};

// A row of "tbl_favorite"; the same layout as a bookmark under its own type
// id.
struct FavoriteModel : StoredRecord
{
    FavoriteModel(QString tag, QString video_detail, std::optional<QDateTime> createdAt = std::nullopt);
    QString tag;
    QString video_detail;
    QDateTime createdAt;
};

// A row of "tbl_downloaded".
struct DownloadedModel : StoredRecord
{
    DownloadedModel(QString video, QString tag, QString download_status, QString download_path, QString isDownloading,
                    QString task_id, std::optional<QDateTime> createdAt = std::nullopt);
    QString video;
    QString tag;
    QString download_status;
    QString download_path;
    QString isDownloading;
    QString task_id;
    QDateTime createdAt;
};

// A row of "tbl_history". `data` belongs to its writer (the player keeps its
// progress entries there).
struct HistoryModel : StoredRecord
{
    HistoryModel(QString tag, QString video_detail, QString data, std::optional<QDateTime> createdAt = std::nullopt);
    QString tag;
    QString video_detail;
    QString data;
    QDateTime createdAt;
};

// A row of "tbl_notif".
struct NotificationModel : StoredRecord
{
    NotificationModel(QString tag, qint64 status, std::optional<QDateTime> createdAt = std::nullopt);
    QString tag;
    qint64 status;
    QDateTime createdAt;
};

// A row of "tbl_news_notif"; `readed` is 1 once the item was read.
struct NewsNotificationModel : StoredRecord
{
    NewsNotificationModel(QString title, QString desc, QString action, QString action_content, QString tag,
                          qint64 readed, std::optional<QDateTime> createdAt = std::nullopt);
    QString title;
    QString desc;
    QString action;
    QString action_content;
    QString tag;
    qint64 readed;
    QDateTime createdAt;
};

// 0 tag, 1 video_detail, 2 created_at.
class BookmarkModelAdapter : public TypedRecordAdapter<BookmarkModel>
{
public:
    quint8 typeId() const override { return RecordTypeIds::bookmarkModel; }
    BookmarkModel readRecord(RecordReader &reader) const override;
    void writeRecord(RecordWriter &writer, const BookmarkModel &row) const override;
    std::optional<QString> tagOfRecord(const BookmarkModel &row) const override { return row.tag; }
};

// 0 tag, 1 video_detail, 2 created_at.
class FavoriteModelAdapter : public TypedRecordAdapter<FavoriteModel>
{
public:
    quint8 typeId() const override { return RecordTypeIds::favoriteModel; }
    FavoriteModel readRecord(RecordReader &reader) const override;
    void writeRecord(RecordWriter &writer, const FavoriteModel &row) const override;
    std::optional<QString> tagOfRecord(const FavoriteModel &row) const override { return row.tag; }
};

// 0 video, 1 tag, 2 download_status, 3 download_path, 4 isDownloading,
// 5 task_id, 6 created_at.
class DownloadedModelAdapter : public TypedRecordAdapter<DownloadedModel>
{
public:
    quint8 typeId() const override { return RecordTypeIds::downloadedModel; }
    DownloadedModel readRecord(RecordReader &reader) const override;
    void writeRecord(RecordWriter &writer, const DownloadedModel &row) const override;
    std::optional<QString> tagOfRecord(const DownloadedModel &row) const override { return row.tag; }
};

// 0 tag, 1 video_detail, 2 data, 3 created_at.
class HistoryModelAdapter : public TypedRecordAdapter<HistoryModel>
{
public:
    quint8 typeId() const override { return RecordTypeIds::historyModel; }
    HistoryModel readRecord(RecordReader &reader) const override;
    void writeRecord(RecordWriter &writer, const HistoryModel &row) const override;
    std::optional<QString> tagOfRecord(const HistoryModel &row) const override { return row.tag; }
};

// 0 tag, 1 status, 2 created_at.
class NotificationModelAdapter : public TypedRecordAdapter<NotificationModel>
{
public:
    quint8 typeId() const override { return RecordTypeIds::notificationModel; }
    NotificationModel readRecord(RecordReader &reader) const override;
    void writeRecord(RecordWriter &writer, const NotificationModel &row) const override;
    std::optional<QString> tagOfRecord(const NotificationModel &row) const override { return row.tag; }
};

// 0 title, 1 desc, 2 action, 3 action_content, 4 tag, 5 readed,
// 6 created_at.
class NewsNotificationModelAdapter : public TypedRecordAdapter<NewsNotificationModel>
{
public:
    quint8 typeId() const override { return RecordTypeIds::newsNotificationModel; }
    NewsNotificationModel readRecord(RecordReader &reader) const override;
    void writeRecord(RecordWriter &writer, const NewsNotificationModel &row) const override;
    std::optional<QString> tagOfRecord(const NewsNotificationModel &row) const override { return row.tag; }
};
