/*
 * Holds the chosen year, rating and genre of the search filters, with option lists filled once
 * from SearchRules. The setters emit the shared `updated` signal only when a value really changes,
 * so setting the same value again triggers no rebuild. findOrRegister returns the registered
 * instance, so its callers share one set of choices.
 */
#include "app/features/feature_search/presentation/home_search_bar_controller.h"

#include "app/features/feature_search/presentation/search_page_rules.h"
#include "toolkit/controller_registry.h"

HomeSearchBarController::HomeSearchBarController(QObject *parent)
    : QObject(parent), m_imdbOptions(SearchRules::imdbOptions()), m_genres(SearchRules::genreWords())
{
}

HomeSearchBarController *HomeSearchBarController::findOrRegister()
{
    ControllerRegistry &controllers = ControllerRegistry::instance();
    if (auto *filters = controllers.find<HomeSearchBarController>())
        return filters;
    return controllers.put<HomeSearchBarController>(new HomeSearchBarController());
}

void HomeSearchBarController::setYear(const QString &year)
{
    if (m_year != year) {
        m_year = year;
        update();
    }
}

void HomeSearchBarController::setImdb(const QString &imdb)
{
    if (m_imdb != imdb) {
        m_imdb = imdb;
        update();
    }
}

void HomeSearchBarController::setGenre(const QString &genre)
{
    if (m_genre != genre) {
        m_genre = genre;
        update();
    }
}
