#pragma once

#include "toolkit/async.h"
#include "app/core/services/seams_startup.h"

#include <QCoro/QCoroTask>
#include <optional>

// The one-shot start-up body and its single-flight entry; one for the app, in
// the service registry.
class AppStartup
{
public:
    // Runs the body once; every caller during the run shares its future; once
    // the body has finished (even after a failure) a completed future.
    QCoro::Task<> ensure();

    // The body starts only once `prerequisite` has finished (the entry's
    // environment step, which runs while the first screen already shows).
    void startAfter(SharedTask<> prerequisite);

    bool isDone() const;
    bool isRunning() const;

    // The body: the registered StartupBodySteps, then, in v2 mode, the
    // warm-ups each part registers (SearchBootstrap, AppOpenedTracking,
    // SubtitleFilterSync, PremiumAdsSync, HomeLayoutPrefetch), and last the
    // NotificationBootstrap. A missing step fails like a step that threw; a
    // missing warm-up is skipped on its own with a warning.
    static QCoro::Task<> run();

private:
    static QCoro::Task<> runAfter(std::optional<SharedTask<>> prerequisite);

    std::optional<SharedTask<>> m_run;
    std::optional<SharedTask<>> m_prerequisite;
};
