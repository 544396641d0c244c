#pragma once

#include "app/core/models/search_video.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// One page of search results with the total number of matches.
// Reading is strict: "status" and "message" must be text, "count" a JSON
// integer and "isBouncerRequested" a boolean; every element of "data" must
// be an object.
struct SearchModel
{
    std::optional<QList<SearchVideo>> data;
    std::optional<QString> status;
    std::optional<QString> message;
    std::optional<qint64> count;
    std::optional<bool> isBouncerRequested;

    static SearchModel fromJson(const QVariantMap &json);
    // "data" only when the list is present; the other four always.
    QJsonObject toJson() const;

    bool operator==(const SearchModel &) const = default;
};
