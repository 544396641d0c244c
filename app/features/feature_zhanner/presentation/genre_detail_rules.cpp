/*
 * Works out the measures and texts of the genre page from the page width, slug and title. The free
 * functions hold the rules; the QML singleton passes calls on to them and adds the padding and the
 * stored mature switch. Width bands include their upper bound: 600 is still narrow and 1024 still
 * in the middle one.
 */
#include "app/features/feature_zhanner/presentation/genre_detail_rules.h"

#include "app/core/models/genre_nav_args.h"
#include "app/core/services/mature_content_preferences_service.h"
#include "app/core/utils/persian_digits.h"
#include "app/core/utils/responsive_padding.h"

#include <QtGlobal>

#include <cmath>

int genreGridColumns(double width)
{
    if (width <= 600)
        return 2;
    const double available = width - 2 * responsiveHorizontalPadding(width);
    if (available <= 0)
        return 2;
    // Room of 748 gives 760 / 152 = 5 columns, 747 gives 4; the bounds below then keep the result
    // from 2 to 5, or to 6 on pages wider than 1024.
    const int fitting = int(std::floor((available + 12) / 152));
    return qBound(2, fitting, width > 1024 ? 6 : 5);
}

double genreHeroHeight(double width, double topInset)
{
    return topInset + (width <= 600 ? 280 : width <= 1024 ? 320 : 380);
}

int genreHeroTitleSize(double width) { return width > 600 ? 24 : 22; }

int genreHeroLargeTitleSize(double width) { return width <= 600 ? 34 : width <= 1024 ? 38 : 42; }

int genrePreloadCount(double width) { return width > 600 ? 30 : 15; }

bool genreShowsMatureNotice(const QString &slug, const QString &displayTitle, bool showMature)
{
    if (showMature)
        return false;
    // The space keeps a word from matching across the end of the slug and the start of the title;
    // lower case lets "Adult" match.
    const QString text = (slug + QLatin1Char(' ') + displayTitle).toLower();
    for (const char *word : {"اروتیک", "بزرگسال", "erotic", "adult"})
        if (text.contains(QString::fromUtf8(word)))
            return true;
    return false;
}

QString genreCountText(qint64 count) { return toPersianDigits(QString::number(count)) + QStringLiteral(" عنوان"); }

QString genreSortLabel(int sort, bool dubbedOnly)
{
    return dubbedOnly ? QStringLiteral("دوبله") : genreSortOptionLabel(GenreSortOption(sort));
}

double GenreDetailRules::padding(double width) const { return responsiveHorizontalPadding(width); }

bool GenreDetailRules::showsMatureNotice(const QString &slug, const QString &displayTitle) const
{
    return genreShowsMatureNotice(slug, displayTitle, MatureContentPreferencesService().showMatureContent());
}
