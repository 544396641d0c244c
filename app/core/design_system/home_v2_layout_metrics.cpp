/*
 * Turns a width into a set of layout sizes, and lets a QML item find that width in the nearest
 * scope above it or else in its window. The attached object follows the item's window, the parent
 * links of its whole ancestor chain and the scope it found. A relevant change in one of them emits
 * the same signal, and the metrics are computed afresh when read.
 */
#include "app/core/design_system/home_v2_layout_metrics.h"

#include <QQuickWindow>

#include <algorithm>

namespace {
// A straight line between the narrow and the wide end.
double between(double narrow, double wide, double w, double t)
{
    // The end tests also stop the line from running on: at 400, t is -0.8.
    if (w <= 800)
        return narrow;
    if (w >= 1300)
        return wide;
    return narrow + t * (wide - narrow);
}
} // namespace

HomeV2LayoutMetrics HomeV2LayoutMetrics::forWidth(std::optional<bool> wide, double width)
{
    // A flag that is present but off forces the compact set; an absent flag goes on to follow the
    // width.
    if (wide && !*wide)
        return compact();
    // NaN would fail both end tests in between() and turn the sizes into NaN, so it counts as 0.
    const double w = std::isnan(width) ? 0 : std::clamp(width, 0.0, 1400.0);
    // At 1050, t is 0.5: posters are 139 wide, gaps 14 and the hero fraction 0.52.
    const double t = (w - 800) / 500;
    HomeV2LayoutMetrics m;
    m.posterWidth = between(118, 160, w, t);
    m.landscapeWidth = between(200, 260, w, t);
    m.cardGap = between(12, 16, w, t);
    m.sectionSpacing = between(24, 32, w, t);
    m.horizontalPadding = between(16, 24, w, t);
    m.sectionTitleSize = between(17, 20, w, t);
    m.heroHeightFraction = between(0.58, 0.46, w, t);
    // Heights come from the interpolated widths, so the aspect ratio holds at any size: a poster
    // 160 wide is about 227.8 high.
    m.posterHeight = m.posterWidth * 168 / 118;
    m.landscapeHeight = m.landscapeWidth * 118 / 200;
    m.contentMaxWidth = 1400;
    return m;
}

HomeV2WideLayoutScope::HomeV2WideLayoutScope(QQuickItem *parent) : QQuickItem(parent) {}

void HomeV2WideLayoutScope::setScopeWidth(double width)
{
    // A width that is not a number never equals the last one.
    if (width == m_width)
        return;
    m_width = width;
    Q_EMIT scopeChanged();
}

void HomeV2WideLayoutScope::setWide(bool wide)
{
    if (wide == m_wide)
        return;
    m_wide = wide;
    Q_EMIT scopeChanged();
}

HomeV2WideLayoutScope *HomeV2WideLayoutScope::maybeOf(const QQuickItem *item)
{
    // The walk starts at the parent, so an item that is a scope does not find itself.
    for (QQuickItem *up = item ? item->parentItem() : nullptr; up; up = up->parentItem()) {
        if (auto *scope = qobject_cast<HomeV2WideLayoutScope *>(up))
            return scope;
    }
    return nullptr;
}

HomeV2WideLayoutScopeAttached *HomeV2WideLayoutScope::qmlAttachedProperties(QObject *object)
{
    return new HomeV2WideLayoutScopeAttached(object);
}

HomeV2WideLayoutScopeAttached::HomeV2WideLayoutScopeAttached(QObject *owner)
    : QObject(owner), m_item(qobject_cast<QQuickItem *>(owner))
{
    if (m_item) {
        connect(m_item, &QQuickItem::windowChanged, this, [this](QQuickWindow *window) {
            watchWindow(window);
            Q_EMIT changed();
        });
        watchWindow(m_item->window());
    }
    resolve();
}

void HomeV2WideLayoutScopeAttached::watchWindow(QQuickWindow *window)
{
    // The link to the former window goes first, or its resizes would still be reported after the
    // item has moved.
    disconnect(m_windowConnection);
    m_window = window;
    // Without a scope the window's width drives the metrics.
    if (window)
        m_windowConnection = connect(window, &QWindow::widthChanged, this, [this] {
            if (!scope())
                Q_EMIT changed();
        });
}

void HomeV2WideLayoutScopeAttached::resolve()
{
    // Any ancestor that moves may bring another scope: follow the whole chain.
    for (const auto &connection : std::as_const(m_parentConnections))
        disconnect(connection);
    m_parentConnections.clear();
    for (QQuickItem *up = m_item; up; up = up->parentItem())
        m_parentConnections << connect(up, &QQuickItem::parentChanged, this, [this] {
            // The chain above the moved item is new, so links and scope are renewed before readers
            // are told.
            resolve();
            Q_EMIT changed();
        });

    HomeV2WideLayoutScope *found = HomeV2WideLayoutScope::maybeOf(m_item);
    // With the same scope the existing link stays; connecting again would report each change
    // twice.
    if (found == m_scope.data())
        return;
    disconnect(m_scopeConnection);
    m_scope = found;
    if (found)
        m_scopeConnection = connect(found, &HomeV2WideLayoutScope::scopeChanged, this, &HomeV2WideLayoutScopeAttached::changed);
}

HomeV2WideLayoutScope *HomeV2WideLayoutScopeAttached::scope() const
{
    return qobject_cast<HomeV2WideLayoutScope *>(m_scope.data());
}

double HomeV2WideLayoutScopeAttached::width() const
{
    if (auto *found = scope())
        return found->scopeWidth();
    return m_window ? m_window->width() : 0;
}

bool HomeV2WideLayoutScopeAttached::wide() const
{
    auto *found = scope();
    // Off without a scope, even though metrics() then follows the width as if the flag were on.
    return found && found->wide();
}

HomeV2LayoutMetrics HomeV2WideLayoutScopeAttached::metrics() const
{
    std::optional<bool> flag;
    if (auto *found = scope())
        flag = found->wide();
    return HomeV2LayoutMetrics::forWidth(flag, width());
}
