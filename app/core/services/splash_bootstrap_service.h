#pragma once

#include "app/core/services/seams_server.h"
#include "app/core/services/seams_startup.h"
#include "app/core/models/home_catagory.h"

#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>

#include <optional>

// Whether one API base answers. The splash probes with its health check; a
// test registers its own probe in the service registry.
class ApiBaseProbe
{
public:
    virtual ~ApiBaseProbe() = default;
    virtual QCoro::Task<bool> probe(QString base) = 0;
};

// Finds an API base that answers before the first screen opens. In v2 mode
// the domain directory does the search; otherwise the known bases are probed
// in batches of three, then the bases named by the remote configuration
// objects. The winner is stored as the active base; applying it to the
// clients is the caller's job (applyActiveApiBase).
class SplashBootstrapService
{
public:
    // (index, total) before each probe or configuration fetch; the index
    // counts from 1 over the whole run, the total is an estimate.
    using Progress = ApiBaseBootstrap::Progress;

    // True when a reachable base was found and stored. Never throws for an
    // unreachable server. `isFirstLaunch` puts the built-in bases first. A
    // search its caller has given up on (`abandonment`) stores nothing.
    static QCoro::Task<bool> resolve(bool isFirstLaunch, Progress onProgress = {}, Abandonment abandonment = {});

    // The start-up home layout prefetch (v2 mode): fetches the home layout,
    // writes it to the layout cache and parks it for the first home paint.
    // Skipped while the app has no HomeLayoutSource.
    static QCoro::Task<> prefetchHomeLayout();
    // Keeps `layout` with the layout cache key of this moment (v2 mode only,
    // and only while the app has a HomeLayoutSource to name that key).
    static void parkPrefetchedHomeLayout(const HomeCatagory &layout);


private:
    friend class TestSplashBootstrap;
    friend class TestItSplashBootstrap;

    static QCoro::Task<bool> _probeUrl(QString url);
    static bool _probeStatusMeansReachable(std::optional<int> status);
    static QString _healthUrl(const QString &base);
    static QCoro::Task<bool> _probeBase(QString base);
    // The first base of the first batch in which any base answered, in list
    // order; nothing when none did.
    static QCoro::Task<std::optional<QString>> _probeInBatches(QStringList bases, Progress onProgress, int startIndex,
                                                               int total);
    static QStringList _configObjectUrls();
    static QString _withVersionId(const QString &url, const QString &id);
    static QCoro::Task<std::optional<QString>> _fetchConfigText(QString url);
    static QStringList _basesFromConfig(const QString &text);

    // The registered ApiBaseProbe (tests), else the health probe.
    static QCoro::Task<bool> _probeWithCurrentProbe(QString base);
};

// The home screen's one-time take of the parked layout: the layout when the
// key parked with it equals the current cache key. Empties the slot either way.
std::optional<HomeCatagory> takePrefetchedHomeLayout();
// Empties the slot (the layout cache's clear).
void clearPrefetchedHomeLayout();
