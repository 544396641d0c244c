#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

// The decisions of the home shell's navigation, its top bars, the classic
// bottom bar and the pull-to-load footer that a test checks without rendering.
namespace HomeNavigationRules {

// --- Side navigation -------------------------------------------------------

// The side navigation collapses to icons below a window width of 1200.
bool sideNavCollapsed(double windowWidth);
// 84 collapsed, 264 expanded.
double sideNavWidth(bool collapsed);
// The id of the side item drawn as selected on `tab` ("home", "explore",
// "genres", "movies", "downloads", "settings"); empty on the profile and
// assistant tabs.
QString sideNavSelectedItem(int tab);

// --- Bottom navigation -----------------------------------------------------

// One destination of the narrow bottom navigation.
struct HomeV2NavDestination
{
    QString label;
    QString selectedIcon;
    QString icon;
    int tab = 0;

    bool operator==(const HomeV2NavDestination &) const = default;
};
// The six destinations in their order.
QList<HomeV2NavDestination> allDestinations();
// The ones the bar shows: all but the downloads tab.
QList<HomeV2NavDestination> shownDestinations();
// The position of the first destination showing `tab`, -1 when none does.
int selectedPosition(const QList<HomeV2NavDestination> &destinations, int tab);
// The highlight pill's alignment, -1 (left edge) to 1 (right edge); the first
// destination sits at the right in a right-to-left layout.
double pillAlignment(int position, int count, bool rightToLeft);
// The pill's width within the bar's inner width.
double pillWidth(double innerWidth, int count);

// --- Back button -------------------------------------------------------------

// What the back button does on the home screen.
enum class BackAction { closeGenre, leave, selectHome };
// The shell's rule; in legacy mode the classic bar's rule comes first, which
// already turns every tab but 0 into the home tab.
BackAction backAction(int tab, bool categoriesGenreOpen);

// --- Wide top bar ------------------------------------------------------------

// Compact below an available width of 760.
bool topBarCompact(double width);
// The search field's width: 46 % of the width within 360 ... 560; nothing when
// compact (it takes the free space).
std::optional<double> searchFieldWidth(double width);

// What the profile button shows.
struct ProfileButtonFace
{
    QString title;
    QString subtitle;
    bool subtitleLeftToRight = false;
    QString avatarUrl; // empty: the icon
};
// `profileName` and `profileAvatar` come from the active profile (absent
// without one); `stored` reads a stored key.
ProfileButtonFace profileButtonFace(bool loggedIn, const std::optional<QString> &profileName,
                                    const std::optional<QString> &profileAvatar,
                                    const std::function<QVariant(const QString &)> &stored);

// --- Classic bottom bar ------------------------------------------------------

// The promotional banner shows only for "showBanner" exactly "true".
bool classicBannerShown(const QVariantMap &config);
// 172 with the banner, 70 without, 0 on the assistant tab.
double classicBarHeight(int tab, const QVariantMap &config);
// The item drawn as selected: the tab for tabs 0 to 3, -1 otherwise.
int classicSelectedItem(int tab);
// The banner's link when a tap opens one ("BannerActionType" "link" with
// "BannerActionData" present).
std::optional<QString> classicBannerLink(const QVariantMap &config);

// --- Home content ------------------------------------------------------------

// What the home tab shows.
enum class ContentState { skeleton, error, v2, legacy };
// `status` is the home controller's status (absent: no controller yet).
ContentState contentState(bool hasController, bool loading, bool error, bool hasRows, bool v2);
// The legacy genre strip shows only when the stored "logined" is the boolean true.
bool legacyGenreStripShown(const QVariant &logined);

// --- Pull-to-load footer -----------------------------------------------------

enum class FooterStatus { idle, canLoading, loading, failed, noMore };
// The footer's text; empty while loading (it shows the spinner).
QString footerText(FooterStatus status);

// The tab a link to the shell names ("/home?tab=4"), 0 to 7; nullopt for
// none or any other value.
std::optional<int> linkedTab(const QVariantMap &params);

} // namespace HomeNavigationRules
