/*
 * Sets up the global controller registry, router, store and environment for detail pages, and
 * opens such pages on the router's stack. stop() clears the same state, so that one test's pages
 * and routes do not reach the next.
 */
#include "tests/support/title_page_stage.h"

#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "platform/dotenv.h"
#include "toolkit/controller_registry.h"
#include "toolkit/router.h"

void TitlePageStage::start(const QString &userTag)
{
    ControllerRegistry::instance().clear();
    Router::instance().resetForTest();
    m_api.start();
    Router::instance().setRoutes({RouteDefinition{QStringLiteral("/detail/:tag"), QStringLiteral("DetailPage"), {}}});
    // Both this write and useLegacy() have to follow m_api.start(), which opens a fresh store and
    // clears the environment.
    runTask(localStoreWrite(StoredKeys::userTag, userTag));
    useLegacy(true);
}

void TitlePageStage::stop()
{
    ControllerRegistry::instance().clear();
    Router::instance().resetForTest();
    m_api.stop();
}

void TitlePageStage::useLegacy(bool legacy)
{
    m_api.useLegacyApi(legacy);
    DotEnv::instance().set(QStringLiteral("APP_ACCESS"), QString());
}

std::unique_ptr<DetailPageController> TitlePageStage::open(const QString &tag)
{
    QVariantMap arguments;
    arguments.insert(QStringLiteral("tag"), tag);
    Router::instance().toNamed(QStringLiteral("/detail/") + tag, arguments);
    auto page = std::make_unique<DetailPageController>();
    // The page is bound to the entry that toNamed() has just pushed, so the push comes first.
    page->setPage(Router::instance().currentEntry());
    return page;
}
