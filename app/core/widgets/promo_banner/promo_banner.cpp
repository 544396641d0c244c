/*
 * Turns one promo section into what a banner view draws, and acts on its taps and visibility.
 * Setting the section parses it into a banner document, which the text getters then read on
 * demand. A tap starts a click report and then, separately, the navigation, which branches on the
 * destination's kind. Impressions go through a tracker of their own that latches at the first
 * sufficient measure. Reports and navigation run as detached coroutines, so the view waits for
 * neither, and without an analytics service only the report is dropped.
 */
#include "app/core/widgets/promo_banner/promo_banner.h"

#include "app/core/api/v2_analytics_service.h"
#include "app/core/routes/app_routes.h"
#include "app/core/security/external_link_opener.h"
#include "app/core/services/seams_watch_party.h"
#include "app/core/utils/constants.h"
#include "platform/json_value.h"
#include "toolkit/async.h"
#include "toolkit/router.h"

#include <QUrl>

namespace {
// A destination value "taken as text"; empty for null or absent.
QString textOf(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (!value.isValid())
        return QString();
    return JsonValue::textForm(value).value_or(QString());
}

void openTitle(const QString &slug, const QString &type)
{
    if (slug.isEmpty())
        return;
    Constants::openDetailPage(QString(), slug, type);
}

QVariantMap collectionArguments(const QString &slug, const QString &title)
{
    return QVariantMap{{QStringLiteral("collectionSlug"), slug}, {QStringLiteral("title"), title}};
}
} // namespace

QCoro::Task<> PromoBannerNavigator::navigate(std::optional<QVariantMap> destination, QString bannerTitle)
{
    if (!destination)
        co_return;
    const QVariantMap target = *destination;
    QString kind = textOf(target, QStringLiteral("type"));
    // The fallback depends on the key being absent, not on its text being empty: {"route":
    // "subscription"} opens the plans page, while the same map with an empty "type" matches no
    // branch and does nothing.
    if (!target.contains(QStringLiteral("type")))
        kind = textOf(target, QStringLiteral("route"));
    Router &router = Router::instance();

    if (kind == QLatin1String("watch_party")) {
        if (WatchPartyHomeEntry *party = findSeam<WatchPartyHomeEntry>())
            party->openWatchPartyFromHome(std::nullopt);
    } else if (kind == QLatin1String("subscription")) {
        router.toNamed(AppRoutes::plans);
    } else if (kind == QLatin1String("external_url")) {
        // A layout may name any link: it leaves the app only through the
        // link allow-list, never straight to the desktop's handler (which
        // would open file: or custom-scheme links too).
        const QString url = textOf(target, QStringLiteral("url")).trimmed();
        // Strict mode refuses malformed text that the default tolerant parsing would repair. This
        // tests the form only; which links may leave the app is decided by the opener.
        if (!url.isEmpty() && QUrl(url, QUrl::StrictMode).isValid())
            co_await openSafeExternalUrl(url);
    } else if (kind == QLatin1String("in_app_route")) {
        const QString route = textOf(target, QStringLiteral("route"));
        // A banner leading to the page already showing does not open it again. The comparison is
        // exact, so the same page under another route text still opens.
        if (!route.isEmpty() && router.currentRoute() != route)
            router.toNamed(route);
    } else if (kind == QLatin1String("movie_detail")) {
        openTitle(textOf(target, QStringLiteral("slug")), QStringLiteral("video"));
    } else if (kind == QLatin1String("series_detail")) {
        openTitle(textOf(target, QStringLiteral("slug")), QStringLiteral("session"));
    } else if (kind == QLatin1String("collection_detail")) {
        // Collections open on the play-list page, as everywhere else in the
        // app.
        const QString slug = textOf(target, QStringLiteral("slug"));
        if (!slug.isEmpty())
            router.toNamed(AppRoutes::playList, collectionArguments(slug, bannerTitle));
    }
}

void PromoBannerTracker::visibilityChanged(qreal visibleFraction)
{
    if (m_reported || visibleFraction < impressionFraction)
        return;
    // Latched before the signal and the service lookup: a handler that measures again returns at
    // the first test, and an impression that finds no analytics service still counts as reported
    // and is not retried.
    m_reported = true;
    Q_EMIT reportedChanged();
    V2AnalyticsService *analytics = locator().find<V2AnalyticsService>();
    if (!analytics)
        return;
    startDetached(analytics->trackBannerImpression(m_bannerId, m_layoutScreen, m_sectionIndex, m_trackingId,
                                                   m_variantName),
                  QStringLiteral("banner impression"));
}

void PromoBannerModel::setSection(const QVariantMap &section)
{
    m_section = section;
    HomeCatagoryItemModel row;
    try {
        row = HomeCatagoryItemModel::fromJson(section);
    } catch (...) {
        // An unreadable section draws the banner of an empty one.
    }
    // Rebuilt on both paths, so a section that fails to parse replaces the earlier banner instead
    // of leaving it on show. The signal comes last because it announces every property derived
    // from m_banner.
    m_banner = PromoBannerDocument::fromSection(row);
    Q_EMIT bannerChanged();
}

QString PromoBannerModel::text(const QString &key) const
{
    // A document derived from an item has no "badge", "icon_url" or "cta_primary", so those
    // getters end here with empty text.
    const QVariant value = m_banner.document.value(key);
    if (!value.isValid())
        return QString();
    return JsonValue::textForm(value).value_or(QString());
}

void PromoBannerModel::onTap()
{
    if (V2AnalyticsService *analytics = locator().find<V2AnalyticsService>())
        startDetached(analytics->trackBannerClick(m_banner.bannerId, m_layoutScreen, m_sectionIndex,
                                                  m_banner.trackingId, m_banner.style.variant),
                      QStringLiteral("banner click"));
    // Destination and title are passed by value, so the navigation needs nothing from this model
    // and can finish even if the page change destroys it.
    startDetached(PromoBannerNavigator::navigate(m_banner.destination, title()), QStringLiteral("banner destination"));
}
