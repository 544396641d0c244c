#pragma once

// The seams of the start-up body and what it starts.
// What a seam is, and findSeam: seams.h.

#include "app/core/services/seams.h"

#include <QString>
#include <QCoro/QCoroTask>

struct HomeCatagory;
template<typename T>
class DataState;

// The start-up body's own steps: the registry set-up, the app-channel
// headers, the global controllers, the two API clients and the credential
// migration. Registered with the core services.
class StartupBodySteps
{
public:
    static constexpr const char *seamName = "StartupBodySteps";
    virtual ~StartupBodySteps() = default;
    virtual QCoro::Task<> setupLocator() = 0;
    virtual QCoro::Task<> applyAppChannel() = 0;
    virtual void ensureGlobalControllers() = 0;
    virtual QCoro::Task<> initLegacyClient() = 0;
    virtual QCoro::Task<> initApiClient() = 0;
    // The v2 client's API root, for the start-up's success line.
    virtual QString apiRootUrl() const = 0;
    virtual QCoro::Task<> runMigration() = 0;
};

// The app-wide controllers (the tab bar, the home page, the profile session
// ...), each made when it is missing and its services are registered; which
// ones is the composition root's list. Registered with the core services;
// absent, nothing is made.
class GlobalControllers
{
public:
    static constexpr const char *seamName = "GlobalControllers";
    virtual ~GlobalControllers() = default;
    virtual void ensure() = 0;
};

// Work the start-up body starts without awaiting it. Each warm-up is its own
// seam, registered by the part it warms up.
class StartupWarmUp
{
public:
    virtual ~StartupWarmUp() = default;
    virtual void start() = 0;
};

// The review prompt's launch counting.
class ReviewPromptStart : public StartupWarmUp
{
public:
    static constexpr const char *seamName = "ReviewPromptStart";
};

// The search page's bootstrap data (only while a search controller exists).
class SearchBootstrap : public StartupWarmUp
{
public:
    static constexpr const char *seamName = "SearchBootstrap";
};

// The "app_opened" analytics event.
class AppOpenedTracking : public StartupWarmUp
{
public:
    static constexpr const char *seamName = "AppOpenedTracking";
};

// The subtitle filter's patterns.
class SubtitleFilterSync : public StartupWarmUp
{
public:
    static constexpr const char *seamName = "SubtitleFilterSync";
};

// The premium and advertising configuration.
class PremiumAdsSync : public StartupWarmUp
{
public:
    static constexpr const char *seamName = "PremiumAdsSync";
};

// The home layout fetched ahead of the first home paint.
class HomeLayoutPrefetch : public StartupWarmUp
{
public:
    static constexpr const char *seamName = "HomeLayoutPrefetch";
};

// Local notifications, then the push token; once per run.
class NotificationBootstrap : public StartupWarmUp
{
public:
    static constexpr const char *seamName = "NotificationBootstrap";
};

// What the home layout prefetch needs from the layout service and its cache.
class HomeLayoutSource
{
public:
    static constexpr const char *seamName = "HomeLayoutSource";
    virtual ~HomeLayoutSource() = default;
    virtual QCoro::Task<HomeCatagory> fetchHome() = 0;
    virtual QCoro::Task<> writeCache(HomeCatagory layout) = 0;
    // The cache key of the layout the current profile and settings get; a
    // parked layout serves only under the key it was fetched for.
    virtual QString layoutCacheKey() = 0;
};

// The typed record store, opened while the registry is set up.
class RecordDatabase
{
public:
    static constexpr const char *seamName = "RecordDatabase";
    virtual ~RecordDatabase() = default;
    virtual QCoro::Task<> init() = 0;
};

// Opens the local record tables.
class LocalTables
{
public:
    static constexpr const char *seamName = "LocalTables";
    virtual ~LocalTables() = default;
    virtual QCoro::Task<> initBoxes() = 0;
};

// The download facade, put into the controller registry at set-up.
class DownloaderSetup
{
public:
    static constexpr const char *seamName = "DownloaderSetup";
    virtual ~DownloaderSetup() = default;
    virtual void put() = 0;
};

// The advertising set-up at start.
class AdsInit
{
public:
    static constexpr const char *seamName = "AdsInit";
    virtual ~AdsInit() = default;
    virtual void init() = 0;
};

// The legacy device authorisation before the first screen.
class LegacyDeviceAuthorization
{
public:
    static constexpr const char *seamName = "LegacyDeviceAuthorization";
    virtual ~LegacyDeviceAuthorization() = default;
    virtual QCoro::Task<> ensureUserAuthorized() = 0;
};

// The legacy IP-location lookup: the device's country code, or a failure.
class IpLocationLookup
{
public:
    static constexpr const char *seamName = "IpLocationLookup";
    virtual ~IpLocationLookup() = default;
    virtual QCoro::Task<DataState<QString>> countryCode() = 0;
};
