/*
 * Runs the account page: it waits for the app's start-up, fills the models of entries and cards,
 * and turns a chosen key into navigation. State becomes visible through rebuild, which refills the
 * models and then signals, and the asynchronous steps that change what the page shows end there.
 * The user's and the subscription's texts are not cached but read from storage at each call. The
 * page can close while a coroutine waits, so those that touch it after an await hold a QPointer
 * and test it first.
 */
#include "app/features/feature_profile/account/profile_screen_controller.h"

#include "app/core/api/v2_auth_service.h"
#include "app/core/api/v2_profiles_service.h"
#include "app/core/api/v2_session.h"
#include "app/core/config/api_mode.h"
#include "app/core/models/profile_model.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/app_startup.h"
#include "app/core/services/global_controllers.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams_home.h"
#include "app/core/services/seams_session.h"
#include "app/core/services/seams_support.h"
#include "app/core/services/seams_watch_party.h"
#include "app/core/services/sign_out_sequence.h"
#include "app/core/services/stored_keys.h"
#include "app/core/services/user_info_service.h"
#include "app/core/utils/flexible_date.h"
#include "app/core/widgets/app_dialogs.h"
#include "app/features/feature_profile/account/feature_profile_controller.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/package_info.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"
#include "toolkit/service_registry.h"

#include <QGuiApplication>

namespace {
const QStringList kAccountEntryKeys = {QStringLiteral("key"), QStringLiteral("title"), QStringLiteral("icon"),
                                       QStringLiteral("dividerAfter")};
// A section's row carries no cards; the view gets them by the section's key from sectionCards.
const QStringList kAccountSectionKeys = {QStringLiteral("key"), QStringLiteral("title"), QStringLiteral("icon")};
} // namespace

QCoro::Task<> normalizePremiumExpiry()
{
    const QVariant stored = localStoreRead(StoredKeys::premiumUntil);
    // No stored expiry stays that way: nothing is written.
    if (!stored.isValid() || stored.isNull())
        co_return;
    const std::optional<QString> iso = flexibleDateToIso(stored);
    // Only a string that is already in ISO form is left alone. A value of another type is
    // rewritten even if its text would read the same, and an unreadable one gives no ISO text and
    // also goes on to the write below.
    if (iso && stored.typeId() == QMetaType::QString && stored.toString() == *iso)
        co_return;
    // The one rule that writes the expiry: ISO text, or the key removed.
    co_await storePremiumExpiry(stored);
}

ProfileScreenController::ProfileScreenController(QObject *parent)
    : PageController(parent), m_entries(kAccountEntryKeys), m_sections(kAccountSectionKeys)
{
    // The cast gives null when the application object is a plain QCoreApplication, and the page
    // then goes without the refresh on activation. With `this` as context the connection ends with
    // the page.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                onApplicationActive();
        });
    }
    // The models get their rows at once, before start-up has finished; _startupFuture fills them
    // again once it is over.
    fillEntries();
}

ProfileScreenController::~ProfileScreenController() = default;

void ProfileScreenController::onRoute(const RouteEntry &)
{
    start();
}

void ProfileScreenController::start()
{
    // The work below runs once for each controller, however often the route is reported.
    if (m_started)
        return;
    m_started = true;
    // The three tasks are independent: a slow profile name or expiry write does not hold back the
    // start gate.
    startDetached(normalizePremiumExpiry(), QStringLiteral("premium expiry normalisation"));
    startDetached(_loadActiveProfileName(), QStringLiteral("active profile name"));
    startDetached(_startupFuture(), QStringLiteral("account page start gate"));
}

QCoro::Task<> ProfileScreenController::_startupFuture()
{
    QPointer<ProfileScreenController> self(this);
    try {
        if (AppStartup *startup = locator().find<AppStartup>())
            co_await startup->ensure();
    } catch (...) {
        // The content opens after a failed start-up as well.
        logWarning(QStringLiteral("[Account] start-up failed: ") + describeException(std::current_exception()));
    }
    if (!self)
        co_return;
    // The app-wide controllers are made only when the lookup fails. The lookup is then repeated,
    // and a null result just leaves the page without the connection.
    if (!profileController())
        ensureAppControllers();
    // Qt::UniqueConnection keeps one `changed` from rebuilding the page twice. It needs a member
    // function as the slot; with a lambda it does not work.
    if (FeatureProfileController *profile = profileController())
        connect(profile, &FeatureProfileController::changed, this, &ProfileScreenController::rebuild,
                Qt::UniqueConnection);
    // The flag is set before the signal, so whoever reads it in response already sees true.
    m_ready = true;
    Q_EMIT readyChanged();
    rebuild();
}

FeatureProfileController *ProfileScreenController::profileController() const
{
    return ControllerRegistry::instance().find<FeatureProfileController>();
}

void ProfileScreenController::setAvailableWidth(double width)
{
    // The comparison is relative, so rounding noise in the width sends no signal. A real change
    // does, even within one class: 700 to 800 signals although both are tablet.
    if (qFuzzyCompare(width, m_width))
        return;
    m_width = width;
    Q_EMIT layoutChanged();
}

QString ProfileScreenController::layoutClass() const
{
    return AccountPageRules::layoutName(AccountPageRules::layoutClassFor(m_width));
}

bool ProfileScreenController::signedIn() const { return UserInfoService::isLoggedIn(); }
bool ProfileScreenController::v2Mode() const { return useV2Api(); }

QString ProfileScreenController::userName() const
{
    const ProfileModelData profile = ProfileModelData::fromStorage();
    // Trimming removes the joining space when one name is missing; with both missing the result is
    // empty.
    return (profile.fullName.value_or(QString()) + QLatin1Char(' ') + profile.lastName.value_or(QString())).trimmed();
}

QString ProfileScreenController::userAuthText() const
{
    return ProfileModelData::fromStorage().userAuth.value_or(anonymousUser);
}

QString ProfileScreenController::photoUrl() const
{
    return ProfileModelData::fromStorage().pic.value_or(QString());
}

SubscriptionSummary ProfileScreenController::summary() const
{
    // Computed anew at each call, so the summary follows the present time and the calendar chosen
    // in toggleCalendar.
    return SubscriptionSummary::fromStore(m_gregorian, Clock::instance().now());
}

QVariantMap ProfileScreenController::summaryMap() const
{
    // One summary feeds the whole map, so its values belong to the same moment.
    const SubscriptionSummary s = summary();
    return {
        {QStringLiteral("premium"), s.premium},
        {QStringLiteral("expired"), s.expired},
        {QStringLiteral("hasExpiry"), s.hasExpiry},
        {QStringLiteral("statusText"), s.statusText},
        {QStringLiteral("endDateText"), s.endDateText},
        {QStringLiteral("calendarToggleText"), s.calendarToggleText},
        {QStringLiteral("downloadMaxText"), s.downloadMaxText},
        {QStringLiteral("downloadsLeftText"), s.downloadsLeftText},
        {QStringLiteral("remainingDaysText"), s.remainingDaysText},
        {QStringLiteral("aiTokensText"), s.aiTokensText},
        {QStringLiteral("watchPartyText"), s.watchPartyText},
    };
}

QString ProfileScreenController::_profileHeroTag() const
{
    // The object's address differs between pages alive at the same time, so two open account pages
    // never share a tag. It stays the same for the page's life, which lets openPhotoViewer pass on
    // the same one.
    return QStringLiteral("profile-avatar-") + QString::number(quintptr(this));
}

QString ProfileScreenController::_appVersionLabel()
{
    const PackageInfo &info = PackageInfo::current();
    // An empty store name becomes "apk": version 2.1.0 without a store reads "2.1.0(apk)".
    const QString store = info.installerStore.isEmpty() ? QStringLiteral("apk") : info.installerStore;
    return info.version + QLatin1Char('(') + store + QLatin1Char(')');
}

void ProfileScreenController::fillEntries()
{
    // Mode and sign-in are read once, so the list and the sections are built from the same
    // answers.
    const bool v2 = v2Mode();
    const bool signedInNow = signedIn();
    QList<QVariantMap> rows;
    for (const AccountPageRules::Entry &entry : AccountPageRules::listEntries(v2, signedInNow))
        rows << entry.toMap();
    m_entries.setRows(rows);

    QList<QVariantMap> sectionRows;
    QSet<QString> shown;
    for (const AccountPageRules::Section &section : AccountPageRules::cardSections(v2, signedInNow)) {
        sectionRows << QVariantMap{{QStringLiteral("key"), section.key},
                                   {QStringLiteral("title"), section.title},
                                   {QStringLiteral("icon"), section.icon}};
        QList<QVariantMap> cards;
        for (const AccountPageRules::Entry &card : section.cards)
            cards << card.toMap();
        sectionCards(section.key)->setRows(cards);
        shown.insert(section.key);
    }
    // A model whose section is no longer listed is emptied and not deleted, because the view may
    // still hold the pointer it got from sectionCards.
    for (auto it = m_sectionCards.begin(); it != m_sectionCards.end(); ++it) {
        if (!shown.contains(it.key()))
            it.value()->setRows({});
    }
    // The section rows come last, so each section's cards are already in place when the view
    // learns of it.
    m_sections.setRows(sectionRows);
}

MapListModel *ProfileScreenController::sectionCards(const QString &key)
{
    // The reference points into the map: an unknown key is inserted as null, and the assignment
    // below stores the new model there. Later calls return the same model, which the page owns as
    // its parent.
    MapListModel *&cards = m_sectionCards[key];
    if (!cards)
        cards = new MapListModel(kAccountEntryKeys, this);
    return cards;
}

void ProfileScreenController::rebuild()
{
    // The models are filled before the signal, so its listeners find the new rows.
    fillEntries();
    Q_EMIT rebuilt();
}

QCoro::Task<> ProfileScreenController::_loadActiveProfileName()
{
    if (!useV2Api())
        co_return;
    V2Session *session = locator().find<V2Session>();
    const std::optional<QString> id = session ? session->profileId() : std::nullopt;
    // Without an active profile there is nothing to look up, and the service is not called.
    if (!id || id->isEmpty())
        co_return;
    QPointer<ProfileScreenController> self(this);
    try {
        V2ProfilesService *profiles = locator().find<V2ProfilesService>();
        if (!profiles)
            co_return;
        const QList<V2Profile> list = co_await profiles->fetchProfiles();
        if (!self)
            co_return;
        for (const V2Profile &profile : list) {
            // If no profile has this id, the name stays as it was and the page is not rebuilt.
            if (profile.id == *id) {
                m_activeProfileName = profile.name;
                rebuild();
                break;
            }
        }
    } catch (...) {
        // The chip stays hidden.
    }
}

QCoro::Task<> ProfileScreenController::_refreshSubscription()
{
    QPointer<ProfileScreenController> self(this);
    // There is no catch here: if the sync throws, the rebuild is skipped and the exception goes on
    // to the caller.
    co_await V2AuthService::syncSubscription();
    if (self)
        rebuild();
}

void ProfileScreenController::firstFrame()
{
    startDetached(_firstFrameCheck(), QStringLiteral("account page sign-in check"));
}

QCoro::Task<> ProfileScreenController::_firstFrameCheck()
{
    QPointer<ProfileScreenController> self(this);
    if (UserInfoService::isLoggedIn()) {
        ProfileSetupResume *setup = findSeam<ProfileSetupResume>();
        // An unfinished profile setup takes precedence: it is resumed and the subscription sync is
        // left out. Without a registered seam the check counts as not needed.
        if (setup && co_await setup->needsSetup()) {
            co_await setup->resume();
            co_return;
        }
        if (self)
            co_await _refreshSubscription();
        co_return;
    }
    if (HomeTabSelection *tabs = findSeam<HomeTabSelection>()) {
        // The tab moves to home only if the profile tab is the selected one, and before the login
        // screen opens, so the account page is not the tab left selected behind it. Another
        // selected tab is kept.
        if (tabs->selectedTab() == profileTab)
            tabs->selectTab(homeTab);
    }
    Router::instance().toNamed(AppRoutes::loginScreen, QVariant(), true);
}

void ProfileScreenController::onApplicationActive()
{
    // This runs each time the app becomes active again, which picks up a subscription changed
    // while the user was elsewhere.
    if (UserInfoService::isLoggedIn())
        startDetached(_refreshSubscription(), QStringLiteral("account subscription refresh"));
}

// Opens a route and finishes when that route has ended, giving its id. The location is taken by
// value so that the coroutine keeps its own copy while it waits.
QCoro::Task<int> ProfileScreenController::awaitPushedRoute(QString location)
{
    Router &router = Router::instance();
    // A refused navigation gives 0 at once, so the caller goes on without a wait.
    if (!router.toNamed(location))
        co_return 0;
    // The id has to be read straight after the push and before any await; later another route
    // could be the current one.
    const int id = router.currentRouteId();
    co_await router.untilEnded(id);
    co_return id;
}

// The keys are those built in AccountPageRules. A new entry there needs a branch here, otherwise
// choosing it only logs a warning.
void ProfileScreenController::runEntry(const QString &key)
{
    Router &router = Router::instance();
    if (key == QLatin1String("changeProfile")) {
        router.offAll(AppRoutes::profileChoose);
    } else if (key == QLatin1String("purchase")) {
        startDetached(_purchase(), QStringLiteral("account purchase"));
    } else if (key == QLatin1String("notifications")) {
        router.toNamed(AppRoutes::notificationPreferences);
    } else if (key == QLatin1String("support")) {
        // The registered opener goes first; without one the page is pushed as a plain route.
        if (SupportPageOpener *support = findSeam<SupportPageOpener>())
            support->openSupportPage();
        else
            router.push(QStringLiteral("SupportPage"), QStringLiteral("SupportPage"));
    } else if (key == QLatin1String("criticism")) {
        router.push(QStringLiteral("CriticismPage"), QStringLiteral("CriticismPage"));
    } else if (key == QLatin1String("addDevice")) {
        // AddDeviceController.call: the linking screen, for signed-in users.
        if (UserInfoService::isLoggedIn())
            router.toNamed(AppRoutes::addDevice);
    } else if (key == QLatin1String("mature")) {
        router.toNamed(AppRoutes::matureContentSettings);
    } else if (key == QLatin1String("watchParty")) {
        // Without the seam the entry does nothing.
        if (WatchPartyHomeEntry *party = findSeam<WatchPartyHomeEntry>())
            party->openWatchPartyFromHome(std::nullopt);
    } else if (key == QLatin1String("history")) {
        router.toNamed(AppRoutes::watchHistory);
    } else if (key == QLatin1String("favorites")) {
        router.toNamed(AppRoutes::savedFavorites);
    } else if (key == QLatin1String("bookmarks")) {
        router.toNamed(AppRoutes::savedWatchlist);
    } else {
        logWarning(QStringLiteral("[Account] unknown entry ") + key);
    }
}

QCoro::Task<> ProfileScreenController::_purchase()
{
    QPointer<ProfileScreenController> self(this);
    // The refresh has to wait until the plans page has ended, or it would load the account as it
    // was before a purchase.
    co_await awaitPushedRoute(AppRoutes::plans);
    if (!self)
        co_return;
    // The load is started but not awaited, so the rebuild below follows at once with what is
    // stored by then. _getSubscription awaits the same load instead.
    if (FeatureProfileController *profile = profileController())
        startDetached(profile->refreshProfile(), QStringLiteral("account profile refresh"));
    rebuild();
}

void ProfileScreenController::openPhotoViewer()
{
    const QVariantMap arguments{{QStringLiteral("heroTag"), _profileHeroTag()}, {QStringLiteral("photoUrl"), photoUrl()}};
    Router::instance().toNamed(AppRoutes::photoViewer, arguments);
}

void ProfileScreenController::toggleCalendar()
{
    // The summary reads this flag when it is next asked for; the rebuild makes the view ask again.
    m_gregorian = !m_gregorian;
    rebuild();
}

void ProfileScreenController::refreshSubscriptionStatus()
{
    startDetached(_refreshStatusThenSync(), QStringLiteral("account subscription status"));
}

QCoro::Task<> ProfileScreenController::_refreshStatusThenSync()
{
    QPointer<ProfileScreenController> self(this);
    // The app-wide refresh comes first and shows its own snack. The page's sync follows it even
    // when no controller is registered, and ends in the rebuild.
    if (FeatureProfileController *profile = profileController())
        co_await profile->refreshSubscriptionStatus();
    if (self)
        co_await _refreshSubscription();
}

void ProfileScreenController::getSubscription()
{
    startDetached(_getSubscription(), QStringLiteral("account get subscription"));
}

QCoro::Task<> ProfileScreenController::_getSubscription()
{
    QPointer<ProfileScreenController> self(this);
    co_await awaitPushedRoute(AppRoutes::plans);
    if (!self)
        co_return;
    // The steps run in sequence: the profile is loaded, then the subscription is synced and the
    // page rebuilt. The page is tested again between them because it may close during the load.
    if (FeatureProfileController *profile = profileController())
        co_await profile->refreshProfile();
    if (self)
        co_await _refreshSubscription();
}

void ProfileScreenController::confirmSignOut()
{
    QPointer<ProfileScreenController> self(this);
    // The dialog can outlive the page, so the callback holds a QPointer and not `this`. If the
    // page is gone, the sign-out still runs, just without the switch to the home tab.
    GeneralDialog::show(signOutTitle, signOutQuestion, signOutConfirm, [self] {
        if (self)
            startDetached(self->_signOut(), QStringLiteral("sign-out"));
        else
            startDetached(signOutAndRestart(), QStringLiteral("sign-out"));
    });
}

QCoro::Task<> ProfileScreenController::_signOut()
{
    // The tab is chosen before the await. Nothing of the page is used after it, so this coroutine
    // needs no guard if the page goes away during the sign-out.
    if (HomeTabSelection *tabs = findSeam<HomeTabSelection>())
        tabs->selectTab(homeTab);
    co_await signOutAndRestart();
}
