/*
 * Samples on a timer how much of the item can be seen, instead of tracking every move of it and
 * its ancestors. Each tick gathers the window and the clipping ancestors as scene rectangles,
 * intersects the item's bounds with them and signals only when the result differs from the stored
 * fraction. The timer runs only while the item belongs to a window.
 */
#include "toolkit/visibility_detector.h"

#include <QQuickWindow>

#include <algorithm>

namespace {
int g_updateIntervalMs = 100;
}

VisibilityDetector::VisibilityDetector(QQuickItem *parent) : QQuickItem(parent)
{
    m_timer.setInterval(g_updateIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &VisibilityDetector::measure);
}

void VisibilityDetector::setKey(const QString &key)
{
    if (key == m_key)
        return;
    m_key = key;
    Q_EMIT keyChanged();
}

int VisibilityDetector::updateIntervalMs() { return g_updateIntervalMs; }

void VisibilityDetector::setUpdateIntervalMs(int ms) { g_updateIntervalMs = std::max(1, ms); }

// For a 100x100 rect, a clip that covers its upper half gives 0.5; a second clip starting below
// that half leaves nothing and gives 0.
qreal VisibilityDetector::visibleFractionOf(const QRectF &rect, const QList<QRectF> &clips)
{
    const qreal total = rect.width() * rect.height();
    if (total <= 0)
        return 0;
    QRectF visible = rect;
    for (const QRectF &clip : clips) {
        visible = visible.intersected(clip);
        if (visible.isEmpty())
            return 0;
    }
    return std::clamp(visible.width() * visible.height() / total, 0.0, 1.0);
}

qreal VisibilityDetector::currentFraction() const
{
    QQuickWindow *shown = window();
    // The item's isVisible() already takes in hidden ancestors; opacity does not, hence the walk
    // below.
    if (!shown || !shown->isVisible() || !isVisible())
        return 0;
    // Opacity 0 anywhere above hides it as well.
    for (const QQuickItem *item = this; item; item = item->parentItem())
        if (item->opacity() <= 0)
            return 0;
    QList<QRectF> clips{QRectF(0, 0, shown->width(), shown->height())};
    for (const QQuickItem *ancestor = parentItem(); ancestor; ancestor = ancestor->parentItem())
        if (ancestor->clip())
            clips << ancestor->mapRectToScene(ancestor->clipRect());
    return visibleFractionOf(mapRectToScene(boundingRect()), clips);
}

void VisibilityDetector::measure()
{
    const qreal fraction = currentFraction();
    // qFuzzyCompare is of no use when one value is 0, so both are shifted by 1.
    if (qFuzzyCompare(fraction + 1, m_fraction + 1))
        return;
    m_fraction = fraction;
    Q_EMIT visibleFractionChanged();
}

void VisibilityDetector::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change != ItemSceneChange)
        return;
    if (value.window) {
        // Picks up an interval changed since construction; a running timer keeps its old one.
        m_timer.setInterval(g_updateIntervalMs);
        m_timer.start();
    } else {
        m_timer.stop();
        // No more ticks will come, so this last measurement reports the drop to 0.
        measure();
    }
}
