/*
 * Converts the artist list answer between a parsed JSON map and typed records. ArtistModels reads
 * and writes the outer object and hands each list element to ArtistItemData, while the RecordJson
 * helpers check the value types. A type error in one artist therefore abandons the whole answer.
 */
#include "app/core/models/artist_models.h"

#include "app/core/utils/record_json.h"

#include <QJsonArray>

namespace {
// Passed to the RecordJson readers along with the key, to identify the record being read.
const QString artistRecord = QStringLiteral("ArtistItemData");
const QString modelsRecord = QStringLiteral("ArtistModels");
} // namespace

ArtistItemData ArtistItemData::fromJson(const QVariantMap &json)
{
    ArtistItemData item;
    item.artist_id = RecordJson::optText(json, QStringLiteral("artist_id"), artistRecord);
    item.artist_name = RecordJson::optText(json, QStringLiteral("artist_name"), artistRecord);
    item.artist_pic = RecordJson::optText(json, QStringLiteral("artist_pic"), artistRecord);
    item.artist_tag = RecordJson::optText(json, QStringLiteral("artist_tag"), artistRecord);
    return item;
}

QJsonObject ArtistItemData::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("artist_name"), RecordJson::jsonText(artist_name));
    json.insert(QStringLiteral("artist_pic"), RecordJson::jsonText(artist_pic));
    json.insert(QStringLiteral("artist_tag"), RecordJson::jsonText(artist_tag));
    json.insert(QStringLiteral("artist_id"), RecordJson::jsonText(artist_id));
    return json;
}

ArtistModels ArtistModels::fromJson(const QVariantMap &json)
{
    ArtistModels models;
    // An empty list still sets `result`, to an empty list, which stays distinct from an absent
    // one.
    if (const std::optional<QVariantList> list = RecordJson::optList(json, QStringLiteral("result"), modelsRecord)) {
        QList<ArtistItemData> items;
        items.reserve(list->size());
        for (const QVariant &element : *list)
            items.append(ArtistItemData::fromJson(
                RecordJson::requireMapElement(element, QStringLiteral("result"), modelsRecord)));
        models.result = items;
    }
    models.status = RecordJson::optText(json, QStringLiteral("status"), modelsRecord);
    return models;
}

QJsonObject ArtistModels::toJson() const
{
    QJsonObject json;
    // Absent leaves the key out and empty writes [], so reading the output back restores the same
    // state.
    if (result) {
        QJsonArray list;
        for (const ArtistItemData &item : *result)
            list.append(item.toJson());
        json.insert(QStringLiteral("result"), list);
    }
    json.insert(QStringLiteral("status"), RecordJson::jsonText(status));
    return json;
}
