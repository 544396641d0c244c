#pragma once

#include <QString>
#include <optional>

// One genre chip of the home page. It has no JSON form.
struct HomeGenreChip
{
    QString slug;                    // never absent; empty when the source has none
    QString label;                   // never absent
    std::optional<QString> iconUrl;

    bool operator==(const HomeGenreChip &) const = default;
};
