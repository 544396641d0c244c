#pragma once

#include "app/core/models/eposiod.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// The seasons of a series with their episodes, as the play-list script
// answers them and as the title page keeps them. Reading is strict: the three
// texts must be text or null, "data" a list of season objects.
struct SessionModel
{
    std::optional<QString> status;
    std::optional<QString> code;
    std::optional<QString> message;
    std::optional<QList<Eposiod>> data;

    static SessionModel fromJson(const QVariantMap &json);
    // "status", "code" and "message" always (null when absent); "data" only
    // when present.
    QJsonObject toJson() const;

    bool operator==(const SessionModel &) const = default;
};
