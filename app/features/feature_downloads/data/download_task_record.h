#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// Stored by its name, in this order.
enum class DownloadTaskStatus { enqueued, running, paused, complete, failed, canceled, notFound };

QString downloadTaskStatusName(DownloadTaskStatus status);
// An absent or empty text, or one that is no status name, is `notFound`.
DownloadTaskStatus downloadTaskStatusFromName(const QString &name);

// One download task as it survives restarts; the downloader service keys it
// by the title's id. Copies change it; the record itself never does.
struct DownloadTaskRecord
{
    QString taskId;
    QString url;
    QString filename;
    DownloadTaskStatus status = DownloadTaskStatus::notFound;
    double progress = 0;
    std::optional<QString> filePath;
    qint64 downloadedBytes = 0;
    std::optional<qint64> totalBytes;
    std::optional<qint64> updatedAtMs;

    // Absent arguments keep their values; the copy is stamped with now.
    DownloadTaskRecord copyWith(std::optional<DownloadTaskStatus> status = std::nullopt,
                                std::optional<double> progress = std::nullopt,
                                std::optional<qint64> downloadedBytes = std::nullopt,
                                std::optional<qint64> totalBytes = std::nullopt,
                                std::optional<QString> filePath = std::nullopt) const;

    // The stored JSON text, keys in the stored order; a record without a
    // time is stamped with now.
    QByteArray toJson() const;
    // Lenient: absent values fall back, numbers may be texts or fractions.
    static DownloadTaskRecord fromJson(const QJsonObject &json);
    // Text that is no JSON object reads as an empty record.
    static DownloadTaskRecord fromJson(const QByteArray &text);

    bool operator==(const DownloadTaskRecord &) const = default;
};
