#pragma once

#include "app/features/feature_home/data/models/home_catagory.h"

#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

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
    using Progress = std::function<void(int index, int total)>;

    // True when a reachable base was found and stored. Never throws for an
    // unreachable server. `isFirstLaunch` puts the built-in bases first.
    static QCoro::Task<bool> resolve(bool isFirstLaunch, Progress onProgress = {});

    // The start-up home layout prefetch (v2 mode): fetches the home layout,
    // writes it to the layout cache and parks it for the first home paint.
    // Skipped while no layout source is installed.
    static QCoro::Task<> prefetchHomeLayout();
    // Keeps `layout` with the layout cache key of this moment (v2 mode only).
    static void parkPrefetchedHomeLayout(const HomeCatagory &layout);

    // What the prefetch needs from the layout service and its cache.
    struct LayoutSource
    {
        std::function<QCoro::Task<HomeCatagory>()> fetchHome;           // V2LayoutService.fetchHome
        std::function<QCoro::Task<>(HomeCatagory)> writeCache;           // HomeLayoutCache.write
    };
    static LayoutSource &layoutSource();

    // Replaces the probe of one base (tests); an empty function restores it.
    using BaseProbe = std::function<QCoro::Task<bool>(QString base)>;
    static void setBaseProbeForTest(BaseProbe probe);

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

    static QCoro::Task<bool> _probeWithCurrentProbe(QString base);

    static inline BaseProbe s_probe;
};

// The home screen's one-time take of the parked layout: the layout when the
// key parked with it equals the current cache key. Empties the slot either way.
std::optional<HomeCatagory> takePrefetchedHomeLayout();
// Empties the slot (the layout cache's clear).
void clearPrefetchedHomeLayout();
