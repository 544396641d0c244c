/*
 * Sets up and tears down the sandbox, controller registry and router around a profile page test,
 * and reads back the last snack.
 */
#include "tests/support/profile_pages_stage.h"

#include "toolkit/controller_registry.h"
#include "toolkit/overlay_host.h"
#include "toolkit/router.h"

void ProfilePagesStage::start()
{
    m_api.start();
    m_api.useLegacyApi(false);
    m_api.signIn();
    ControllerRegistry::instance().clear();
    Router::instance().resetForTest();
}

void ProfilePagesStage::stop()
{
    // The router and controllers are emptied first, while the sandbox still runs.
    Router::instance().resetForTest();
    ControllerRegistry::instance().clear();
    m_api.stop();
}

QString ProfilePagesStage::snackShown()
{
    const QVariantMap snack = locator().get<OverlayHost>().snackProperties();
    return snack.value(QStringLiteral("title")).toString() + QStringLiteral(": ")
           + snack.value(QStringLiteral("message")).toString();
}
