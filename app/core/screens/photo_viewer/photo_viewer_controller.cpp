/*
 * Turns a downward drag into an offset and a background opacity, and closes the page or resets
 * both when the drag ends.
 */
#include "app/core/screens/photo_viewer/photo_viewer_controller.h"

#include <algorithm>

// With a height of 900, an offset of 300 gives 0.5; a height of zero or less gives 1 and avoids
// the division.
qreal PhotoViewerController::opacityAt(qreal offset, qreal screenHeight)
{
    if (screenHeight <= 0)
        return 1;
    return std::clamp(1 - offset / screenHeight * 1.5, 0.0, 1.0);
}

bool PhotoViewerController::closesAt(qreal offset, qreal screenHeight) { return offset > screenHeight / 4; }

void PhotoViewerController::onRoute(const RouteEntry &route)
{
    const QVariantMap arguments = route.screenArguments;
    m_photoUrl = arguments.value(QStringLiteral("photoUrl")).toString();
    m_heroTag = arguments.value(QStringLiteral("heroTag")).toString();
    Q_EMIT routeRead();
}

void PhotoViewerController::dragBy(qreal dy, qreal screenHeight)
{
    if (dy <= 0)
        return;
    m_dragOffset += dy;
    m_opacity = opacityAt(m_dragOffset, screenHeight);
    Q_EMIT dragChanged();
}

bool PhotoViewerController::dragEnded(qreal screenHeight)
{
    if (closesAt(m_dragOffset, screenHeight)) {
        close();
        return true;
    }
    m_dragOffset = 0;
    m_opacity = 1;
    Q_EMIT dragChanged();
    return false;
}

void PhotoViewerController::close()
{
    // Going back only while this page is current keeps a second close from popping the page
    // beneath.
    const int id = route().id;
    Router &router = Router::instance();
    if (id != 0 && router.currentRouteId() == id)
        router.back();
}
