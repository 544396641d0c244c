#pragma once

#include "toolkit/async.h"
#include "app/core/services/seams.h"

#include <QCoro/QCoroTask>
#include <optional>

// The one-shot start-up body and its single-flight entry.
class AppStartup
{
public:
    // Runs the body once; every caller during the run shares its future; once
    // the body has finished (even after a failure) a completed future.
    static QCoro::Task<> ensure();

    // The body starts only once `prerequisite` has finished (the entry's
    // environment step, which runs while the first screen already shows).
    static void startAfter(SharedTask<> prerequisite);

    static bool isDone();
    static bool isRunning();

    // Tests: forget the run.
    static void resetForTest();

    // The body: the registered StartupBodySteps, then, in v2 mode, the
    // warm-ups each part registers (SearchBootstrap, AppOpenedTracking,
    // SubtitleFilterSync, PremiumAdsSync, HomeLayoutPrefetch), and last the
    // NotificationBootstrap. A missing step fails like a step that threw; a
    // missing warm-up is skipped on its own with a warning.
    static QCoro::Task<> run();

private:
    static QCoro::Task<> runAfterPrerequisite();

    static inline bool s_done = false;
    static inline std::optional<SharedTask<>> s_inFlight;
    static inline std::optional<SharedTask<>> s_prerequisite;
};
