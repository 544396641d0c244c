/*
 * Connects the news feature to the rest of the app: it registers the feature's services and
 * answers two requests from outside, opening the news page and reloading a list already on screen.
 * Registration order matters, because the repository and the use case each take the object put
 * just before them out of the registry.
 */
#include "app/features/feature_new_notification/news_row.h"

#include "app/core/services/seams_notifications.h"
#include "app/features/feature_new_notification/domain/news_use_case.h"
#include "app/features/feature_new_notification/presentation/news_page_controller.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

namespace {
class NewsPageRoute : public NewsPageOpener
{
public:
    void openNewsPage() override { Router::instance().push(QStringLiteral("NewsPage"), QStringLiteral("NewsPage")); }
};

class OpenNewsReload : public NewsListReload
{
public:
    void reload() override
    {
        // When the lookup finds no controller the request is dropped; a page loads its rows on
        // construction anyway.
        if (NewsPageController *news = ControllerRegistry::instance().find<NewsPageController>())
            startDetached(news->loadNews(), QStringLiteral("loadNews"));
    }
};
} // namespace

void registerNewsRow(ServiceRegistry &registry)
{
    registry.put<NewsApiProvider>(std::make_shared<NewsApiProvider>());
    registry.put<NewsRepository>(std::make_shared<NewsRepostiryImpl>(registry.getShared<NewsApiProvider>()));
    registry.put<NewsUseCase>(std::make_shared<NewsUseCase>(registry.getShared<NewsRepository>()));
    registry.put<NewsPageOpener>(std::make_shared<NewsPageRoute>());
    registry.put<NewsListReload>(std::make_shared<OpenNewsReload>());
}
