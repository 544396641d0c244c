#pragma once

#include "app/core/models/genre_nav_args.h"
#include "app/core/services/seams_genres.h"

// Opens a genre on the page of the server generation in force: v2,
// "/genreDetail" with the arguments typed; legacy, "/zhannerDetail" with
// [the genre as a Zhanner, "genre-" + slug].
void openGenrePage(const GenreNavArgs &args);

class GenreNavArgsOpener : public GenreNavigation
{
public:
    void open(const QString &slug, const std::optional<QString> &title, const std::optional<QString> &image) override
    {
        openGenrePage(GenreNavArgs{slug, title, image, std::nullopt});
    }
};
