/*
 * Reads the envelope of a series' seasons strictly and writes it back, leaving each season to its
 * own reader and writer. An element that is not an object or that its reader rejects ends the
 * whole read, so a partial season list is not returned.
 */
#include "app/core/models/session_model.h"

#include "app/core/utils/record_json.h"

#include <QJsonArray>

using namespace RecordJson;

namespace {
const QString kSessionModelRecord = QStringLiteral("SessionModel");
}

SessionModel SessionModel::fromJson(const QVariantMap &json)
{
    SessionModel model;
    model.status = optText(json, QStringLiteral("status"), kSessionModelRecord);
    model.code = optText(json, QStringLiteral("code"), kSessionModelRecord);
    model.message = optText(json, QStringLiteral("message"), kSessionModelRecord);
    if (const auto list = optList(json, QStringLiteral("data"), kSessionModelRecord)) {
        // Makes an empty "data" list a present, empty list; a missing or null one stays absent.
        model.data.emplace();
        for (const QVariant &element : *list)
            model.data->append(Eposiod::fromJson(requireMapElement(element, QStringLiteral("data"), kSessionModelRecord)));
    }
    return model;
}

QJsonObject SessionModel::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("status"), jsonText(status));
    o.insert(QStringLiteral("code"), jsonText(code));
    o.insert(QStringLiteral("message"), jsonText(message));
    // Keeps that difference on writing, with an empty array for an empty list and no key for an
    // absent one.
    if (data) {
        QJsonArray seasons;
        for (const Eposiod &season : *data)
            seasons.append(season.toJson());
        o.insert(QStringLiteral("data"), seasons);
    }
    return o;
}
