#include "toolkit/page_controller.h"

void PageController::setPage(const QVariantMap &page)
{
    // The router's own entry keeps the arguments as C++ gave them; the map
    // QML hands back has been through JavaScript.
    const int id = page.value(QStringLiteral("id")).toInt();
    const RouteEntry *onStack = id ? Router::instance().find(id) : nullptr;
    const RouteEntry route = onStack ? *onStack : RouteEntry::fromMap(page);
    if (route.id == m_route.id && route.name == m_route.name && m_route.id != 0)
        return;
    m_route = route;
    onRoute(m_route);
    Q_EMIT pageChanged();
}
