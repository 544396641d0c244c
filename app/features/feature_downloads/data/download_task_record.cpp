/*
 * Turns a download task record into JSON text and back, with the status stored by name. Writing
 * uses a fixed key order; reading is lenient, so a missing or unreadable field becomes a default
 * or none instead of failing the whole record. Changes go through copyWith(), which leaves the
 * original alone and stamps the copy with the current time.
 */
#include "app/features/feature_downloads/data/download_task_record.h"

#include "platform/clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <array>
#include <cmath>

namespace {
// The order has to match the enumerators of DownloadTaskStatus, because both conversions use the
// position. A new status needs its name at the same place.
constexpr std::array kStatusNames{"enqueued", "running", "paused", "complete", "failed", "canceled", "notFound"};

// One JSON value as text, written as QJsonDocument writes it.
QByteArray jsonValueText(const QJsonValue &value)
{
    // QJsonDocument takes only an array or an object at the top, so the value is wrapped in an
    // array and the two brackets are cut off again; strings come out quoted and escaped.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// Any number, or a text holding one; none otherwise.
std::optional<double> taskNumber(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        // The conversion also accepts texts such as "inf" and "nan", which the finite test turns
        // away. " 12.5 " reads as 12.5.
        if (ok && std::isfinite(number))
            return number;
    }
    return std::nullopt;
}

std::optional<qint64> taskInteger(const QJsonValue &value)
{
    const std::optional<double> number = taskNumber(value);
    if (!number)
        return std::nullopt;
    // Cuts toward zero, so 12.9 becomes 12 and -12.9 becomes -12.
    return qint64(std::trunc(*number));
}

// Any value turned into text; null and absent give none.
std::optional<QString> taskText(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.isString())
        return value.toString();
    // A number 5 becomes "5" and true becomes "true".
    return QString::fromUtf8(jsonValueText(value));
}
} // namespace

QString downloadTaskStatusName(DownloadTaskStatus status)
{
    return QString::fromLatin1(kStatusNames[size_t(status)]);
}

DownloadTaskStatus downloadTaskStatusFromName(const QString &name)
{
    for (size_t i = 0; i < kStatusNames.size(); ++i) {
        if (name == QLatin1String(kStatusNames[i]))
            return DownloadTaskStatus(i);
    }
    // The match is exact, so an unknown, differently cased or empty name ends here, as does a
    // record without a status.
    return DownloadTaskStatus::notFound;
}

// None means "keep the old value", so a file path or total that is already set cannot be cleared
// this way.
DownloadTaskRecord DownloadTaskRecord::copyWith(std::optional<DownloadTaskStatus> status,
                                                std::optional<double> progress,
                                                std::optional<qint64> downloadedBytes,
                                                std::optional<qint64> totalBytes,
                                                std::optional<QString> filePath) const
{
    DownloadTaskRecord copy = *this;
    if (status)
        copy.status = *status;
    if (progress)
        copy.progress = *progress;
    if (downloadedBytes)
        copy.downloadedBytes = *downloadedBytes;
    if (totalBytes)
        copy.totalBytes = totalBytes;
    if (filePath)
        copy.filePath = filePath;
    copy.updatedAtMs = Clock::instance().nowMs();
    return copy;
}

// An unset path or total is written as null, which fromJson() reads back as none. A record without
// an update time is written with the current one.
QByteArray DownloadTaskRecord::toJson() const
{
    // QJsonObject sorts its keys, so the text is put together by hand.
    const std::array<std::pair<const char *, QJsonValue>, 9> fields{{
        {"taskId", taskId},
        {"url", url},
        {"filename", filename},
        {"status", downloadTaskStatusName(status)},
        {"progress", progress},
        {"filePath", filePath ? QJsonValue(*filePath) : QJsonValue()},
        {"downloadedBytes", downloadedBytes},
        {"totalBytes", totalBytes ? QJsonValue(*totalBytes) : QJsonValue()},
        {"updatedAtMs", updatedAtMs.value_or(Clock::instance().nowMs())},
    }};
    QByteArray text = "{";
    for (const auto &[key, value] : fields) {
        // Only the opening brace is there before the first field, so that one gets no comma.
        if (text.size() > 1)
            text += ',';
        text += '"';
        text += key;
        text += "\":";
        text += jsonValueText(value);
    }
    text += '}';
    return text;
}

DownloadTaskRecord DownloadTaskRecord::fromJson(const QJsonObject &json)
{
    DownloadTaskRecord record;
    record.taskId = json.value(QLatin1String("taskId")).toString();
    record.url = json.value(QLatin1String("url")).toString();
    record.filename = json.value(QLatin1String("filename")).toString();
    record.status = downloadTaskStatusFromName(json.value(QLatin1String("status")).toString());
    record.progress = taskNumber(json.value(QLatin1String("progress"))).value_or(0);
    record.filePath = taskText(json.value(QLatin1String("filePath")));
    record.downloadedBytes = taskInteger(json.value(QLatin1String("downloadedBytes"))).value_or(0);
    record.totalBytes = taskInteger(json.value(QLatin1String("totalBytes")));
    record.updatedAtMs = taskInteger(json.value(QLatin1String("updatedAtMs")));
    return record;
}

// Text that does not parse, or whose top level is not an object, gives an empty object and so a
// record with empty texts and status notFound; no error is reported.
DownloadTaskRecord DownloadTaskRecord::fromJson(const QByteArray &text)
{
    return fromJson(QJsonDocument::fromJson(text).object());
}
