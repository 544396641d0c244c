#pragma once

#include "toolkit/async.h"
#include "app/core/api/lunaveo_api_client.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

// The steps of the start-up body that belong to other parts of the app. Each
// part installs its own hook when it exists; a missing hook is skipped with
// the same warning line a failing step gets. Hooks run on the event loop.
struct StartupHooks
{
    using Step = std::function<QCoro::Task<>()>;
    using Call = std::function<void()>;

    // Environment step of the entry sequence.
    Step loadSessionSecrets;     // V2Session.ensureLoaded
    Step loadTrustAnchors;       // PinnedHttpClient.loadTrustAnchors

    // Start-up body.
    Call startReviewPrompt;      // ReviewPromptService.init (not awaited)
    Step setupLocator;
    Step applyAppChannel;        // ApiFailoverService.applyAppChannel, content refresh off
    Call ensureGlobalControllers;
    Step initLegacyClient;       // SecureApiService.init
    Step initApiClient;          // LunaveoApiClient.init
    std::function<QString()> apiRootUrl; // v2ApiRootUrl, for the success line
    Step runMigration;           // V2AuthStorageMigration.run
    Call startSearchBootstrap;   // only when a search controller is registered
    Call trackAppOpened;
    Call syncSubtitleFilter;
    Call syncPremiumAds;
    Call prefetchHomeLayout;
    Call startNotificationBootstrap;

    static StartupHooks &instance();
};

// The one-shot start-up body and its single-flight entry.
class AppStartup
{
public:
    // Runs the body once; every caller during the run shares its future; once
    // the body has finished (even after a failure) a completed future.
    static QCoro::Task<> ensure();

    static bool isDone();
    static bool isRunning();

    // Tests replace the body and reset the state.
    static void setBodyForTest(std::function<QCoro::Task<>()> body);
    static void resetForTest();

    static QCoro::Task<> run();

private:
    static inline bool s_done = false;
    static inline std::optional<SharedTask<>> s_inFlight;
    static inline std::function<QCoro::Task<>()> s_body;
};
