/*
 * Opens a genre's page on the route, and with the form of arguments, that the API mode in force
 * needs.
 */
#include "app/features/feature_zhanner/genre_navigation.h"

#include "app/core/config/api_mode.h"
#include "app/core/models/zhanner.h"
#include "toolkit/router.h"

#include <QVariantList>

void openGenrePage(const GenreNavArgs &args)
{
    if (useV2Api()) {
        Router::instance().toNamed(QStringLiteral("/genreDetail"), QVariant::fromValue(args));
        return;
    }
    // A missing title falls back to the slug: "drama" alone gives the title "drama" and the second
    // argument "genre-drama".
    const Zhanner genre{args.slug, args.title.value_or(args.slug), args.image};
    const QVariantList arguments{QVariant::fromValue(genre), QStringLiteral("genre-") + args.slug};
    Router::instance().toNamed(QStringLiteral("/zhannerDetail"), arguments);
}
