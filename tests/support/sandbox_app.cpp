/*
 * Builds the app's core services on state that is global to the process: the environment, the
 * key-value store and the service registry. The constructor fills the environment and opens the
 * store before it installs the services, and initialises the client last. signIn() then asks the
 * sandbox for a session and hands it to V2Session, and requests() reads back what the sandbox
 * logged.
 */
#include "tests/support/sandbox_app.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_session.h"
#include "platform/dotenv.h"
#include "tests/support/run_task.h"
#include "tests/support/test_services.h"
#include "toolkit/service_registry.h"

#include <QJsonArray>

SandboxApp::SandboxApp()
{
    const Sandbox &sandbox = Sandbox::instance();
    sandbox.reset();
    auto &env = DotEnv::instance();
    env.clear();
    env.set(QStringLiteral("USE_LOCAL_API"), QStringLiteral("true"));
    env.set(QStringLiteral("DEBUG_API_BASE_URL"), sandbox.url() + QStringLiteral("/"));
    env.set(QStringLiteral("IMAGE_HOST_URL"), sandbox.url());
    env.set(QStringLiteral("FILE_HOST_URL"), sandbox.url());
    m_store = std::make_unique<TempKeyValueStore>();
    m_keychain = installCoreServices();
    runTask(locator().get<LunaveoApiClient>().init());
}

SandboxApp::~SandboxApp()
{
    // The registry goes first, so its services are let go while the store's file still exists. The
    // environment is global and would otherwise carry over into the next test.
    locator().reset();
    m_store.reset();
    DotEnv::instance().clear();
}

SandboxApp::Session SandboxApp::signIn(std::optional<QString> profileId, const QJsonObject &options)
{
    const QJsonObject answer =
        Sandbox::instance().control(QStringLiteral("POST"), QStringLiteral("auth/session"), options).toObject();
    // A field missing from the answer becomes an empty string, not an error.
    const Session session{answer.value(QStringLiteral("access_token")).toString(),
                          answer.value(QStringLiteral("refresh_token")).toString(),
                          answer.value(QStringLiteral("user_id")).toString()};
    runTask(locator().get<V2Session>().saveLogin(session.accessToken, session.refreshToken, session.userId,
                                                 QStringLiteral("dev-sandbox"), profileId));
    return session;
}

QJsonArray SandboxApp::requests(const QString &path) const
{
    return Sandbox::instance().requests(0, path);
}
