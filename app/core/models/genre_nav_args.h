#pragma once

#include <QString>
#include <optional>

// How a screen describes the genre it opens.
struct GenreNavArgs
{
    QString slug;                        // always present
    std::optional<QString> title;
    std::optional<QString> image;
    std::optional<QString> description; // filled only from the genre call

    bool operator==(const GenreNavArgs &) const = default;
};

// Content tabs of the genre page, in display order.
enum class GenreContentTab { all, movie, series };
// "همه", "فیلم", "سریال".
QString genreContentTabLabel(GenreContentTab tab);
// The "content_type" request value: "all", "movie", "series".
QString genreContentTabRequestValue(GenreContentTab tab);
// "GenreContentTab." followed by the value's name.
QString genreContentTabText(GenreContentTab tab);

// Sort options of the genre page, in display order.
enum class GenreSortOption { newest, popular, rating };
// "جدیدترین", "محبوب‌ترین", "بیشترین امتیاز".
QString genreSortOptionLabel(GenreSortOption option);
// The option's name, which is also the "sort" request value.
QString genreSortOptionName(GenreSortOption option);
// "GenreSortOption." followed by the name.
QString genreSortOptionText(GenreSortOption option);
