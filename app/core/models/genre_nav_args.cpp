/*
 * Maps the content tabs and sort options of the genre page to fixed texts: Persian labels for
 * display, plain words for requests, and a form prefixed with the enum's name. The prefixed forms
 * are built from the plain words, so a change to those words changes both.
 */
#include "app/core/models/genre_nav_args.h"

QString genreContentTabLabel(GenreContentTab tab)
{
    // Without a default case the compiler can warn when a new enumerator has no case. The last tab
    // leaves the switch for the shared return, so every path returns a text.
    switch (tab) {
    case GenreContentTab::all: return QStringLiteral("همه");
    case GenreContentTab::movie: return QStringLiteral("فیلم");
    case GenreContentTab::series: break;
    }
    return QStringLiteral("سریال");
}

QString genreContentTabRequestValue(GenreContentTab tab)
{
    switch (tab) {
    case GenreContentTab::all: return QStringLiteral("all");
    case GenreContentTab::movie: return QStringLiteral("movie");
    case GenreContentTab::series: break;
    }
    return QStringLiteral("series");
}

QString genreContentTabText(GenreContentTab tab)
{
    // Relies on the request words matching the enumerator names: movie gives
    // "GenreContentTab.movie".
    return QStringLiteral("GenreContentTab.") + genreContentTabRequestValue(tab);
}

QString genreSortOptionLabel(GenreSortOption option)
{
    switch (option) {
    case GenreSortOption::newest: return QStringLiteral("جدیدترین");
    case GenreSortOption::popular: return QStringLiteral("محبوب‌ترین");
    case GenreSortOption::rating: break;
    }
    return QStringLiteral("بیشترین امتیاز");
}

QString genreSortOptionName(GenreSortOption option)
{
    // These words double as request values, so they must stay as they are even if a label changes.
    switch (option) {
    case GenreSortOption::newest: return QStringLiteral("newest");
    case GenreSortOption::popular: return QStringLiteral("popular");
    case GenreSortOption::rating: break;
    }
    return QStringLiteral("rating");
}

QString genreSortOptionText(GenreSortOption option)
{
    return QStringLiteral("GenreSortOption.") + genreSortOptionName(option);
}
