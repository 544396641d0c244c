#include "app/core/services/app_startup.h"

#include "app/core/config/api_mode.h"
#include "platform/debug_log.h"
#include "toolkit/service_registry.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace {
// A step that does not exist yet fails like a step that threw.
class MissingStep : public std::runtime_error
{
public:
    explicit MissingStep(const char *name) : std::runtime_error(std::string(name) + " is not available") {}
};

StartupBodySteps &requireSteps(StartupBodySteps *steps, const char *name)
{
    if (!steps)
        throw MissingStep(name);
    return *steps;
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
template<typename WarmUp>
void startWarmUp(const char *name)
{
    StartupWarmUp *warmUp = locator().find<WarmUp>();
    if (!warmUp) {
        logWarning(QStringLiteral("v2 bootstrap skipped ") + QString::fromLatin1(name) + QStringLiteral(": not available"));
        return;
    }
    warmUp->start();
}
} // namespace

QCoro::Task<> AppStartup::ensure()
{
    if (isDone())
        co_return;
    if (!m_run)
        m_run = SharedTask<>::start(runAfter(m_prerequisite));
    // Only the shared run is used past this point: the caller may outlive
    // this object's registry.
    const SharedTask<> run = *m_run;
    co_await run.wait();
}

void AppStartup::startAfter(SharedTask<> prerequisite) { m_prerequisite = std::move(prerequisite); }

QCoro::Task<> AppStartup::runAfter(std::optional<SharedTask<>> prerequisite)
{
    if (prerequisite) {
        try {
            co_await prerequisite->wait();
        } catch (...) {
            // The environment step logs its own failures; the body runs on.
        }
    }
    co_await run();
}

bool AppStartup::isDone() const { return m_run && m_run->isDone(); }

bool AppStartup::isRunning() const { return m_run && !m_run->isDone(); }

QCoro::Task<> AppStartup::run()
{
    StartupBodySteps *steps = locator().find<StartupBodySteps>();
    std::exception_ptr escaped;
    try {
        // The review prompt's bookkeeping, not awaited.
        if (auto *review = locator().find<ReviewPromptStart>())
            review->start();

        // The registry, then the app-channel headers.
        try {
            co_await requireSteps(steps, "setupLocator").setupLocator();
            co_await requireSteps(steps, "ApiFailoverService.applyAppChannel").applyAppChannel();
        } catch (...) {
            logWarning(QStringLiteral("Setup failed: ") + describeException(std::current_exception()));
        }

        if (steps)
            steps->ensureGlobalControllers();

        // The legacy client.
        try {
            co_await requireSteps(steps, "SecureApiService.init").initLegacyClient();
        } catch (...) {
            logWarning(QStringLiteral("SecureApiService init failed: ") + describeException(std::current_exception()));
        }

        // The v2 client, the migration of old credentials and the warm-ups.
        if (useV2Api()) {
            try {
                co_await requireSteps(steps, "LunaveoApiClient.init").initApiClient();
                logSuccess(QStringLiteral("LunaveoApiClient → ") + steps->apiRootUrl());
            } catch (...) {
                logWarning(QStringLiteral("LunaveoApiClient init failed: ") + describeException(std::current_exception()));
            }
            try {
                co_await requireSteps(steps, "V2AuthStorageMigration.run").runMigration();
                // The search bootstrap runs only while a search page exists.
                if (auto *search = locator().find<SearchBootstrap>())
                    search->start();
                startWarmUp<AppOpenedTracking>("V2AnalyticsService.trackAppOpened");
                startWarmUp<SubtitleFilterSync>("SubtitleSpamFilterRegistry.ensureSynced");
                startWarmUp<PremiumAdsSync>("PremiumAdsConfig.sync");
                startWarmUp<HomeLayoutPrefetch>("prefetchHomeLayout");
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

    // Always: the global controllers once more, then the notifications.
    if (steps)
        steps->ensureGlobalControllers();
    if (auto *notifications = locator().find<NotificationBootstrap>())
        notifications->start();
    if (escaped)
        std::rethrow_exception(escaped);
}
