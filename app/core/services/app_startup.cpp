#include "app/core/services/app_startup.h"

#include "platform/debug_log.h"

#include <QObject>

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

StartupHooks &StartupHooks::instance()
{
    static StartupHooks hooks;
    return hooks;
}

namespace {
// A step that does not exist yet fails like a step that threw.
class MissingStep : public std::runtime_error
{
public:
    explicit MissingStep(const char *name) : std::runtime_error(std::string(name) + " is not available") {}
};

QCoro::Task<> runStep(const StartupHooks::Step &step, const char *name)
{
    if (!step)
        throw MissingStep(name);
    co_await step();
}

QString currentExceptionType()
{
    const std::type_info *type = abi::__cxa_current_exception_type();
    if (!type)
        return QStringLiteral("(unknown exception type)");
    int status = 0;
    char *demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : type->name());
    std::free(demangled);
    return QStringLiteral("thrown as ") + name;
}

// A warm-up that is not part of this build is skipped on its own with a
// warning; one that throws while being started ends the warm-up step.
void callStep(const StartupHooks::Call &call, const char *name)
{
    if (!call) {
        logWarning(QStringLiteral("v2 bootstrap skipped ") + QString::fromLatin1(name) + QStringLiteral(": not available"));
        return;
    }
    call();
}
} // namespace

QCoro::Task<> AppStartup::ensure()
{
    if (s_done)
        co_return;
    if (!s_inFlight) {
        auto body = s_body ? s_body() : run();
        s_inFlight = SharedTask<>::start(std::move(body));
        if (s_inFlight->isDone()) {
            s_done = true;
            auto finished = *s_inFlight;
            s_inFlight.reset();
            co_await finished.wait();
            co_return;
        }
        static QObject context;
        s_inFlight->onFinished(&context, [] {
            s_done = true;
            s_inFlight.reset();
        });
    }
    auto shared = *s_inFlight;
    co_await shared.wait();
}

bool AppStartup::isDone() { return s_done; }

bool AppStartup::isRunning() { return s_inFlight.has_value(); }

void AppStartup::setBodyForTest(std::function<QCoro::Task<>()> body) { s_body = std::move(body); }

void AppStartup::resetForTest()
{
    s_done = false;
    s_inFlight.reset();
    s_body = {};
}

QCoro::Task<> AppStartup::run()
{
    auto &hooks = StartupHooks::instance();
    std::exception_ptr escaped;
    try {
        // 1. Review prompt bookkeeping, not awaited.
        if (hooks.startReviewPrompt)
            hooks.startReviewPrompt();

        // 2. Registry, then the app-channel headers.
        try {
            co_await runStep(hooks.setupLocator, "setupLocator");
            co_await runStep(hooks.applyAppChannel, "ApiFailoverService.applyAppChannel");
        } catch (...) {
            logWarning(QStringLiteral("Setup failed: ") + describeException(std::current_exception()));
        }

        // 3.
        if (hooks.ensureGlobalControllers)
            hooks.ensureGlobalControllers();

        // 4. The legacy client.
        try {
            co_await runStep(hooks.initLegacyClient, "SecureApiService.init");
        } catch (...) {
            logWarning(QStringLiteral("SecureApiService init failed: ") + describeException(std::current_exception()));
        }

        // 5. The v2 client, the migration and the warm-ups.
        if (useV2Api()) {
            try {
                co_await runStep(hooks.initApiClient, "LunaveoApiClient.init");
                logSuccess(QStringLiteral("LunaveoApiClient → ") + (hooks.apiRootUrl ? hooks.apiRootUrl() : QString()));
            } catch (...) {
                logWarning(QStringLiteral("LunaveoApiClient init failed: ") + describeException(std::current_exception()));
            }
            try {
                co_await runStep(hooks.runMigration, "V2AuthStorageMigration.run");
                if (hooks.startSearchBootstrap)
                    hooks.startSearchBootstrap();
                callStep(hooks.trackAppOpened, "V2AnalyticsService.trackAppOpened");
                callStep(hooks.syncSubtitleFilter, "SubtitleSpamFilterRegistry.ensureSynced");
                callStep(hooks.syncPremiumAds, "PremiumAdsConfig.sync");
                callStep(hooks.prefetchHomeLayout, "prefetchHomeLayout");
            } catch (...) {
                // C++ exceptions carry no stack; the thrown type is the
                // closest trace there is.
                logWarning(QStringLiteral("v2 bootstrap failed: ") + describeException(std::current_exception())
                           + QStringLiteral("\n") + currentExceptionType());
            }
        }
    } catch (...) {
        escaped = std::current_exception();
    }

    // 6. Always.
    if (hooks.ensureGlobalControllers)
        hooks.ensureGlobalControllers();
    if (hooks.startNotificationBootstrap)
        hooks.startNotificationBootstrap();
    if (escaped)
        std::rethrow_exception(escaped);
}
