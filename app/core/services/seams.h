#pragma once

// The seams between the parts of the app. Each is a small interface that the
// part owning it registers in the service registry (in its row of
// setupLocator, or with the core services before the start-up runs); callers
// find it there. A caller that finds no implementation takes its documented
// fail-open path and says so once in the log (findSeam). Tests register
// fakes in a fresh registry.
//
// tests/app/tst_wiring.cpp lists which of these the app registers and which
// still wait for their part: a part that lands moves its entry.

#include "platform/http_request.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"
#include "app/core/models/watch_party_model.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

struct HomeCatagory;
struct PlayListParams;
struct SessionModel;
class HttpException;
template<typename T>
class DataState;

// Logs, once per seam and run, that `name` is not part of this build.
void reportMissingSeam(const char *name);

// The registered implementation of `Seam`, or nullptr (logged once).
template<typename Seam>
Seam *findSeam()
{
    if (Seam *seam = locator().find<Seam>())
        return seam;
    reportMissingSeam(Seam::seamName);
    return nullptr;
}

// --- Start-up -------------------------------------------------------------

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

// The categories tab's rows, from its layout document and the collections
// fetched for it (by slug).
class CategoriesLayoutMapping
{
public:
    static constexpr const char *seamName = "CategoriesLayoutMapping";
    virtual ~CategoriesLayoutMapping() = default;
    virtual HomeCatagory mapCategoriesLayout(const QVariantMap &layout,
                                             const QMap<QString, QVariantMap> &collections) = 0;
};

// The genre the categories tab shows in place of its page, as the home
// shell's back sees it. Absent: no genre is open.
class CategoriesOpenGenre
{
public:
    static constexpr const char *seamName = "CategoriesOpenGenre";
    virtual ~CategoriesOpenGenre() = default;
    virtual bool genreOpen() const = 0;
    virtual void closeGenre() = 0;
};

// The typed record store, opened while the registry is set up.
class RecordDatabase
{
public:
    static constexpr const char *seamName = "RecordDatabase";
    virtual ~RecordDatabase() = default;
    virtual QCoro::Task<> init() = 0;
};

// The download facade, put into the controller registry at set-up.
class DownloaderSetup
{
public:
    static constexpr const char *seamName = "DownloaderSetup";
    virtual ~DownloaderSetup() = default;
    virtual void put() = 0;
};

// The downloader's entry for a title id (a QObject with the properties
// "status" and "filePath"), for the title page. Absent, no entry, or a
// finished download whose file has gone: nullptr.
class DownloadEntryLookup
{
public:
    static constexpr const char *seamName = "DownloadEntryLookup";
    virtual ~DownloadEntryLookup() = default;
    virtual QObject *downloadEntry(const QString &taskId) const = 0;
};

// The home page reloads its local lists (a download finished). Does nothing
// while no home page controller is registered.
class HomeLocalListsReload
{
public:
    static constexpr const char *seamName = "HomeLocalListsReload";
    virtual ~HomeLocalListsReload() = default;
    virtual void headerloader() = 0;
};

// --- Server addressing and the clients -------------------------------------

// Finding an API base before the first screen and moving the app to it.
// Registered with the core services.
class ApiBaseBootstrap
{
public:
    static constexpr const char *seamName = "ApiBaseBootstrap";
    // (index, total) before each probe or configuration fetch.
    using Progress = std::function<void(int index, int total)>;
    virtual ~ApiBaseBootstrap() = default;
    // True when a reachable base was found and stored. Once `abandonment`
    // is marked, the search stores nothing more.
    virtual QCoro::Task<bool> resolve(bool isFirstLaunch, Progress progress, Abandonment abandonment) = 0;
    virtual QCoro::Task<> applyActiveApiBase() = 0;
    virtual QCoro::Task<> applyAppChannel(bool refreshBoundContent) = 0;
};

// A client or socket that follows the active API base when it changes.
class ApiBaseFollower
{
public:
    virtual ~ApiBaseFollower() = default;
    virtual QCoro::Task<> followActiveBase() = 0;
};
class V2ClientRebase : public ApiBaseFollower
{
public:
    static constexpr const char *seamName = "V2ClientRebase";
};
class LegacyClientRebase : public ApiBaseFollower
{
public:
    static constexpr const char *seamName = "LegacyClientRebase";
};
class PartySocketRebase : public ApiBaseFollower
{
public:
    static constexpr const char *seamName = "PartySocketRebase";
};
class SupportSocketRebase : public ApiBaseFollower
{
public:
    static constexpr const char *seamName = "SupportSocketRebase";
};

// Reloads what was loaded under the previous catalogue channel (the search
// bootstrap and the home content).
class BoundContentReload
{
public:
    static constexpr const char *seamName = "BoundContentReload";
    virtual ~BoundContentReload() = default;
    virtual QCoro::Task<> reload() = 0;
};

// The v2 client's failover for a request that failed while the client's
// base was `clientBaseUrl`: the request to resend, or nothing.
class RequestFailover
{
public:
    static constexpr const char *seamName = "RequestFailover";
    virtual ~RequestFailover() = default;
    virtual QCoro::Task<std::optional<RequestOptions>> tryFailover(RequestOptions request, HttpException error,
                                                                   QString clientBaseUrl) = 0;
};

// --- Session and account --------------------------------------------------

// Whether a v2 session exists.
class SessionPresence
{
public:
    static constexpr const char *seamName = "SessionPresence";
    virtual ~SessionPresence() = default;
    virtual bool hasSession() const = 0;
};

// The v2 session at start: true live, false expired, nothing when none is
// stored. Registered with the core services.
class SessionRestore
{
public:
    static constexpr const char *seamName = "SessionRestore";
    virtual ~SessionRestore() = default;
    virtual QCoro::Task<std::optional<bool>> restoreSession() = 0;
    virtual bool hasSession() const = 0;
    virtual QCoro::Task<> clearProfilePin() = 0;
};

// The subscription answer ("/subscription"), as decoded JSON.
class SubscriptionSource
{
public:
    static constexpr const char *seamName = "SubscriptionSource";
    virtual ~SubscriptionSource() = default;
    virtual QCoro::Task<QVariant> fetchSubscription() = 0;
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

// Opens the local record tables.
class LocalTables
{
public:
    static constexpr const char *seamName = "LocalTables";
    virtual ~LocalTables() = default;
    virtual QCoro::Task<> initBoxes() = 0;
};

// The assistant's token quota recomputed from the stored counters, without
// asking the server: after a paid AI-token purchase has stored the new
// counters. Filled by the AI assistant, where it does nothing while no
// assistant conversation is open; absent, there is no quota to recompute.
class AiQuotaRefresh
{
public:
    static constexpr const char *seamName = "AiQuotaRefresh";
    virtual ~AiQuotaRefresh() = default;
    virtual QCoro::Task<> refreshAiQuota() = 0;
};

// --- First screen ---------------------------------------------------------

// The answer of the mandatory update check at start.
struct StartupUpdateGate
{
    bool blockHome = false;
    // The update record the blocking dialog shows; invalid when none.
    QVariant update;
};

// The mandatory update check and its blocking dialog.
class UpdateGate
{
public:
    static constexpr const char *seamName = "UpdateGate";
    virtual ~UpdateGate() = default;
    virtual QCoro::Task<StartupUpdateGate> startupGate() = 0;
    // True when the dialog keeps the user from going on.
    virtual QCoro::Task<bool> showForceUpdateDialog(QVariant update) = 0;
};

// The store builds' catalogue question and the road to home through it.
class StoreAccessGate
{
public:
    static constexpr const char *seamName = "StoreAccessGate";
    virtual ~StoreAccessGate() = default;
    virtual QCoro::Task<> ensureStoreAccessResolved() = 0;
    virtual void goHome(bool replaceAll) = 0;
};

// An unfinished first-login profile set-up, resumed at start or on return.
class ProfileSetupResume
{
public:
    static constexpr const char *seamName = "ProfileSetupResume";
    virtual ~ProfileSetupResume() = default;
    virtual QCoro::Task<bool> needsSetup() = 0;
    virtual QCoro::Task<> resume() = 0;
};

// The mature-content preferences pulled from the server, and their first
// question.
class MatureContentPull
{
public:
    static constexpr const char *seamName = "MatureContentPull";
    virtual ~MatureContentPull() = default;
    virtual QCoro::Task<> pullFromServer() = 0;
    virtual bool needsOnboarding() = 0;
    // Replaces the stack with the question.
    virtual void openOnboarding() = 0;
};

// The profiles of the account, for the check of the stored profile; each
// entry a map with "id", "isLocked" and the rest of the profile.
class ProfileCheck
{
public:
    static constexpr const char *seamName = "ProfileCheck";
    virtual ~ProfileCheck() = default;
    virtual QCoro::Task<QVariantList> fetchProfiles() = 0;
};

// The PIN page of a locked profile; replaces the stack.
class ProfilePinPage
{
public:
    static constexpr const char *seamName = "ProfilePinPage";
    virtual ~ProfilePinPage() = default;
    virtual void open(QVariantMap profile) = 0;
};

// The push channels of a signed-in user, or a guest's public push.
class PushChannelRefresh
{
public:
    static constexpr const char *seamName = "PushChannelRefresh";
    virtual ~PushChannelRefresh() = default;
    virtual void refreshForUser() = 0;
    virtual void refreshForGuest() = 0;
};

// The first-login profile set-up learns of a finished sign-in: who signed in
// and how, so the set-up can finish the account later.
class PendingSignInMark
{
public:
    static constexpr const char *seamName = "PendingSignInMark";
    virtual ~PendingSignInMark() = default;
    virtual QCoro::Task<> markPendingSignIn(QString identity, QString method, std::optional<QString> displayName,
                                            bool useGoogle) = 0;
};

// A phone sign-in with the demo phone number switches the account to the
// demo catalogue.
class DemoPhoneMark
{
public:
    static constexpr const char *seamName = "DemoPhoneMark";
    virtual ~DemoPhoneMark() = default;
    virtual QCoro::Task<> markRobotUserForDemoPhone(QString phone) = 0;
};

// The legacy profile read by the first-login profile completion: the
// account's legacy profiles (each the map of one record: "full_name",
// "last_name", "pic", the mature-content fields, ...) or the failure's
// message, and the mature-content fields of one applied locally without
// marking them for upload. Absent: the completion prefills nothing.
class LegacySignInProfile
{
public:
    static constexpr const char *seamName = "LegacySignInProfile";
    virtual ~LegacySignInProfile() = default;
    virtual QCoro::Task<DataState<QVariantList>> getProfile(QString userAuth) = 0;
    virtual QCoro::Task<> applyFromProfile(QVariantMap profile) = 0;
};

// A store build's catalogue question answered as the full catalogue (after a
// phone sign-in).
class StoreAccessFullResolution
{
public:
    static constexpr const char *seamName = "StoreAccessFullResolution";
    virtual ~StoreAccessFullResolution() = default;
    virtual QCoro::Task<> resolveStoreAccessAsFull() = 0;
};

// The notification token sent to the server.
class NotificationTokenSync
{
public:
    static constexpr const char *seamName = "NotificationTokenSync";
    virtual ~NotificationTokenSync() = default;
    // True when the server took the token.
    virtual QCoro::Task<bool> updateToken() = 0;
};

// The desktop notifier made ready (once a run), asking its permission when
// `requestPermission`; false when it cannot be. Absent, no notification is
// shown.
class NotifierReadiness
{
public:
    static constexpr const char *seamName = "NotifierReadiness";
    virtual ~NotifierReadiness() = default;
    virtual QCoro::Task<bool> ensureNotifierReady(bool requestPermission = true) = 0;
};

// Routes the action of a tapped notification (a link, or the action's
// type). Absent, the action is logged and dropped.
class NotificationActionRouting
{
public:
    static constexpr const char *seamName = "NotificationActionRouting";
    virtual ~NotificationActionRouting() = default;
    virtual QCoro::Task<> handleAction(QVariantMap action) = 0;
};

// The open news list loads again (a "news" notification was tapped). Absent
// while no news page is open.
class NewsListReload
{
public:
    static constexpr const char *seamName = "NewsListReload";
    virtual ~NewsListReload() = default;
    virtual void reload() = 0;
};

// The MQTT listener started or stopped as the user's push switch says.
// Filled by the push notifications; absent, there is no listener to switch.
class MqttChannelSwitch
{
public:
    static constexpr const char *seamName = "MqttChannelSwitch";
    virtual ~MqttChannelSwitch() = default;
    virtual QCoro::Task<> start() = 0;
    virtual QCoro::Task<> stop() = 0;
};

// The watch party as links reach it: the party controller found or made,
// then a join by invite code or by event id; true when a party came back.
// Filled by the watch party; absent, no join is tried and the link opens the
// join page or the events page.
class WatchPartyLinkJoin
{
public:
    static constexpr const char *seamName = "WatchPartyLinkJoin";
    virtual ~WatchPartyLinkJoin() = default;
    virtual QCoro::Task<bool> joinParty(QString code) = 0;
    virtual QCoro::Task<bool> joinPartyById(QString id) = 0;
};

// The advertising set-up at start.
class AdsInit
{
public:
    static constexpr const char *seamName = "AdsInit";
    virtual ~AdsInit() = default;
    virtual void init() = 0;
};

// --- Messages and links ---------------------------------------------------

// Shows the app's modal dialogs over the current screen and knows which are
// open. Filled by the overlay host. While none is registered no dialog can
// be shown: callers take their answer for "no context".
//
// A dialog is a QML type of the app that fills the window, takes the given
// properties (and, when it has one, the screen behind as `backdrop`) and
// closes itself by emitting answered(answer).
class DialogPresenter
{
public:
    static constexpr const char *seamName = "DialogPresenter";
    virtual ~DialogPresenter() = default;
    // Shows `dialog` (a QML type of the app) with `properties` and completes
    // with the answer it was closed with; an invalid QVariant when it was
    // dismissed (a tap on the barrier, or closeTopDialog()).
    virtual QCoro::Task<QVariant> showDialog(QString dialog, QVariantMap properties) = 0;
    // A dialog or a bottom sheet is open.
    virtual bool isDialogOrSheetOpen() const = 0;
    // Dismisses the dialog on top, if any.
    virtual void closeTopDialog() = 0;
};

// Messages shown to the user at the bottom of the window. Filled by the
// snack messages.
class UserMessages
{
public:
    static constexpr const char *seamName = "UserMessages";
    virtual ~UserMessages() = default;
    // The message under its title, in the kind the title names; shown even
    // while no screen is.
    virtual void showMessage(const QString &title, const QString &message) = 0;
    // The same, only while a screen is shown; an empty message shows the
    // title alone.
    virtual void showTitled(const QString &title, const QString &message) = 0;
};

// Hands a link to the desktop: the system opener program, then the desktop's
// URL launcher. Registered with the core services.
class UrlLauncher
{
public:
    static constexpr const char *seamName = "UrlLauncher";
    virtual ~UrlLauncher() = default;
    // The program that receives a link as its only argument.
    virtual QString openerProgram() const = 0;
    // Opens a link in an external application; answers whether it did.
    virtual bool launch(const QUrl &url) = 0;
};

// The open title page as the card quick actions see it: its title's tag and
// its liked and bookmarked flags. Filled by the title page while its
// controller lives; absent, there is no open title page to keep in step.
class DetailPageSync
{
public:
    static constexpr const char *seamName = "DetailPageSync";
    virtual ~DetailPageSync() = default;
    // The tag of the title shown; empty when none is loaded.
    virtual QString currentTag() const = 0;
    // Sets `isLiked` and rebuilds the page's "like" parts.
    virtual void setLiked(bool liked) = 0;
    // Sets `isBookmarked` and rebuilds the page's "bookmark" parts.
    virtual void setBookmarked(bool bookmarked) = 0;
};

// The watch-party sheet as the home screen opens it (the home banner, a promo
// banner, the home's party button). Filled by the watch party; absent,
// nothing opens.
class WatchPartyHomeEntry
{
public:
    static constexpr const char *seamName = "WatchPartyHomeEntry";
    virtual ~WatchPartyHomeEntry() = default;
    // Opens the party sheet; with the profile's active party, the sheet
    // offers to continue it.
    virtual void openWatchPartyFromHome(std::optional<WatchPartyModel> activeParty) = 0;
};

// The classic home's row views, as the legacy home column places them (by
// the row's view name), and its genre strip. Filled by the classic rows;
// absent, the column shows no rows and no strip.
class HomeClassicRowViews
{
public:
    static constexpr const char *seamName = "HomeClassicRowViews";
    virtual ~HomeClassicRowViews() = default;
    // The QML component that renders a row of this view name; empty when the
    // name has no view. The component takes `row` (the row's model roles),
    // `rowIndex` and `homeController`, and sizes itself by `implicitHeight`.
    virtual QUrl rowView(const QString &viewName) = 0;
    // The genre strip `HomeZhannerView`'s component (takes `homeController`).
    virtual QUrl genreStripView() = 0;
};

struct Zhanner;

// The legacy genre list that the classic home's genre strip shows. Filled by
// the genres; absent, the strip has no tiles.
class LegacyHomeGenres
{
public:
    static constexpr const char *seamName = "LegacyHomeGenres";
    virtual ~LegacyHomeGenres() = default;
    // The genres, or nothing when they could not be loaded (logged).
    virtual QCoro::Task<std::optional<QList<Zhanner>>> loadLegacyGenres() = 0;
};

// The news page, as the bell of the app bar opens it. Filled by the
// notifications; absent, the bell opens nothing.
class NewsPageOpener
{
public:
    static constexpr const char *seamName = "NewsPageOpener";
    virtual ~NewsPageOpener() = default;
    virtual void openNewsPage() = 0;
};

// The home screen's unread-news flag (stored "updateBadge"), which the app
// bar shows as a red dot and clears. Filled by the home screen; absent, the
// bar reads and clears the stored flag itself.
class HomeNewsBadge
{
public:
    static constexpr const char *seamName = "HomeNewsBadge";
    virtual ~HomeNewsBadge() = default;
    virtual bool hasUnreadNews() const = 0;
    // Clears the flag, stores it and rebuilds the home's "notificationBadge"
    // views.
    virtual void clearUnreadNews() = 0;
    // Counts the unread news rows again (a news item was read); nothing while
    // no home is open.
    virtual QCoro::Task<> recountUnreadNews() = 0;
};

struct V2Profile;

// The profile in use, as the home's profile button shows it. Filled by the
// profile session; absent, the button shows the sign-in state alone.
class ActiveProfileSource
{
public:
    static constexpr const char *seamName = "ActiveProfileSource";
    virtual ~ActiveProfileSource() = default;
    // None while no profile is in use.
    virtual std::optional<V2Profile> activeProfile() const = 0;
};

// The home's bottom bar, as the app bar's assistant button and the account
// page switch its tab. Filled by the home; absent, the tab stays as it is.
class HomeTabSelection
{
public:
    static constexpr const char *seamName = "HomeTabSelection";
    virtual ~HomeTabSelection() = default;
    virtual void selectTab(int tab) = 0;
    // The tab shown; -1 while the shell has no tab controller.
    virtual int selectedTab() const = 0;
};

// How every screen opens a genre: the v2 genre page or, on the legacy
// server, the legacy genre page. Filled by the genres; absent, the caller
// pushes its route itself.
class GenreNavigation
{
public:
    static constexpr const char *seamName = "GenreNavigation";
    virtual ~GenreNavigation() = default;
    virtual void open(const QString &slug, const std::optional<QString> &title,
                      const std::optional<QString> &image) = 0;
};

// --- Player ---------------------------------------------------------------

class PlayerEngine;
struct Video;

// The watch party as the player sees it. While none is registered there is
// no party: no stored party arguments, never party playback, nothing to
// attach, never a guest.
class WatchPartyPlayback
{
public:
    static constexpr const char *seamName = "WatchPartyPlayback";
    virtual ~WatchPartyPlayback() = default;
    // The argument map the party controller keeps while a party session is
    // active; absent otherwise (the player then reads its route's own).
    virtual std::optional<QVariantMap> partyArguments() = 0;
    // The playback belongs to a party: the stored inline flag, a truthy
    // "watch_party" or a "watch_party_id" of the current party in `routeArguments`.
    virtual bool isInWatchPartyPlayback(const QVariantMap &routeArguments) = 0;
    // The party lobby's inline player is playing.
    virtual bool isWatchPartyInlinePlayback() = 0;
    // A party controller exists and its party is neither in the lobby nor ended.
    virtual bool isPartyInProgress() = 0;
    // A party controller exists and its party session is active.
    virtual bool hasActivePartySession() = 0;
    // Makes the party controller exist and records whose playback opens.
    virtual void setPlaybackPartyId(QString partyId) = 0;
    virtual void attachWatchPartySync(PlayerEngine *engine) = 0;
    // A player page other than the lobby's inline one leaves party playback.
    virtual void detachWatchPartySync() = 0;
    // An earlier page's engine is being shut down for a newer page: the
    // party stops listening to it (its pause and stop are not the party's).
    virtual void playerReleased(PlayerEngine *) {}
    virtual void markPlaybackReady() = 0;
    virtual QCoro::Task<> onWatchPartyPlayerOpened(QObject *playerController) = 0;
    // A party sync controller is registered and this viewer is not the host.
    virtual bool isGuestSession() = 0;
    // The live party lets guests control playback.
    virtual bool guestControlsEnabled() = 0;
};

// The party sync controller's stream-swap flag: while a player reopens its
// stream (a renewed URL at the same position) the party's drift correction
// must not read the reopen as a seek; afterwards it takes the position anew.
// Absent: no party, nothing to tell.
class WatchPartyStreamSwap
{
public:
    static constexpr const char *seamName = "WatchPartyStreamSwap";
    virtual ~WatchPartyStreamSwap() = default;
    virtual void setStreamSwapping(bool swapping) = 0;
    virtual void rebaselinePosition() = 0;
};

// The open player page as the watch party drives it: the registered player,
// its seek, its hold-speed banner, its views and its volume setting. Filled
// by the player; absent (a party member without a player page), seeks go
// straight to the engine and there is no banner, view or setting to touch.
class PartyPlayerControls
{
public:
    static constexpr const char *seamName = "PartyPlayerControls";
    virtual ~PartyPlayerControls() = default;
    // The registered player page's engine; nullptr without one.
    virtual PlayerEngine *registeredPlayer() = 0;
    // Waits up to 4 s for a duration, holds the position inside the media;
    // false when it could not seek.
    virtual QCoro::Task<bool> safeSeek(QPointer<PlayerEngine> engine, qint64 positionMs) = 0;
    // The snack telling a guest that only the host moves playback.
    virtual void showHostOnlySeekNotice() = 0;
    // The party's rate on the hold-speed banner: shown or updated away from
    // 1x, hidden near it. Nothing without the player's overlay.
    virtual void showPartyRate(double rate) = 0;
    // The registered player page rebuilds all its views.
    virtual void refreshPlayerControllerViews() = 0;
    // The player settings' volume, 0..1; nothing without player settings.
    virtual void setSettingsVolume(double volume) = 0;
    // The player's message for a failed playback start.
    virtual QString playbackFailureMessage(std::exception_ptr error) = 0;
    // The registered player controllers are disposed after the next frame.
    virtual void disposePlayerControllersAfterFrame() = 0;
};

// A title record loaded by its tag for the player route (the title page's
// use case). Absent: the route cannot load a title it was not handed.
class TitleLoadByTag
{
public:
    static constexpr const char *seamName = "TitleLoadByTag";
    virtual ~TitleLoadByTag() = default;
    virtual QCoro::Task<DataState<Video>> getVideoDetail(QString tag, QString userTag) = 0;
};

// The seasons and episodes of a series from the play-list script (the
// play-list use case). Absent: the title page has no seasons but those of
// the v2 catalogue.
class PlayListSeasons
{
public:
    static constexpr const char *seamName = "PlayListSeasons";
    virtual ~PlayListSeasons() = default;
    virtual QCoro::Task<DataState<SessionModel>> getSeasons(PlayListParams params) = 0;
};

// The home page re-reads its saved and favourite rows from the local tables
// after the title page changed them. Absent: no home page to follow.
class SavedRowsRefresh
{
public:
    static constexpr const char *seamName = "SavedRowsRefresh";
    virtual ~SavedRowsRefresh() = default;
    virtual void hasDataInLocalStorage() = 0;
};

// The custom pre-roll ad view the player page shows over the picture while a
// pre-roll ad is set: a QML type of the app taking `adConfig` (a map of the
// ad's JSON), `sessionId` and calling `finished()` once. Absent: an ad that
// would be shown ends at once.
class PlayerAdView
{
public:
    static constexpr const char *seamName = "PlayerAdView";
    virtual ~PlayerAdView() = default;
    virtual QString viewType() const = 0;
};

// The watch party's layer over the player page's video area while the
// playback belongs to a party: a QML type of the app taking the page's
// controller as `player`. Absent: the page has no party layer.
class PlayerPartyOverlayView
{
public:
    static constexpr const char *seamName = "PlayerPartyOverlayView";
    virtual ~PlayerPartyOverlayView() = default;
    virtual QString viewType() const = 0;
};

// The player page in its embedded form, as the party lobby shows it in its
// inline panel: a QML type of the app taking `isInline` and `page` (the
// lobby's page, which it stands in). Absent: the panel shows no player.
class PlayerInlineView
{
public:
    static constexpr const char *seamName = "PlayerInlineView";
    virtual ~PlayerInlineView() = default;
    virtual QString viewType() const = 0;
};

// The player's settings side panel: a QML type of the app taking the player
// page's controller as `player`. Absent: the panel cannot open.
class PlayerSettingsPanel
{
public:
    static constexpr const char *seamName = "PlayerSettingsPanel";
    virtual ~PlayerSettingsPanel() = default;
    virtual QString viewType() const = 0;
};

// --- Title page -----------------------------------------------------------

struct EpisoidsData;
struct Eposiod;

// Playback as the title page starts it: a film, a series from its first
// episode, or one episode of a series with the whole series as its list.
// Filled by the player; absent, nothing plays (logged once).
class TitlePlayback
{
public:
    static constexpr const char *seamName = "TitlePlayback";
    virtual ~TitlePlayback() = default;
    virtual QCoro::Task<> launch(Video video, std::optional<int> episoidIndex,
                                 std::optional<QList<EpisoidsData>> episoidList,
                                 std::optional<QList<Eposiod>> sessions) = 0;
};

// The legacy favourite and bookmark marks of one title (the title page's use
// case), as the card quick actions set them. Absent: the quick action reports
// that something went wrong.
class TitleMarkToggles
{
public:
    static constexpr const char *seamName = "TitleMarkToggles";
    virtual ~TitleMarkToggles() = default;
    virtual QCoro::Task<DataState<QString>> favoriteVideo(QString tag, QString userTag, QString type) = 0;
    virtual QCoro::Task<DataState<QString>> bookmarkVideo(QString tag, QString userTag, QString type) = 0;
};

// The watch-party entry dialog for one title. Filled by the watch party;
// absent, the party button opens nothing (logged once).
class WatchPartyEntrySheet
{
public:
    static constexpr const char *seamName = "WatchPartyEntrySheet";
    virtual ~WatchPartyEntrySheet() = default;
    virtual void showWatchPartyEntrySheet(QString contentId, QString contentType, QString title,
                                          bool initialPublic) = 0;
};

// --- Home -----------------------------------------------------------------

// The home page loaded afresh after a profile switch or a change of the
// mature-content setting. Filled by the home; it does nothing while no home
// page controller is registered.
class HomeContentReload
{
public:
    static constexpr const char *seamName = "HomeContentReload";
    virtual ~HomeContentReload() = default;
    virtual QCoro::Task<> reloadForProfile() = 0;
    virtual QCoro::Task<> reloadAfterMatureChange() = 0;
};

// The support chat page, opened by a pending support push. Filled by the
// support chat; absent, nothing opens.
class SupportPageOpener
{
public:
    static constexpr const char *seamName = "SupportPageOpener";
    virtual ~SupportPageOpener() = default;
    virtual void openSupportPage() = 0;
};

// The request headers an image of the service's own API needs (the support
// chat's attachments carry the bearer); set when the image is fetched, so
// the address stays the image's only name. Filled by the support chat;
// absent, images go without headers.
class ImageRequestHeaders
{
public:
    static constexpr const char *seamName = "ImageRequestHeaders";
    virtual ~ImageRequestHeaders() = default;
    // Empty for an address that needs none.
    virtual QCoro::Task<QList<QPair<QByteArray, QByteArray>>> headersFor(QString url) = 0;
};

// The open support chat loaded again from the server, as a tapped support
// push asks. Filled by the support chat; it does nothing while no chat page
// is open.
class SupportChatRefresh
{
public:
    static constexpr const char *seamName = "SupportChatRefresh";
    virtual ~SupportChatRefresh() = default;
    virtual void refreshAgain() = 0;
};

// The search page's bootstrap data loaded again after the request headers
// changed. Filled by the search page while its controller lives.
class SearchBootstrapReload
{
public:
    static constexpr const char *seamName = "SearchBootstrapReload";
    virtual ~SearchBootstrapReload() = default;
    virtual QCoro::Task<> loadBootstrap(bool force) = 0;
};

// The home's watch-party banner, reloaded after a party changed. Filled by
// the home views; absent, there is no banner to reload.
class WatchPartyBannerReload
{
public:
    static constexpr const char *seamName = "WatchPartyBannerReload";
    virtual ~WatchPartyBannerReload() = default;
    virtual void refreshActive() = 0;
};

// The account page's controller, refreshed when the profile tab opens.
// Filled by the account page; absent, nothing to refresh.
class AccountPageRefresh
{
public:
    static constexpr const char *seamName = "AccountPageRefresh";
    virtual ~AccountPageRefresh() = default;
    virtual void refresh() = 0;
};

// The home page's data loaded afresh (cleared first) after a watch party
// ended. Filled by the home row; absent, there is no home to reload.
class HomeDataRefresh
{
public:
    static constexpr const char *seamName = "HomeDataRefresh";
    virtual ~HomeDataRefresh() = default;
    virtual QCoro::Task<> reloadHomeData() = 0;
};

// The account page told that the profile's data changed (its "profile"
// notice). Filled by the account page; absent, nothing listens.
class AccountProfileNotice
{
public:
    static constexpr const char *seamName = "AccountProfileNotice";
    virtual ~AccountProfileNotice() = default;
    virtual void notifyProfileChanged() = 0;
};

// --- Watch party ------------------------------------------------------------

// The push-to-talk voice of the current private party. Filled by the voice
// part; absent, there is no voice.
class WatchPartyVoice
{
public:
    static constexpr const char *seamName = "WatchPartyVoice";
    virtual ~WatchPartyVoice() = default;
    // Starts or reuses the voice controller of the current private party
    // (nothing while no party session is active). Never fails.
    virtual QCoro::Task<> ensureVoice() = 0;
    // Tears the registered voice controller down and removes it, within 2 s.
    // Never fails.
    virtual QCoro::Task<> teardownRegistered() = 0;
};

// The floating reactions of the other members, fed by the party controller.
// Filled by the party pages; absent, no remote reaction floats.
class WatchPartyReactionRemoteBridge
{
public:
    static constexpr const char *seamName = "WatchPartyReactionRemoteBridge";
    virtual ~WatchPartyReactionRemoteBridge() = default;
    virtual void attach(QObject *partyController) = 0;
    virtual void detach() = 0;
};

// --- Plans and payments ---------------------------------------------------

struct UserLoginModel;
struct UserLoginParams;

// The legacy account read again (the sign-in use case's login), for the
// plans' subscription check outside the v2 interface. Filled by the plans
// row from the sign-in use case; absent, the legacy check reports no answer.
class LegacyAccountLogin
{
public:
    static constexpr const char *seamName = "LegacyAccountLogin";
    virtual ~LegacyAccountLogin() = default;
    virtual QCoro::Task<DataState<UserLoginModel>> login(UserLoginParams params) = 0;
};

// The link dispatcher's payment step: true when the link was a payment
// return and is taken. Filled by the plans; absent, such links go on to the
// next step.
class PaymentReturnLinks
{
public:
    static constexpr const char *seamName = "PaymentReturnLinks";
    virtual ~PaymentReturnLinks() = default;
    virtual bool handleUri(const QUrl &uri) = 0;
};

// The link dispatcher's Google step: the sign-in flow waiting for its
// browser redirect. Filled by the sign-in; absent, no redirect is awaited
// and such links go on to the next step.
class GoogleSignInRedirect
{
public:
    static constexpr const char *seamName = "GoogleSignInRedirect";
    virtual ~GoogleSignInRedirect() = default;
    // A redirect wait is pending and not finished.
    virtual bool isAwaitingCallback() const = 0;
    // Finishes the pending wait with `uri`, once; nothing without one.
    virtual void completeCallback(const QUrl &uri) = 0;
};

// The AI-token page's balance, read again after a paid purchase. Filled by
// the AI-token page while it is open; absent, there is no balance shown.
class CreditBalanceRefresh
{
public:
    static constexpr const char *seamName = "CreditBalanceRefresh";
    virtual ~CreditBalanceRefresh() = default;
    virtual void refreshBalance() = 0;
};

// The push side of a sign-out: the device's push token detached from the
// account, the push channels' periodic refresh stopped and the MQTT channel
// closed, in that order. Filled by the notifications; absent, there is
// nothing of them to stop.
class PushSignOut
{
public:
    static constexpr const char *seamName = "PushSignOut";
    virtual ~PushSignOut() = default;
    virtual QCoro::Task<> unregisterPushToken() = 0;
    virtual void stopPeriodicRefresh() = 0;
    virtual QCoro::Task<> stopMqtt() = 0;
};
