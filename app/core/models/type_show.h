#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

// A genre or catalogue-type chip: the leading all-entry has the slug "all"
// and the title "همه".
struct TypeShow
{
    std::optional<QString> id;
    std::optional<QString> typeShow;       // the slug
    std::optional<QString> typeShowTitle;  // the title shown
    std::optional<QString> iconUrl;

    // "id", "typeShow", "typeShowTitle" and "iconUrl" (else "icon"). A text
    // or number is taken as text; null, absence or any other value gives none.
    static TypeShow fromJson(const QVariantMap &json);
    // The four keys, absent values as null.
    QJsonObject toJson() const;

    bool operator==(const TypeShow &) const = default;
};
