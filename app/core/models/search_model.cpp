/*
 * Reads a page of search results strictly and writes it back. Each hit is handed to the item
 * reader, and a wrong type in the page or in a hit ends the whole read with JsonTypeError.
 */
#include "app/core/models/search_model.h"

#include "app/core/utils/record_json.h"

#include <QJsonArray>

using namespace RecordJson;

SearchModel SearchModel::fromJson(const QVariantMap &json)
{
    static const QString record = QStringLiteral("SearchModel");
    SearchModel m;
    if (const auto list = optList(json, QStringLiteral("data"), record)) {
        // Creating the list before the loop keeps an empty "data" present, so a search without
        // hits can be told from an answer without a list.
        m.data.emplace();
        m.data->reserve(list->size());
        for (const QVariant &element : *list)
            m.data->append(SearchVideo::fromJson(requireMapElement(element, QStringLiteral("data"), record)));
    }
    m.status = optText(json, QStringLiteral("status"), record);
    m.message = optText(json, QStringLiteral("message"), record);
    m.count = optInteger(json, QStringLiteral("count"), record);
    m.isBouncerRequested = optBool(json, QStringLiteral("isBouncerRequested"), record);
    return m;
}

QJsonObject SearchModel::toJson() const
{
    QJsonObject o;
    // An absent list is left out entirely, whereas the four other keys are written as null when
    // absent.
    if (data) {
        QJsonArray list;
        for (const SearchVideo &v : *data)
            list.append(v.toJson());
        o.insert(QStringLiteral("data"), list);
    }
    o.insert(QStringLiteral("status"), jsonText(status));
    o.insert(QStringLiteral("message"), jsonText(message));
    o.insert(QStringLiteral("count"), jsonInteger(count));
    o.insert(QStringLiteral("isBouncerRequested"), jsonBool(isBouncerRequested));
    return o;
}
