/*
 * Writes the request as compact JSON text, joining the fields by hand because QJsonObject would
 * sort its keys and lose the order of the table.
 */
#include "app/core/params/play_list_params.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace {
QString jsonText(const QJsonValue &value)
{
    // A one-element array serialises any JSON value; drop its brackets.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}
} // namespace

QString PlayListParams::toJson() const
{
    // fromVariant keeps the caller's type: number 7 is written as 7, text "7" with its quotes.
    // videoIds is itself text, so its content goes out as one escaped string.
    const std::pair<const char *, QJsonValue> fields[] = {
        {"version", version},
        {"playlist_id", QJsonValue::fromVariant(playlistId)},
        {"playlist_type", QJsonValue::fromVariant(playlistType)},
        {"amount", amount},
        {"keyWord", keyWord},
        {"video_ids", videoIds},
    };
    QString text = QStringLiteral("{");
    for (const auto &[key, value] : fields) {
        // Only the opening brace is there before the first field, so no comma leads the list.
        if (text.size() > 1)
            text += QLatin1Char(',');
        text += jsonText(QString::fromLatin1(key)) + QLatin1Char(':') + jsonText(value);
    }
    return text + QLatin1Char('}');
}
