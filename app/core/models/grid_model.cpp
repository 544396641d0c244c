/*
 * Reads and writes the answer of a grid request, three outcome texts and a list of cards, leaving
 * the content of each card to HomeItemData. Reading does not catch errors, so one malformed card
 * fails the whole answer.
 */
#include "app/core/models/grid_model.h"

#include "app/core/utils/record_json.h"

#include <QJsonArray>

namespace {
const QString kGridRecord = QStringLiteral("GridModel");
}

GridModel GridModel::fromJson(const QVariantMap &json)
{
    GridModel grid;
    grid.status = RecordJson::optText(json, QStringLiteral("status"), kGridRecord);
    grid.code = RecordJson::optText(json, QStringLiteral("code"), kGridRecord);
    grid.message = RecordJson::optText(json, QStringLiteral("message"), kGridRecord);
    if (const std::optional<QVariantList> cards = RecordJson::optList(json, QStringLiteral("data"), kGridRecord)) {
        QList<HomeItemData> items;
        for (const QVariant &card : *cards)
            items << HomeItemData::fromJson(RecordJson::requireMapElement(card, QStringLiteral("data"), kGridRecord));
        // Assigned even when no card was read, so an empty "data" list stays present while a
        // missing or null one stays absent.
        grid.data = items;
    }
    return grid;
}

QJsonObject GridModel::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("status"), RecordJson::jsonText(status));
    json.insert(QStringLiteral("code"), RecordJson::jsonText(code));
    json.insert(QStringLiteral("message"), RecordJson::jsonText(message));
    if (data) {
        QJsonArray cards;
        for (const HomeItemData &card : *data)
            cards.append(card.toJson());
        json.insert(QStringLiteral("data"), cards);
    } else {
        // A default QJsonValue is null, so the key is kept when there is no list. An empty list is
        // written as an empty array instead.
        json.insert(QStringLiteral("data"), QJsonValue());
    }
    return json;
}
