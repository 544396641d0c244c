/*
 * Checks the service registry, a process-wide store that hands out one shared object per type.
 * Services go in ready-made or as a factory that runs on first lookup, and the store is reset
 * before each test.
 */
#include "toolkit/service_registry.h"

#include <QTest>

namespace {
struct Greeter
{
    virtual ~Greeter() = default;
    virtual QString greet() const = 0;
};
struct PersianGreeter : Greeter
{
    QString greet() const override { return QStringLiteral("سلام"); }
};
struct Counter
{
    // Static, so it outlives a single test; the lazy test sets it to zero before counting.
    static inline int built = 0;
    Counter() { ++built; }
};
}

class TestServiceRegistry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { ServiceRegistry::instance().reset(); }

    void lookupOfMissingTypeFails()
    {
        QVERIFY(!locator().isRegistered<Greeter>());
        QVERIFY_THROWS_EXCEPTION(ServiceNotRegistered, locator().get<Greeter>());
    }

    void implementationUnderItsInterface()
    {
        locator().put<Greeter>(std::make_shared<PersianGreeter>());
        QVERIFY(locator().isRegistered<Greeter>());
        QCOMPARE(locator().get<Greeter>().greet(), QStringLiteral("سلام"));
        // Comparing addresses shows that lookups return the same object, not copies.
        QCOMPARE(&locator().get<Greeter>(), &locator().get<Greeter>());
    }

    void lazyFactoryBuildsOnceOnFirstLookup()
    {
        Counter::built = 0;
        locator().putLazy<Counter>([] { return std::make_shared<Counter>(); });
        QVERIFY(locator().isRegistered<Counter>());
        QCOMPARE(Counter::built, 0);
        Counter *first = &locator().get<Counter>();
        Counter *second = &locator().get<Counter>();
        QCOMPARE(Counter::built, 1);
        QCOMPARE(first, second);
    }

    // An exception from the factory reaches the caller and must not use up the registration: call
    // 1 throws, call 2 builds, so calls ends at 2.
    void failingFactoryIsTriedAgain()
    {
        int calls = 0;
        locator().putLazy<Counter>([&calls]() -> std::shared_ptr<Counter> {
            if (++calls == 1)
                throw std::runtime_error("not yet");
            return std::make_shared<Counter>();
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, locator().get<Counter>());
        locator().get<Counter>();
        QCOMPARE(calls, 2);
    }
};

QTEST_GUILESS_MAIN(TestServiceRegistry)
#include "tst_service_registry.moc"
