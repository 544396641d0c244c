#include "app/main.h"

#include "app/start_route.h"

#include "app/config/app_theme.h"
#include "app/core/config/app_channel_config.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/app_startup.h"
#include "app/core/services/host_window_channel.h"
#include "app/core_services.h"
#include "app/core/api/pinned_http_client.h"
#include "app/core/api/v2_session.h"
#include "app/core/media/app_image_provider.h"
#include "toolkit/service_registry.h"
#include "platform/debug_log.h"
#include "platform/dotenv.h"
#include "platform/key_value_store.h"
#include "platform/package_info.h"
#include "toolkit/router.h"
#include "toolkit/standalone_image_provider.h"

#include <QColor>
#include <QQmlEngine>
#include <QQuickView>

namespace {
// Opens the key-value store; idempotent. When the file cannot be used the
// store keeps its values in memory and the app goes on; a later call tries
// the file again.
QCoro::Task<> initKeyValueStore(QString failurePrefix)
{
    auto &store = KeyValueStore::instance();
    if (!store.init())
        logWarning(failurePrefix + store.lastError());
    co_return;
}
} // namespace

void lunaveo::loadDotEnvFiles()
{
    auto &env = DotEnv::instance();
    QString error;
    if (env.load(QStringLiteral(".env"), &error))
        return;
    if (env.load(QStringLiteral(".env.example"), &error))
        return;
    // Neither file: the environment stays empty and every read answers absent.
    env.clear();
    debugLog(QStringLiteral("Warning: dotenv not loaded (") + error + QStringLiteral(")"));
}

QCoro::Task<> lunaveo::loadStartupEnvironment()
{
    // The key-value store.
    try {
        co_await initKeyValueStore(QStringLiteral("key-value store failed to initialise: "));
    } catch (...) {
        logWarning(QStringLiteral("key-value store failed to initialise: ") + describeException(std::current_exception()));
    }
    // The v2 session's secrets from the secure store.
    try {
        V2Session *session = locator().find<V2Session>();
        if (!session)
            throw std::runtime_error("V2Session is not available");
        co_await session->ensureLoaded();
    } catch (...) {
        logWarning(QStringLiteral("V2Session secure load failed: ") + describeException(std::current_exception()));
    }
    // The TLS trust anchors of the pinned clients.
    try {
        co_await locator().get<PinnedHttpClient>().loadTrustAnchors();
    } catch (...) {
        logWarning(QStringLiteral("TLS pinning anchors failed: ") + describeException(std::current_exception()));
    }
    loadDotEnvFiles();
    // The catalogue channel of this installation.
    try {
        const PackageInfo &info = PackageInfo::current();
        co_await locator().get<AppChannelConfig>().resolve(info.appName);
    } catch (...) {
        logWarning(QStringLiteral("AppChannelConfig resolve failed: ") + describeException(std::current_exception()));
    }
}

QCoro::Task<> lunaveo::runEntry(QQuickView *view)
{
    // Hold back the first frame until the first screen releases it. The
    // image cache bounds and the visibility detector's interval are set by
    // their own components when they are first created.
    FirstFrameGate::instance().hold();
    // A store that cannot open its file still lets the app start: it keeps
    // its values in memory for this run.
    co_await initKeyValueStore(QStringLiteral("key-value store unavailable, starting in memory: "));
    co_await applyMacOSDesktopFrame();
    // A desktop window has no orientation to lock. The environment step
    // (session secrets from the keychain, trust anchors, the dotenv file, the
    // catalogue channel) runs on while the first screen is put up: none of it
    // decides what the splash's first frame shows, and the start-up body
    // waits for it.
    const SharedTask<> environment = SharedTask<>::start(loadStartupEnvironment());
    locator().get<AppStartup>().startAfter(environment);
    debugLog(QStringLiteral("routeInitlizer: /"));
    installAppTheme();
    registerAppRoutes(Router::instance());
    if (view) {
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        view->engine()->addImageProvider(QLatin1String(AppImageProvider::providerId), new AppImageProvider);
        StandaloneImageProvider::addTo(view->engine());
        view->setTitle(QStringLiteral("Lunaveo!"));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        // The window clears to the shell's background, so the shell and the
        // pages of that colour need not draw it again over every pixel.
        view->setColor(QColor::fromRgba(AppColors::background));
        view->setSource(QUrl(QStringLiteral("qrc:/Lunaveo/qml/Main.qml")));
        if (view->status() == QQuickView::Error) {
            for (const auto &error : view->errors())
                logError(QStringLiteral("[Main] ") + error.toString());
        }
    }
    // A screen asked for by the environment opens in place of the splash.
    if (const std::optional<StartRoute> start = StartRoute::fromEnvironment()) {
        startDetached(locator().get<AppStartup>().ensure(), QStringLiteral("AppStartup"));
        startDetached(openStartRoute(*start), QStringLiteral("[Start] start route"));
        co_return;
    }
    Router::instance().offAll(QStringLiteral("/"));
    co_await environment.wait();
    // A debug build's demo route opens over the first screen the splash
    // leads to.
    if (const std::optional<StartRoute> demo = StartRoute::demoFromSettings())
        startDetached(openAfterSplash(*demo), QStringLiteral("[Start] demo route"));
    // The start-up body runs on; the splash awaits it.
    startDetached(locator().get<AppStartup>().ensure(), QStringLiteral("AppStartup"));
}

void lunaveo::main(QQuickView *view)
{
    registerCoreServices(locator());
    // Uncaught failures of the sequence are dropped (after a log line).
    startDetached(runEntry(view), QStringLiteral("entry"));
}
