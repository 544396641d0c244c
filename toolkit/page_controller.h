#pragma once

#include "toolkit/router.h"

#include <QObject>
#include <QVariantMap>

// The base of a screen's controller. The screen's view creates the
// controller and hands it the page the router gave the view; the controller
// reads the route's parameters and arguments into typed members in onRoute,
// and takes its services from the service registry. A view holds no logic of
// its own beyond binding to the controller.
class PageController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap page READ page WRITE setPage NOTIFY pageChanged)

public:
    explicit PageController(QObject *parent = nullptr) : QObject(parent) {}

    QVariantMap page() const { return m_route.toMap(); }
    // Takes the page a view received (RouteEntry::toMap), finds the router's
    // entry for it (the map itself when the page is not on the stack, as in
    // view tests) and calls onRoute.
    void setPage(const QVariantMap &page);
    const RouteEntry &route() const { return m_route; }

Q_SIGNALS:
    void pageChanged();

protected:
    // Reads what the route hands its screen; called once per page given.
    virtual void onRoute(const RouteEntry &route) { Q_UNUSED(route); }

private:
    RouteEntry m_route;
};
