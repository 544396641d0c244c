#include "toolkit/controller_registry.h"
#include "toolkit/router.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

namespace {
class PageState : public QObject, public ClosableController
{
public:
    bool closed = false;
    void onClose() override { closed = true; }
};

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
} // namespace

// Controllers put under the tag of their route: one per page, found by type
// as the top page's, released with their route.
class TestControllerRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        ControllerRegistry::instance().clear();
        Router::instance().resetForTest();
        Router::instance().setRoutes({RouteDefinition{QStringLiteral("/page/:id"), QStringLiteral("Page"), {}}});
    }

    void taggedEntriesFollowTheirRoutes()
    {
        ControllerRegistry &registry = ControllerRegistry::instance();
        Router &router = Router::instance();
        router.toNamed(QStringLiteral("/page/1"));
        QPointer<PageState> below = registry.putTagged(QStringLiteral("one"), new PageState);
        router.toNamed(QStringLiteral("/page/2"));
        PageState viewOwned;
        registry.putTagged(QStringLiteral("two"), &viewOwned, false);

        QCOMPARE(registry.find<PageState>(), &viewOwned);
        QCOMPARE(registry.get<PageState>(), &viewOwned);
        QVERIFY(registry.isRegistered<PageState>());
        QCOMPARE(registry.findTagged<PageState>(QStringLiteral("one")), below.data());

        // The top page closes: its controller is closed and forgotten, but
        // not deleted (its view owns it).
        QVERIFY(router.back());
        settle();
        QVERIFY(viewOwned.closed);
        QCOMPARE(registry.findTagged<PageState>(QStringLiteral("two")), nullptr);
        QCOMPARE(registry.find<PageState>(), below.data());

        // An untagged instance comes first.
        PageState *shared = registry.put(new PageState);
        QCOMPARE(registry.find<PageState>(), shared);
        registry.remove<PageState>();

        // The page below goes: its controller is closed and deleted.
        router.offAll(QStringLiteral("/page/3"));
        settle();
        QVERIFY(below.isNull());
        QVERIFY(!registry.isRegistered<PageState>());
    }
};

QTEST_GUILESS_MAIN(TestControllerRegistry)
#include "tst_controller_registry.moc"
