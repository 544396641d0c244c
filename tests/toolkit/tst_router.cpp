/*
 * Drives the router and the controller registry through their process-wide instances and checks
 * the page stack, the emitted signals and which controllers survive. State is emptied and one
 * small route table installed before each test, so no test builds on another. Navigation tests
 * compare the names on the stack; lifetime tests hold controllers in QPointer, so a deletion shows
 * as null, and flush deferred deletes before relying on survival. The last tests suspend
 * coroutines on a route id and watch when the removal of that page resumes them.
 */
#include "toolkit/controller_registry.h"
#include "toolkit/router.h"
#include "tests/support/run_task.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// The registry looks controllers up by type, so each role in the lifetime tests needs a class of
// its own; two instances of one class would replace each other.
class PageController : public QObject
{
    Q_OBJECT
};
class SharedController : public QObject
{
    Q_OBJECT
};
class GlobalController : public QObject
{
    Q_OBJECT
};

// An entry holds a pattern, a screen name and an optional function that builds the screen's
// arguments from the match. Only the join route has one: it passes on code, which arrives in the
// query, as params holds path and query values together.
void installTable()
{
    Router::instance().setRoutes({
        {QStringLiteral("/"), QStringLiteral("SplashScreen"), {}},
        {QStringLiteral("/home"), QStringLiteral("HomeScreen"), {}},
        {QStringLiteral("/detail/:tag"), QStringLiteral("DetailPage"), {}},
        {QStringLiteral("/watch-party/join"), QStringLiteral("WatchPartyJoinPage"),
         [](const RouteMatch &m) { return QVariantMap{{QStringLiteral("code"), m.params.value("code")}}; }},
        {QStringLiteral("/watch-party/lobby/:id"), QStringLiteral("WatchPartyLobbyPage"), {}},
    });
}

// Names run from the bottom page to the current one, so the last can be compared with
// currentRoute().
QStringList stackNames()
{
    QStringList names;
    for (const RouteEntry &e : Router::instance().stack())
        names << e.name;
    return names;
}
} // namespace

class TestRouter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each data row too, not just before each test function. Without
    // that, pages left by one row would show up in the stack the next row compares.
    void init()
    {
        ControllerRegistry::instance().clear();
        Router::instance().resetForTest();
        installTable();
    }

    // An empty pattern marks a location that must not match; the params of such a row are not
    // compared.
    void matching_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QVariantMap>("params");
        QTest::newRow("root") << "/" << "/" << QVariantMap{};
        QTest::newRow("plain") << "/home" << "/home" << QVariantMap{};
        // The path has to be split before it is decoded: %2F then becomes a slash inside the value
        // "a/b c". Decoding first would yield three segments, which this pattern refuses, as the
        // "extra segment" row shows.
        QTest::newRow("parameter decoded") << "/detail/a%2Fb%20c" << "/detail/:tag"
                                           << QVariantMap{{"tag", "a/b c"}};
        QTest::newRow("persian parameter") << "/detail/%D9%81%DB%8C%D9%84%D9%85" << "/detail/:tag"
                                           << QVariantMap{{"tag", QStringLiteral("فیلم")}};
        // The query takes no part in choosing the pattern, but its decoded values land in the same
        // map as path parameters.
        QTest::newRow("query") << "/watch-party/join?code=AB%20CD&x=1" << "/watch-party/join"
                               << QVariantMap{{"code", "AB CD"}, {"x", "1"}};
        QTest::newRow("parameter and query") << "/watch-party/lobby/42?from=link" << "/watch-party/lobby/:id"
                                             << QVariantMap{{"id", "42"}, {"from", "link"}};
        // A parameter must have a value: the pattern does not accept an empty last segment as an
        // empty tag.
        QTest::newRow("empty parameter") << "/detail/" << "" << QVariantMap{};
        QTest::newRow("extra segment") << "/detail/a/b" << "" << QVariantMap{};
        QTest::newRow("unknown") << "/nowhere" << "" << QVariantMap{};
    }
    void matching()
    {
        QFETCH(QString, location);
        QFETCH(QString, pattern);
        QFETCH(QVariantMap, params);
        QVariantMap found;
        // The result is null when no pattern fits; the comparison below turns that into an empty
        // string to meet the row's empty pattern.
        const RouteDefinition *route = Router::instance().match(location, &found);
        QCOMPARE(route ? route->pattern : QString(), pattern);
        if (route)
            QCOMPARE(found, params);
        // Navigation agrees with matching.
        QCOMPARE(Router::instance().toNamed(location), !pattern.isEmpty());
    }

    void screenArgumentsComeFromTheRoute()
    {
        QVERIFY(Router::instance().toNamed(QStringLiteral("/watch-party/join?code=XY12")));
        QCOMPARE(Router::instance().current()->screenArguments.value("code").toString(), QStringLiteral("XY12"));
        QCOMPARE(Router::instance().current()->screen, QStringLiteral("WatchPartyJoinPage"));
    }

    // A script step is a verb, then an optional argument after the first space. The expected stack
    // must not be empty, because verbs() reads its last name.
    void verbs_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("stack");
        QTest::newRow("push stacks") << QStringList{"to /", "to /home", "to /detail/a"}
                                     << QStringList{"/", "/home", "/detail/a"};
        // Going to the current location again stacks a second page by default; the "once" verb in
        // the next row passes true as the third argument of toNamed() to prevent it.
        QTest::newRow("same detail twice stacks two pages") << QStringList{"to /", "to /detail/a", "to /detail/a"}
                                                            << QStringList{"/", "/detail/a", "/detail/a"};
        QTest::newRow("duplicate prevented on request") << QStringList{"to /", "to /detail/a", "once /detail/a"}
                                                        << QStringList{"/", "/detail/a"};
        QTest::newRow("off replaces the top") << QStringList{"to /", "to /detail/a", "off /home"}
                                              << QStringList{"/", "/home"};
        QTest::newRow("off is a no-op when current") << QStringList{"to /", "to /home", "off /home"}
                                                     << QStringList{"/", "/home"};
        QTest::newRow("offAll replaces the stack") << QStringList{"to /", "to /home", "to /detail/a", "all /home"}
                                                   << QStringList{"/home"};
        // Traced: /home, then /SupportPage on top, back to /home, then /NewsPage. The script gives
        // the bare class name, and the entry's name has a slash in front.
        QTest::newRow("direct push named by class") << QStringList{"to /home", "push SupportPage", "back", "push NewsPage"}
                                                    << QStringList{"/home", "/NewsPage"};
        QTest::newRow("direct push replacing the stack") << QStringList{"to /", "to /home", "only GateScreen"}
                                                         << QStringList{"/GateScreen"};
        // Both back steps find a single page on the stack and must leave it there.
        QTest::newRow("back keeps the last page") << QStringList{"to /", "back", "back"} << QStringList{"/"};
        QTest::newRow("unknown route changes nothing") << QStringList{"to /", "to /nowhere", "off /nowhere"}
                                                       << QStringList{"/"};
    }
    void verbs()
    {
        QFETCH(QStringList, script);
        QFETCH(QStringList, stack);
        auto &router = Router::instance();
        for (const QString &step : script) {
            const QString verb = step.section(QLatin1Char(' '), 0, 0);
            // Takes everything from the second word on, which is empty for "back". A verb that is
            // missing from the chain below would be passed over silently, so a new one needs a
            // branch here.
            const QString arg = step.section(QLatin1Char(' '), 1);
            if (verb == QLatin1String("to"))
                router.toNamed(arg);
            else if (verb == QLatin1String("once"))
                router.toNamed(arg, {}, true);
            else if (verb == QLatin1String("off"))
                router.off(arg);
            else if (verb == QLatin1String("all"))
                router.offAll(arg);
            else if (verb == QLatin1String("push"))
                router.push(arg, arg);
            else if (verb == QLatin1String("only"))
                router.pushAndRemoveAll(arg, arg);
            else if (verb == QLatin1String("back"))
                router.back();
        }
        QCOMPARE(stackNames(), stack);
        QCOMPARE(router.currentRoute(), stack.last());
    }

    // Caller arguments and path parameters reach the view as separate maps: tag is in both here,
    // while deepLinking must appear only under arguments.
    void argumentsTravelWithThePage()
    {
        const QVariantMap args{{"tag", "abc"}, {"deepLinking", true}};
        QSignalSpy pushed(&Router::instance(), &Router::pushed);
        Router::instance().toNamed(QStringLiteral("/detail/abc"), args);
        QCOMPARE(pushed.count(), 1);
        // The first emission's first argument is the page, described as a map.
        const QVariantMap page = pushed.first().first().toMap();
        QCOMPARE(page.value("arguments").toMap(), args);
        QCOMPARE(page.value("params").toMap(), (QVariantMap{{"tag", "abc"}}));
        QCOMPARE(page.value("screen").toString(), QStringLiteral("DetailPage"));
    }

    void controllersDieWithTheirRouteUnlessPermanent()
    {
        auto &router = Router::instance();
        auto &controllers = ControllerRegistry::instance();
        // Put while no route is current: stays.
        QPointer<GlobalController> early = controllers.put(new GlobalController);
        router.toNamed(QStringLiteral("/home"));
        router.toNamed(QStringLiteral("/detail/a"));
        QPointer<PageController> page = controllers.put(new PageController);
        // The second argument marks the controller as permanent, so it stays although it is put
        // under the same page as the unmarked one.
        QPointer<SharedController> shared = controllers.put(new SharedController, true);
        router.toNamed(QStringLiteral("/detail/b"));
        QVERIFY(controllers.isRegistered<PageController>());
        QCOMPARE(controllers.find<PageController>(), page.data());

        // Leaving an unrelated page keeps them.
        router.back();
        QVERIFY(controllers.isRegistered<PageController>());

        // Leaving the page they were put under releases the unmarked one.
        router.off(QStringLiteral("/home"));
        QVERIFY(!controllers.isRegistered<PageController>());
        QCOMPARE(controllers.find<PageController>(), nullptr);
        // The registry forgets the controller at once, but the object may be deleted only later by
        // the event loop, hence the retrying check.
        QTRY_VERIFY(page.isNull());
        QVERIFY(controllers.isRegistered<SharedController>());
        QVERIFY(controllers.isPermanent<SharedController>());
        QVERIFY(controllers.isRegistered<GlobalController>());

        router.offAll(QStringLiteral("/"));
        // Runs pending deletions first; otherwise a controller already condemned would still look
        // alive in the checks below. The two entries left are the permanent one and the one put
        // before any route.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!shared.isNull());
        QVERIFY(!early.isNull());
        QCOMPARE(controllers.size(), std::size_t(2));
    }

    // Lazy and detached registrations outlive the route they were made under;
    // a forced delete runs the close step, and a lazy one is built again.
    void lazyAndDetachedControllersFollowTheirOwner()
    {
        auto &router = Router::instance();
        auto &controllers = ControllerRegistry::instance();
        router.toNamed(QStringLiteral("/home"));
        router.toNamed(QStringLiteral("/detail/a"));
        int built = 0;
        controllers.putLazy<PageController>([&built] {
            ++built;
            return new PageController;
        });
        QPointer<SharedController> detached = controllers.putDetached(new SharedController);
        QVERIFY(controllers.isRegistered<PageController>());
        // find() never runs the factory, so a lazy type can be registered and still have no
        // instance. The first get() builds it and later calls return the same object.
        QCOMPARE(controllers.find<PageController>(), nullptr);
        QPointer<PageController> first = controllers.get<PageController>();
        QCOMPARE(controllers.get<PageController>(), first.data());
        QCOMPARE(built, 1);

        router.back();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first.isNull());
        QVERIFY(!detached.isNull());

        // The deletion happens inside the call, so the pointer is null with no event loop turn.
        // The factory stays registered, and the next get() builds a second instance.
        controllers.forceDelete<PageController>();
        QVERIFY(first.isNull());
        QVERIFY(controllers.isRegistered<PageController>());
        QVERIFY(controllers.get<PageController>() != nullptr);
        QCOMPARE(built, 2);

        // Counts its closings through a pointer because the object itself is gone by the time the
        // count is read.
        struct Closing : QObject, ClosableController
        {
            int *closed;
            explicit Closing(int *c) : closed(c) {}
            void onClose() override { ++*closed; }
        };
        int closed = 0;
        controllers.put(new Closing(&closed));
        controllers.forceDelete<Closing>();
        QCOMPARE(closed, 1);
        QVERIFY(!controllers.isRegistered<Closing>());
        controllers.forceDelete<SharedController>();
        QVERIFY(detached.isNull());
    }

    // A new page can take the place of a page below the top together with
    // everything above it.
    void offFromReplacesThePageAndWhatIsAbove()
    {
        auto &router = Router::instance();
        router.toNamed(QStringLiteral("/home"));
        router.toNamed(QStringLiteral("/detail/a"));
        // Pages are addressed by id, not by name or position, so the id is taken while the page is
        // still on top.
        const int middle = router.currentRouteId();
        router.toNamed(QStringLiteral("/detail/b"));
        QSignalSpy replaced(&router, &Router::replacedFrom);
        QSignalSpy removed(&router, &Router::routeRemoved);
        QVERIFY(router.offFrom(middle, QStringLiteral("/detail/c")));
        QCOMPARE(router.depth(), 2);
        QCOMPARE(router.currentRoute(), QStringLiteral("/detail/c"));
        QCOMPARE(replaced.count(), 1);
        QCOMPARE(replaced.first().at(1).toInt(), 1);
        // One signal for each page that went: /detail/a and /detail/b. The new page sits directly
        // on /home, which gives the depth of 2.
        QCOMPARE(removed.count(), 2);
        // The id left the stack with its page, so a second use is refused and nothing is pushed.
        QVERIFY(!router.offFrom(middle, QStringLiteral("/detail/d")));
    }

    // One untagged instance is kept per type: the second put() deletes the first before it
    // returns, which the immediate null check proves.
    void puttingAnotherInstanceReplacesTheFirst()
    {
        auto &controllers = ControllerRegistry::instance();
        QPointer<PageController> first = controllers.put(new PageController);
        auto *second = controllers.put(new PageController);
        QVERIFY(first.isNull());
        QCOMPARE(controllers.find<PageController>(), second);
        controllers.remove<PageController>();
        QVERIFY(!controllers.isRegistered<PageController>());
    }

    void untilRemovedWaitsForThePage()
    {
        auto &router = Router::instance();
        router.toNamed(QStringLiteral("/home"));
        router.toNamed(QStringLiteral("/detail/a"));
        const int id = router.currentRouteId();
        const auto closed = startTask(router.untilRemoved(id));
        router.toNamed(QStringLiteral("/detail/b"));
        // Removes only /detail/b, above the awaited page. Events are processed before the check so
        // that a wrongly queued completion would have time to show.
        router.back();
        QCoreApplication::processEvents();
        QVERIFY(!closed->done);
        router.back();
        QTRY_VERIFY(closed->done);
    }

    // A page replaced in place ends the wait at once, inside the removal:
    // the waiter goes on while the router is still announcing it, and the
    // next removals reach nobody that is gone.
    void untilRemovedEndsWhenThePageIsReplaced()
    {
        auto &router = Router::instance();
        router.toNamed(QStringLiteral("/home"));
        router.toNamed(QStringLiteral("/detail/a"));
        const int id = router.currentRouteId();
        // Counted by the waits themselves, which share the count.
        const auto ended = std::make_shared<int>(0);
        for (int i = 0; i < 3; ++i) {
            // The id and the count are parameters, not captures: a coroutine copies its parameters
            // into its frame, while captures would die with this temporary lambda at the end of
            // the statement, before the wait resumes.
            [](int routeId, std::shared_ptr<int> count) -> QCoro::Task<> {
                co_await Router::instance().untilRemoved(routeId);
                ++*count;
            }(id, ended);
        }
        router.off(QStringLiteral("/detail/b"));
        // Checked without processing events, so all three waits must have been resumed inside
        // off().
        QCOMPARE(*ended, 3);
        // The first call removes /detail/b and the second finds only /home. Neither may resume a
        // finished wait, so the count stays at 3.
        router.back();
        router.back();
        QCoreApplication::processEvents();
        QCOMPARE(*ended, 3);
    }
};

QTEST_GUILESS_MAIN(TestRouter)
#include "tst_router.moc"
