/*
 * Passes values between QML and the plain rule functions: numbers, strings and variant maps go in,
 * a rule decides, and the answer goes back in a form QML can hold. Structs become QVariantMaps
 * with fixed keys, and an absent optional becomes -1, 0 or an empty string. The object keeps no
 * state of its own; what is not passed in is looked up at call time, such as the sign-in state,
 * the local store, the registered controllers and seams, or the motion setting. A few methods act
 * instead of answering: they switch the tab, open a row's full list or open the banner's link.
 */
#include "app/features/feature_home/presentation/home_view_rules.h"

#include "app/core/media/poster_image_tier.h"

#include "app/core/design_system/app_motion.h"
#include "app/core/models/v2_profile.h"
#include "app/core/resources/page_status.h"
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams_home.h"
#include "app/core/services/seams_profile.h"
#include "app/core/services/user_info_service.h"
#include "app/features/feature_home/presentation/bottom_app_bar_controller.h"
#include "app/features/feature_home/presentation/home_navigation_rules.h"
#include "app/features/feature_home/presentation/home_update_check.h"
#include "app/features/feature_home/presentation/launch_secure_url.h"
#include "toolkit/async.h"
#include "app/features/feature_home/presentation/home_v2_content_rules.h"
#include "toolkit/controller_registry.h"
#include "toolkit/router.h"

#include "platform/debug_log.h"

#include <algorithm>

bool HomeViewRules::sideNavCollapsed(double windowWidth) const
{
    return HomeNavigationRules::sideNavCollapsed(windowWidth);
}

double HomeViewRules::sideNavWidth(bool collapsed) const
{
    return HomeNavigationRules::sideNavWidth(collapsed);
}

QString HomeViewRules::sideNavSelectedItem(int tab) const
{
    return HomeNavigationRules::sideNavSelectedItem(tab);
}

QVariantList HomeViewRules::shownDestinations() const
{
    QVariantList out;
    // `tab` travels with each entry because the place in this list is a separate number;
    // selectedPosition() maps one to the other.
    for (const HomeNavigationRules::HomeV2NavDestination &d : HomeNavigationRules::shownDestinations())
        out.append(QVariantMap{{QStringLiteral("label"), d.label},
                               {QStringLiteral("selectedIcon"), d.selectedIcon},
                               {QStringLiteral("icon"), d.icon},
                               {QStringLiteral("tab"), d.tab}});
    return out;
}

int HomeViewRules::selectedPosition(int tab) const
{
    // Looks the tab up in the same list that shownDestinations() gives to QML, so the position
    // fits the items drawn from it. Both methods must keep using one list.
    return HomeNavigationRules::selectedPosition(HomeNavigationRules::shownDestinations(), tab);
}

double HomeViewRules::pillAlignment(int position, int count, bool rightToLeft) const
{
    return HomeNavigationRules::pillAlignment(position, count, rightToLeft);
}

void HomeViewRules::selectTab(int tab) const
{
    // Without a registered tab controller the call does nothing.
    if (BottomAppBarController *tabs = ControllerRegistry::instance().find<BottomAppBarController>())
        tabs->selectTab(tab);
}

bool HomeViewRules::topBarCompact(double width) const
{
    return HomeNavigationRules::topBarCompact(width);
}

double HomeViewRules::searchFieldWidth(double width) const
{
    // QML gets a plain double, so "no fixed width" has to be a number that cannot be a width. Test
    // for -1 before using the result.
    return HomeNavigationRules::searchFieldWidth(width).value_or(-1);
}

QVariantMap HomeViewRules::profileFace() const
{
    const bool loggedIn = UserInfoService::isLoggedIn();
    std::optional<QString> name;
    std::optional<QString> avatar;
    // Name and avatar stay unset when no profile source is registered or it has no active profile.
    // The rule tells that apart from an empty name.
    if (const ActiveProfileSource *session = findSeam<ActiveProfileSource>()) {
        if (const std::optional<V2Profile> profile = session->activeProfile()) {
            name = profile->name;
            avatar = profile->avatarUrl;
        }
    }
    // The store is handed over as a read function, so the rule picks the keys itself and can run
    // without a real store.
    const HomeNavigationRules::ProfileButtonFace face
        = HomeNavigationRules::profileButtonFace(loggedIn, name, avatar, [](const QString &key) { return localStoreRead(key); });
    return {{QStringLiteral("title"), face.title},
            {QStringLiteral("subtitle"), face.subtitle},
            {QStringLiteral("subtitleLeftToRight"), face.subtitleLeftToRight},
            {QStringLiteral("avatarUrl"), imageUrlOf(face.avatarUrl)},
            {QStringLiteral("loggedIn"), loggedIn}};
}

QVariantMap HomeViewRules::posterCardSize(double screenWidth, bool wide, bool landscape) const
{
    // forWidth() takes `wide` first and the width second, the reverse of this method's own
    // parameters.
    const HomeV2ContentRules::CardSize size
        = HomeV2ContentRules::posterCardSize(HomeV2LayoutMetrics::forWidth(wide, screenWidth), landscape);
    return {{QStringLiteral("width"), size.width},
            {QStringLiteral("height"), size.height},
            {QStringLiteral("stripHeight"), size.stripHeight}};
}

QString HomeViewRules::posterHeroTag(const QString &rowKey, const QString &tag, int index) const
{
    // Only the tag is filled in. If the rule starts to read another field of the item, it will see
    // that field's default here, and the field must then become a parameter.
    HomeItemData item;
    item.tag = tag;
    return HomeV2ContentRules::posterHeroTag(rowKey, item, index);
}

double HomeViewRules::cardFadeStart(int index) const
{
    // The reduced-motion setting is read on each call, so a change applies from the next card that
    // asks.
    return HomeV2ContentRules::cardFadeStart(index, AppMotion::instance().reduceMotion()).value_or(-1);
}

void HomeViewRules::openSeeAll(const QVariantMap &row) const
{
    // Checked before the row is parsed, so a tap without the flag neither navigates nor logs.
    if (!localStoreFlag(QStringLiteral("logined")))
        return;
    // The arguments are built before toNamed() runs, so a row that makes fromJson() throw is
    // logged and no page opens. The catch also keeps the exception from passing into the QML
    // engine.
    try {
        Router::instance().toNamed(QStringLiteral("/play_list"),
                                   HomeV2ContentRules::seeAllArguments(HomeCatagoryItemModel::fromJson(row)));
    } catch (const std::exception &error) {
        logWarning(QStringLiteral("[Home] row: unreadable row for its full list: ") + QString::fromUtf8(error.what()));
    }
}

bool HomeViewRules::continueGridFeatured(double width, int count) const
{
    return HomeV2ContentRules::continueGridFeatured(width, count);
}

int HomeViewRules::continueSimpleColumns(double width, int count) const
{
    return HomeV2ContentRules::continueSimpleColumns(width, count);
}

double HomeViewRules::continueFeaturedHeight(double width) const
{
    return HomeV2ContentRules::continueFeaturedHeight(width);
}

double HomeViewRules::continueProgress(const QVariant &subtitle) const
{
    // Undefined or null from QML must become nullopt here, because toString() would turn both into
    // an empty string and the rule could no longer see that there was no subtitle.
    const std::optional<QString> text
        = subtitle.isValid() && !subtitle.isNull() ? std::optional<QString>(subtitle.toString()) : std::nullopt;
    return HomeV2ContentRules::continueProgress(text).value_or(-1);
}

QString HomeViewRules::continuePoster(const QVariantMap &item, bool featured) const
{
    // A featured card takes the hero-size picture, the others the row size.
    return posterUrl(item, featured);
}

QString HomeViewRules::posterUrl(const QVariantMap &item, bool hero) const
{
    // An item that cannot be read gives an empty address, without a log line, so one bad item only
    // loses its picture.
    try {
        return HomeItemData::fromJson(item).posterUrl(hero ? PosterImageTier::hero : PosterImageTier::row);
    } catch (const std::exception &) {
        return QString();
    }
}

QVariantMap HomeViewRules::genrePanelGrid(int chipCount, double width, double gridHeight) const
{
    // A height of 0 or less means that none is given: 0 reaches the rule as nullopt, 320 as 320.
    // In the answer, 0 again stands for a row height that the rule left open.
    const HomeV2ContentRules::GenreGrid grid = HomeV2ContentRules::genrePanelGrid(
        chipCount, width, gridHeight > 0 ? std::optional<double>(gridHeight) : std::nullopt);
    return {{QStringLiteral("columns"), grid.columns},
            {QStringLiteral("rows"), grid.rows},
            {QStringLiteral("rowHeight"), grid.rowHeight.value_or(0)}};
}

QString HomeViewRules::contentState(bool hasController, int status, bool hasRows, bool v2) const
{
    using HomeNavigationRules::ContentState;
    // QML passes the status as a plain int. One that is neither loading nor error gives false for
    // both flags and leaves the choice to the remaining arguments.
    const ContentState state = HomeNavigationRules::contentState(
        hasController, status == int(PageStatus::loading), status == int(PageStatus::error), hasRows, v2);
    // There is no default case, so a compiler that checks enum switches can point out a new state.
    // Legacy leaves the switch for the final return, which also covers a value outside the enum.
    switch (state) {
    case ContentState::skeleton: return QStringLiteral("skeleton");
    case ContentState::error: return QStringLiteral("error");
    case ContentState::v2: return QStringLiteral("v2");
    case ContentState::legacy: break;
    }
    return QStringLiteral("legacy");
}

bool HomeViewRules::legacyUpdateDue(const QVariant &androidVersion) const
{
    // The configured version may be a number or a text, so 12 and "12" both arrive as "12". A
    // missing, null or empty one becomes an invalid QVariant, the rule's single form of "no
    // version".
    const QString text = androidVersion.toString();
    return legacyUpdateBannerDue(text.isEmpty() ? QVariant() : QVariant(text));
}

double HomeViewRules::classicBarHeight(int tab, const QVariantMap &config) const
{
    return HomeNavigationRules::classicBarHeight(tab, config);
}

int HomeViewRules::classicSelectedItem(int tab) const
{
    return HomeNavigationRules::classicSelectedItem(tab);
}

void HomeViewRules::openClassicBanner(const QVariantMap &config) const
{
    // The launch runs detached because this call cannot wait for it. Its answer is not used here;
    // launchSecureUrl() logs a failure itself.
    if (const std::optional<QString> link = HomeNavigationRules::classicBannerLink(config))
        startDetached(launchSecureUrl(*link), QStringLiteral("launchSecureUrl"));
}

QString HomeViewRules::classicRowView(const QString &viewName, int itemCount) const
{
    // A row without cards is settled before the views are looked up.
    if (itemCount <= 0)
        return QString();
    HomeClassicRowViews *views = findSeam<HomeClassicRowViews>();
    return views ? views->rowView(viewName).toString() : QString();
}

QString HomeViewRules::classicGenreStripView() const
{
    // The stored value goes to the rule as it is, not as text, so that the boolean true stays
    // distinct from a string "true".
    if (!HomeNavigationRules::legacyGenreStripShown(localStoreRead(QStringLiteral("logined"))))
        return QString();
    HomeClassicRowViews *views = findSeam<HomeClassicRowViews>();
    return views ? views->genreStripView().toString() : QString();
}

bool HomeViewRules::v2Mode() const
{
    return useV2Api();
}
