#pragma once

#include "toolkit/page_controller.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <optional>

class BottomAppBarController;
class HomePageController;

// The controller of the home shell ("/home"). It waits for the app's start-up,
// then looks up the app-wide controllers once (tolerantly: after a start-up
// that failed before the registry was filled they may be missing, and the
// shell is built all the same), starts the home's first network load, opens a
// title left pending at start-up and runs the post-start steps.
class HomeScreenController : public PageController
{
    Q_OBJECT
    QML_ELEMENT

    // The start-up wait is over (successfully or not).
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(bool useV2 READ useV2 CONSTANT)
    // Missing until looked up, or when the registry does not hold them.
    Q_PROPERTY(HomePageController *homeController READ homeController NOTIFY controllersChanged)
    Q_PROPERTY(BottomAppBarController *bottomController READ bottomController NOTIFY controllersChanged)

public:
    explicit HomeScreenController(QObject *parent = nullptr);

    bool ready() const { return m_ready; }
    bool useV2() const { return m_useV2; }
    HomePageController *homeController() const { return m_home; }
    BottomAppBarController *bottomController() const { return m_bottom; }

    // Once per controller: the app-wide controllers, each skipped when absent.
    void lookupControllers();

    // The back button: true lets the home page close; otherwise the tab
    // changed (or an open genre closed) and the page stays. `legacy` runs the
    // classic bar's rule first.
    Q_INVOKABLE bool handleBack();

    // The side navigation's two pages behind the login gate.
    Q_INVOKABLE void openFavourites();
    Q_INVOKABLE void openWatchHistory();
    // The legacy assistant button.
    Q_INVOKABLE void openAssistant();

    // The title whose opening was left pending at start-up ("video_open"):
    // any stored value, an empty text included, is handed to the title page
    // opener and then cleared; nothing stored, nothing happens.
    static QCoro::Task<> openPendingTitle();

    // How long after the post-frame step the review prompt may show.
    static constexpr qint64 reviewPromptDelayMs = 2000;

Q_SIGNALS:
    void readyChanged();
    void controllersChanged();

protected:
    void onRoute(const RouteEntry &route) override;

private:
    QCoro::Task<> start();
    // Selects the linked tab once the tab controller is there.
    void selectLinkedTab();
    QCoro::Task<> postFrameStep();

    bool m_ready = false;
    bool m_useV2 = true;
    bool m_lookedUp = false;
    std::optional<int> m_linkedTab;
    QPointer<HomePageController> m_home;
    QPointer<BottomAppBarController> m_bottom;
};
