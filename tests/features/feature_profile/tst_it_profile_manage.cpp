/*
 * Drives the profile management controller's actions to their end, with a sandbox server behind it
 * and scripted dialog answers in front. A slot that needs the page calls openPage(), sets
 * `dialogs->answer`, runs one action, then checks the requests counted by path, the controller's
 * list and the snack text. The stage starts before each slot and stops after it, so profile
 * changes and requests are judged per slot. The breakpoint slot calls the layout rules directly
 * and opens no page.
 */
#include "app/core/routes/app_routes.h"
#include "app/features/feature_profile/presentation/profile_choose_page_controller.h"
#include "app/features/feature_profile/presentation/profile_manage_page_controller.h"
#include "app/features/feature_profile/presentation/profile_session_controller.h"
#include "tests/support/fake_dialog_presenter.h"
#include "tests/support/profile_pages_stage.h"
#include "tests/support/test_services.h"
#include "toolkit/router.h"

#include <QTest>

#include <memory>

// The management page's actions against the sandbox, with scripted dialog
// answers; and the layout breakpoints of the management and choose pages.
class TestItProfileManage : public QObject
{
    Q_OBJECT

    ProfilePagesStage stage;
    // Bound to a part of `stage`, so `stage` has to stay declared above it: members are
    // initialised in the order of declaration.
    SandboxApi &api = stage.api();
    std::shared_ptr<FakeDialogPresenter> dialogs;
    std::unique_ptr<ProfileManagePageController> page;

    // Must run first in a slot that uses `page` or `dialogs`. The list is loaded to its end here,
    // because rowOf() and profile() read it at once.
    void openPage()
    {
        // The choose page goes underneath the management page, so that closing the latter has
        // somewhere to land; saveChangesReloadsAndCloses checks for that route.
        Router::instance().offAll(AppRoutes::profileChoose);
        Router::instance().toNamed(AppRoutes::profileManage);
        page = std::make_unique<ProfileManagePageController>();
        page->setPage(Router::instance().currentEntry());
        runTask(page->session()->loadProfiles());
        QCOMPARE(page->session()->profiles()->count(), 3);
        // A new presenter for each opening, so `shown` starts empty and `shown.first()` is this
        // slot's own first dialog.
        dialogs = putSeam<DialogPresenter>(std::make_shared<FakeDialogPresenter>());
    }
    int rowOf(const QString &id) const { return page->session()->profiles()->indexOf(id); }
    // Finds the row anew on each call, so a call after an action shows the list as it is then. The
    // result is a copy, which stays intact while an action changes the list. The id must be
    // listed, as the result of at() is dereferenced.
    V2Profile profile(const QString &id) const { return *page->session()->profiles()->at(rowOf(id)); }
    int count(const QString &path) const { return int(api.requests(path).size()); }

private Q_SLOTS:
    // A failure here makes QTest skip the slots, so a sandbox that did not start is reported once,
    // with its own error.
    void initTestCase()
    {
        QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error()));
        registerAppRoutes(Router::instance());
    }
    void init() { stage.start(); }
    void cleanup()
    {
        // The controller goes while the stage is still up, before what it works with is stopped.
        page.reset();
        stage.stop();
    }

    // Each pair of widths straddles one breakpoint. The wide layout begins above 600, while the
    // grid already gains its third column at 600 itself. At 760 the card drops from full width to
    // 374: two such cards take 748 and leave 12.
    void layoutBreakpoints()
    {
        QVERIFY(!ProfileLayoutRules::manageWideLayout(600));
        QVERIFY(ProfileLayoutRules::manageWideLayout(601));
        QCOMPARE(ProfileLayoutRules::manageCardWidth(759), 759.0);
        QCOMPARE(ProfileLayoutRules::manageCardWidth(760), 374.0);
        QCOMPARE(ProfileLayoutRules::gridColumns(599), 2);
        QCOMPARE(ProfileLayoutRules::gridColumns(600), 3);
        QCOMPARE(ProfileLayoutRules::gridColumns(899), 3);
        QCOMPARE(ProfileLayoutRules::gridColumns(900), 4);
        QCOMPARE(ProfileLayoutRules::gridRowGap(599), 20.0);
        QCOMPARE(ProfileLayoutRules::gridTileHeight(600), 200.0);
    }

    // Locking needs exactly 4 characters; anything else, or cancelling,
    // sends nothing and says nothing.
    void lockAnswers_data()
    {
        // An invalid QVariant plays the cancelled dialog; the other rows carry the typed text.
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<int>("setPins");
        QTest::newRow("cancelled") << QVariant() << 0;
        QTest::newRow("three digits") << QVariant(QStringLiteral("123")) << 0;
        QTest::newRow("four digits") << QVariant(QStringLiteral("1357")) << 1;
    }
    void lockAnswers()
    {
        QFETCH(QVariant, answer);
        QFETCH(int, setPins);
        openPage();
        dialogs->answer = answer;
        runTask(page->_toggleLock(profile("pf_1001")));
        QCOMPARE(dialogs->shown.size(), 1);
        QCOMPARE(dialogs->shown.first().properties.value("title").toString(),
                 ProfileManagePageController::newPinPrompt);
        QCOMPARE(count("/api/profiles/pf_1001/set-pin"), setPins);
        // Looked up again after the action: the rows that send nothing must leave the profile
        // unlocked, and 1357 must show as locked in the list.
        QCOMPARE(profile("pf_1001").isLocked, setPins == 1);
        if (setPins)
            QCOMPARE(jsonBodyOf(api.onlyRequest("/api/profiles/pf_1001/set-pin"))["pin"].toString(),
                     QStringLiteral("1357"));
    }

    // The server judges the pin when unlocking: a refusal brings the error snack and leaves the
    // lock on, and 4826 then takes it off.
    void unlockEmptyIsSentAndRefused()
    {
        openPage();
        dialogs->answer = QString(QLatin1String(""));
        runTask(page->_toggleLock(profile("pf_1002")));
        // Read before the second try, which sends to the same path again.
        QCOMPARE(jsonBodyOf(api.onlyRequest("/api/profiles/pf_1002/remove-pin"))["pin"].toString(), QString());
        QCOMPARE(stage.snackShown(), QStringLiteral("خطا: رمز نادرست است"));
        QVERIFY(profile("pf_1002").isLocked);

        dialogs->answer = QStringLiteral("4826");
        runTask(page->_toggleLock(profile("pf_1002")));
        QVERIFY(!profile("pf_1002").isLocked);
    }

    void deleteOnlyWhenConfirmed()
    {
        openPage();
        dialogs->answer = false;
        runTask(page->_confirmDelete(profile("pf_1003")));
        QCOMPARE(count("/api/profiles/pf_1003"), 0);
        QCOMPARE(dialogs->shown.first().properties.value("profileName").toString(), QStringLiteral("کوچولو"));
        dialogs->answer = true;
        runTask(page->_confirmDelete(profile("pf_1003")));
        QCOMPARE(count("/api/profiles/pf_1003"), 1);
        // Three profiles less one leaves 2, below the limit of 3, so adding is possible again.
        QCOMPARE(page->session()->profiles()->count(), 2);
        QVERIFY(page->session()->canAddProfile());
    }

    // The sandbox account starts with 3 profiles and a limit of 3, and adding needs a count below
    // the limit.
    void atTheLimitNoAddControl()
    {
        openPage();
        QCOMPARE(page->session()->maxProfiles(), 3);
        QVERIFY(!page->session()->canAddProfile());
    }

    void saveChangesReloadsAndCloses()
    {
        openPage();
        runTask(page->_saveChanges());
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::profileChoose);
        QCOMPARE(stage.snackShown(), QStringLiteral("موفق: تغییرات پروفایل‌ها ذخیره شد"));
        QVERIFY(!page->saving());
    }
};

QTEST_MAIN(TestItProfileManage)
#include "tst_it_profile_manage.moc"
