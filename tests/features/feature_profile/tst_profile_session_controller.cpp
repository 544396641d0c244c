/*
 * Tests how the session controller loads profiles when answers are late, missing or overlapping,
 * without real waiting. Slots script the fake service, write a stored profile id if they need one,
 * call startLoad() and then move the fake clock with pass() until the load should have ended. What
 * is left in the list, the error text, the limit and the active profile is then compared. init()
 * builds the store contents, clock, fakes and controller afresh, so slots do not depend on each
 * other.
 */
#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "app/features/feature_profile/presentation/profile_session_controller.h"
#include "platform/key_value_store.h"
#include "tests/features/feature_profile/fake_profiles_service.h"
#include "tests/support/fake_clock.h"
#include "tests/support/run_task.h"
#include "tests/support/test_services.h"

#include <QSignalSpy>
#include <QTest>

// Makes the answer list a metatype, as needed for the column of that type in loadOutcomes.
Q_DECLARE_METATYPE(QList<FakeProfilesService::ProfilesAnswer>)

namespace {
class FixedSession : public SessionPresence
{
public:
    // Stays true in these tests, so the loads run as for a signed-in account.
    bool present = true;
    bool hasSession() const override { return present; }
};

// Keeps the order of the list, so comparing ids checks the order as well.
QStringList idsOf(const QList<V2Profile> &profiles)
{
    QStringList ids;
    for (const V2Profile &profile : profiles)
        ids << profile.id;
    return ids;
}
} // namespace

// Loading the account's profiles with bounded waits, the placeholder and the
// overlap of loads, against a scripted profiles service and a fake clock.
class TestProfileSessionController : public QObject
{
    Q_OBJECT

    std::optional<FakeClock> clock;
    // Shared with the locator, which lets a slot change the scripted answers after the controller
    // has been built, even between two loads.
    std::shared_ptr<FakeProfilesService> service;
    std::shared_ptr<FixedSession> session;
    std::unique_ptr<ProfileSessionController> controller;
    bool loadDone = false;

    // Waits until the write is done, so a load started next finds the value.
    void put(const QString &key, const QVariant &value) { runTask(localStoreWrite(key, value)); }

    // Starts a load, noting when it ends.
    void startLoad()
    {
        loadDone = false;
        // The controller and the flag are passed as parameters because those are copied into the
        // coroutine's frame; captures would die with the temporary lambda at the first suspension.
        // The task is dropped on purpose: a QCoro task starts at once and goes on without its
        // handle.
        [](ProfileSessionController *c, bool *done) -> QCoro::Task<> {
            co_await c->loadProfiles();
            *done = true;
        }(controller.get(), &loadDone);
    }
    // Moves the clock by `ms` in small steps.
    void pass(qint64 ms)
    {
        // Events are processed after each 100 ms, so a resumed load can start its next wait before
        // the clock moves on; one big jump would skip such chained waits. A value between steps is
        // rounded up: 250 moves the clock by 300.
        for (qint64 moved = 0; moved < ms; moved += 100) {
            clock->advance(100);
            QCoreApplication::processEvents();
        }
    }

private Q_SLOTS:
    void initTestCase() { KeyValueStore::instance().initInMemory(); }
    // The order matters: the core services come first, then the fakes are put into the locator,
    // and the controller is built last so that it finds them.
    void init()
    {
        installCoreServices();
        // The store is one instance for the whole run, so ids left by an earlier slot would
        // otherwise reach this one.
        KeyValueStore::instance().clear();
        clock.emplace();
        service = std::make_shared<FakeProfilesService>();
        locator().put<V2ProfilesService>(service);
        session = putSeam<SessionPresence>(std::make_shared<FixedSession>());
        controller = std::make_unique<ProfileSessionController>(nullptr);
    }
    void cleanup()
    {
        // The controller is destroyed before the fake clock it has been running on.
        controller.reset();
        clock.reset();
    }

    void loadsLimitAvatarsAndProfiles()
    {
        service->avatarList = {V2ProfileAvatar{"av1", "ماه", "http://127.0.0.1/a.png"}};
        // An answer is a delay in milliseconds and a list; `std::nullopt` in place of the list is
        // a failed call.
        service->profileAnswers = {{300, QList<V2Profile>{makeProfile("pf_1", "نیلا"), makeProfile("pf_2", "بردیا")}}};
        put(StoredKeys::v2ProfileId, QStringLiteral("pf_2"));
        startLoad();
        QVERIFY(controller->loading());
        // Until the server's limit arrives, 1 is in force; it becomes 3 once the load is through.
        QCOMPARE(controller->maxProfiles(), 1);
        pass(400);
        QVERIFY(loadDone);
        QVERIFY(!controller->loading());
        QCOMPARE(controller->maxProfiles(), 3);
        QCOMPARE(controller->avatars()->count(), 1);
        QCOMPARE(idsOf(controller->profileList()), (QStringList{"pf_1", "pf_2"}));
        // The stored id decides the active profile, not the position: pf_2 is second in the list.
        QCOMPARE(controller->active()->id, QStringLiteral("pf_2"));
        QVERIFY(controller->errorText().isNull());
        QVERIFY(controller->canAddProfile());
    }

    // Step by step: what the list, the text, the limit and the profile in
    // use end as.
    void loadOutcomes_data()
    {
        // `duration` is how far the clock moves before checking, so it has to cover the waits a
        // row causes. Rows in which both tries end alike script a single answer.
        QTest::addColumn<QList<FakeProfilesService::ProfilesAnswer>>("answers");
        QTest::addColumn<qint64>("limitDelay");
        QTest::addColumn<QString>("storedId");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("max");
        using Answers = QList<FakeProfilesService::ProfilesAnswer>;
        const QList<V2Profile> one{makeProfile("pf_1", "نیلا")};
        // The placeholder takes its id from the store and counts as a profile: the list ends as
        // pf_9, and 1 is below 3, so adding stays possible.
        QTest::newRow("empty list with a stored id: placeholder")
            << Answers{{0, QList<V2Profile>{}}} << qint64(0) << "pf_9" << qint64(200) << QStringList{"pf_9"}
            << ProfileSessionController::slowConnectionText << 3;
        QTest::newRow("empty list without an id: no text")
            << Answers{{0, QList<V2Profile>{}}} << qint64(0) << "" << qint64(200) << QStringList{} << QString() << 3;
        // The answer would take 20000 ms per try, 40000 for two, yet the load must be over by
        // 25000: each try is cut off before its answer comes.
        QTest::newRow("both tries time out without an id")
            << Answers{{20000, one}} << qint64(0) << "" << qint64(25000) << QStringList{}
            << ProfileSessionController::loadFailedText << 3;
        QTest::newRow("both tries fail with an id: placeholder")
            << Answers{{0, std::nullopt}} << qint64(0) << "pf_1" << qint64(1000) << QStringList{"pf_1"}
            << ProfileSessionController::slowConnectionText << 3;
        QTest::newRow("second try succeeds")
            << Answers{{0, std::nullopt}, {0, one}} << qint64(0) << "" << qint64(1000) << QStringList{"pf_1"}
            << QString() << 3;
        // The limit would need 60000 ms, but the load ends within 7000 and falls back to 1. With
        // one profile listed, 1 < 1 is false and adding is off.
        QTest::newRow("limit times out: 1")
            << Answers{{0, one}} << qint64(60000) << "" << qint64(7000) << QStringList{"pf_1"} << QString() << 1;
    }
    void loadOutcomes()
    {
        QFETCH(QList<FakeProfilesService::ProfilesAnswer>, answers);
        QFETCH(qint64, limitDelay);
        QFETCH(QString, storedId);
        QFETCH(qint64, duration);
        QFETCH(QStringList, ids);
        QFETCH(QString, error);
        QFETCH(int, max);
        service->profileAnswers = answers;
        service->limitDelayMs = limitDelay;
        if (!storedId.isEmpty())
            put(StoredKeys::v2ProfileId, storedId);
        startLoad();
        pass(duration);
        QVERIFY(loadDone);
        QCOMPARE(idsOf(controller->profileList()), ids);
        QCOMPARE(controller->errorText(), error);
        QCOMPARE(controller->maxProfiles(), max);
        QCOMPARE(controller->canAddProfile(), ids.size() < max);
        QVERIFY(!controller->loading());
    }

    void nonMatchingIdKeepsTheActiveProfile()
    {
        service->profileAnswers = {{0, QList<V2Profile>{makeProfile("pf_1", "نیلا")}}};
        put(StoredKeys::v2ProfileId, QStringLiteral("pf_1"));
        startLoad();
        pass(200);
        QCOMPARE(controller->active()->id, QStringLiteral("pf_1"));
        // The second load returns pf_2 only, so neither the stored id nor the active one is in the
        // list; the active profile from the first load must survive.
        put(StoredKeys::v2ProfileId, QStringLiteral("pf_gone"));
        service->profileAnswers = {{0, QList<V2Profile>{makeProfile("pf_2", "بردیا")}}};
        startLoad();
        pass(200);
        QVERIFY(loadDone);
        QCOMPARE(controller->active()->id, QStringLiteral("pf_1"));
    }

    // The load started first answers last: its list is dropped, and
    // `loading` ends with the latest load.
    void olderLoadFinishingLastChangesNothing()
    {
        service->profileAnswers = {{3000, QList<V2Profile>{makeProfile("pf_old", "قدیمی")}}};
        startLoad();
        pass(100);
        service->profileAnswers = {{500, QList<V2Profile>{makeProfile("pf_1", "نیلا"), makeProfile("pf_new", "تازه")}}};
        // Starts the call count over, so the second load is served from the start of its own
        // script.
        service->profileCalls = 0;
        // Must be read before startLoad(), which clears the flag both loads share.
        bool firstDone = loadDone;
        startLoad();
        // The clock now stands at 800: the second load, due 500 after its start at 100, is done,
        // while the first is still waiting for 3000.
        pass(700);
        QVERIFY(loadDone);
        QVERIFY(!firstDone);
        QVERIFY(!controller->loading());
        QCOMPARE(idsOf(controller->profileList()), (QStringList{"pf_1", "pf_new"}));
        // Brings the clock to 3800, past the first load's answer, which must alter neither the
        // list nor `loading`.
        pass(3000);
        QCOMPARE(idsOf(controller->profileList()), (QStringList{"pf_1", "pf_new"}));
        QVERIFY(!controller->loading());
    }

    // The placeholder keeps what was last seen of the stored profile, so a
    // locked kids profile stays locked and kids while the list is slow.
    void placeholderKeepsLockAndType()
    {
        service->profileAnswers = {{0, QList<V2Profile>{makeProfile("pf_2", "بردیا", true, true)}}};
        put(StoredKeys::v2ProfileId, QStringLiteral("pf_2"));
        startLoad();
        pass(200);
        QCOMPARE(localStoreRead(StoredKeys::v2ProfileLocked), QVariant(true));
        QCOMPARE(localStoreText(StoredKeys::v2ProfileType), QStringLiteral("kids"));

        // With the calls failing, the lock and the type can come just from what the first load
        // stored.
        service->profileAnswers = {{0, std::nullopt}};
        startLoad();
        pass(1000);
        QVERIFY(loadDone);
        QCOMPARE(controller->errorText(), ProfileSessionController::slowConnectionText);
        // value(0) yields a default profile when the list is empty, so a missing placeholder fails
        // the id check below instead of reading out of range.
        const V2Profile placeholder = controller->profileList().value(0);
        QCOMPARE(placeholder.id, QStringLiteral("pf_2"));
        QVERIFY(placeholder.isLocked);
        QCOMPARE(placeholder.type, QStringLiteral("kids"));
    }

    void selectStoresTheProfileAndWhatWasSeen()
    {
        // The spy is connected before the selection so that it catches the signal; one selection
        // must emit it exactly once.
        QSignalSpy changed(controller.get(), &ProfileSessionController::activeProfileChanged);
        // No load has run here: selecting works from the given profile alone and stores its id,
        // lock and type, the same keys the placeholder is built from.
        QVERIFY(runTask(controller->selectProfile(makeProfile("pf_3", "کوچولو", true, true))));
        QCOMPARE(localStoreAsText(StoredKeys::v2ProfileId), QStringLiteral("pf_3"));
        QCOMPARE(localStoreRead(StoredKeys::v2ProfileLocked), QVariant(true));
        QCOMPARE(localStoreText(StoredKeys::v2ProfileType), QStringLiteral("kids"));
        QCOMPARE(controller->active()->id, QStringLiteral("pf_3"));
        QCOMPARE(controller->activeProfile().toMap().value("isKids"), QVariant(true));
        QCOMPARE(changed.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestProfileSessionController)
#include "tst_profile_session_controller.moc"
