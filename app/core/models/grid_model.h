#pragma once

#include "app/core/models/home_catagory.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// The answer of the legacy grid and genre requests: an outcome and the
// cards.
struct GridModel
{
    std::optional<QString> status;
    std::optional<QString> code;
    std::optional<QString> message;
    std::optional<QList<HomeItemData>> data;

    // Texts must be texts and "data" a list of objects (else JsonTypeError);
    // absent or null give nothing.
    static GridModel fromJson(const QVariantMap &json);
    // The four keys in that order, absent values as null.
    QJsonObject toJson() const;

    bool operator==(const GridModel &) const = default;
};
