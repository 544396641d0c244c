/*
 * Checks the mature-content onboarding and settings logic by calling controller handlers directly
 * and comparing the stored preferences, the requests logged by the sandbox, the route and the
 * snackbar text. A screen test prepares the device through Prefs, opens a page on the router,
 * attaches a controller to it and then calls the handler. That order matters, because the
 * controller is bound to whatever entry is current when it is made. The router and the sandbox are
 * shared, so both are reset around each test. The year list is checked without a page, under a
 * fixed clock.
 */
#include "app/core/routes/app_routes.h"
#include "app/core/services/local_store.h"
#include "app/core/api/v2_layout_service.h"
#include "app/features/feature_mature_content/presentation/mature_content_controllers.h"
#include "app/core/services/mature_content_preferences_service.h"
#include "tests/support/fake_clock.h"
#include "tests/support/sandbox_session.h"
#include "toolkit/overlay_host.h"
#include "toolkit/router.h"

#include <QTest>

#include <memory>

using Prefs = MatureContentPreferencesService;

namespace {
const QString kV2Path = QStringLiteral("/api/users/me/mature-preferences");

// Reads the text from the properties the overlay host holds, so no visible snackbar is needed. If
// the map has no message, the result is an empty string.
QString snackMessage()
{
    const QVariantMap snack = locator().get<OverlayHost>().snackProperties();
    return snack.value(QStringLiteral("message")).toString();
}
} // namespace

// The onboarding question and the settings screen's handlers against the
// sandbox.
class TestItMatureContentScreens : public QObject
{
    Q_OBJECT

    SandboxApi api;

    // Push the page first: the controller is given the router's current entry, whatever that is.
    // The caller owns the controller, so it can still be queried after its page has closed.
    template<typename Controller>
    std::unique_ptr<Controller> controllerOnTop()
    {
        auto controller = std::make_unique<Controller>();
        controller->setPage(Router::instance().currentEntry());
        return controller;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error()));
        registerAppRoutes(Router::instance());
    }
    // Runs before each test, so preferences and routes are set up again by the test that needs
    // them.
    void init()
    {
        api.start();
        api.useLegacyApi(false);
        api.signIn();
        runTask(localStoreWrite(QStringLiteral("logined"), true));
        Router::instance().resetForTest();
    }
    void cleanup()
    {
        Router::instance().resetForTest();
        api.stop();
    }

    // The list starts 18 years before the current Jalali year and holds 83.
    void yearOptions()
    {
        // The clock stands on the first day of 1404, so the newest eligible year is 1404 - 18 =
        // 1386 and the oldest of the 83 is 1386 - 82 = 1304. One day earlier it would still be
        // 1403 and the list would start at 1385.
        FakeClock clock(QDateTime(QDate(2025, 3, 21), QTime(9, 0))); // 1 Farvardin 1404
        const QVariantList years = MatureContentRules::yearOptions();
        QCOMPARE(years.size(), 83);
        QCOMPARE(years.first(), QVariant(1386));
        QCOMPARE(years.last(), QVariant(1304));
        QVERIFY(MatureContentRules::isEligibleBirthYear(years.first().toInt()));
        QCOMPARE(MatureContentRules::persianDigits(QStringLiteral("1386")), QStringLiteral("۱۳۸۶"));
    }

    void onboardingOffSavesAndGoesHome()
    {
        Router::instance().pushAndRemoveAll("MatureContentOnboardingScreen", "MatureContentOnboardingScreen");
        auto onboarding = controllerOnTop<MatureContentOnboardingController>();
        QVERIFY(onboarding->canContinue());
        // With the switch off, the section's validity and year do not matter, so false and 0 still
        // save.
        runTask(onboarding->_onContinue(false, 0));
        QVERIFY(Prefs().onboardingDone());
        QVERIFY(!Prefs().showMatureContent());
        // The whole body is compared, so a birth year sent along with the refusal would fail here.
        QCOMPARE(jsonBodyOf(api.onlyRequest(kV2Path)),
                 (QJsonObject{{"show_mature_content", false}, {"onboarding_done", true}}));
        QTRY_COMPARE(Router::instance().currentRoute(), AppRoutes::home);
        QTRY_COMPARE(snackMessage(), MatureContentOnboardingController::savedText);
    }

    void onboardingOnNeedsAValidSection()
    {
        Router::instance().pushAndRemoveAll("MatureContentOnboardingScreen", "MatureContentOnboardingScreen");
        auto onboarding = controllerOnTop<MatureContentOnboardingController>();
        onboarding->setWantsMature(true);
        // Wanting the content is not enough; the section must also report itself valid.
        QVERIFY(!onboarding->canContinue());
        onboarding->reportValidity(true);
        QVERIFY(onboarding->canContinue());
        // Turning the switch off forgets the section's validity.
        onboarding->setWantsMature(false);
        onboarding->setWantsMature(true);
        QVERIFY(!onboarding->canContinue());
        // A section that is not valid saves nothing.
        runTask(onboarding->_onContinue(false, 1370));
        QVERIFY(!Prefs().onboardingDone());
        QCOMPARE(api.requests(kV2Path).size(), 0);
        QCOMPARE(snackMessage(), MatureContentOnboardingController::sectionInvalidText);
        // The section was not reported valid again after the switch was turned back on, yet this
        // saves: the handler goes by the validity passed to it, not by the one canContinue() uses.
        runTask(onboarding->_onContinue(true, 1370));
        QVERIFY(Prefs().showMatureContent());
        QCOMPARE(Prefs().birthYear(), std::optional<int>(1370));
        // Not dirty means that no change is left waiting for the server.
        QVERIFY(!Prefs().isDirty());
    }

    void settingsWithAStoredYearSavesAtOnce()
    {
        // Enabling and then hiding leaves a stored birth year with the switch off, the state in
        // which the settings screen need not ask for the year again.
        QVERIFY(runTask(Prefs().enableWithBirthYear(1370, false)));
        QVERIFY(runTask(Prefs().setShowMature(false)));
        // Home goes underneath, so that closing the settings page has somewhere to land; the route
        // check at the end relies on it.
        Router::instance().offAll(AppRoutes::home);
        Router::instance().toNamed(AppRoutes::matureContentSettings);
        auto settings = controllerOnTop<MatureContentSettingsController>();
        QVERIFY(!settings->showMature());
        runTask(settings->_onSwitchChanged(true));
        QVERIFY(!settings->needsBirthYear());
        QVERIFY(settings->canSaveEnable());
        // The same arguments are refused when no year is stored; here the stored 1370 makes the
        // section unnecessary.
        runTask(settings->_saveEnable(false, 0));
        QVERIFY(Prefs().showMatureContent());
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::home);
        QCOMPARE(snackMessage(), MatureContentSettingsController::shownText);
    }

    void settingsNeedsASectionWithoutYear()
    {
        Router::instance().offAll(AppRoutes::matureContentSettings);
        auto settings = controllerOnTop<MatureContentSettingsController>();
        // Switching on does not send anything by itself. The request count of zero at the end
        // covers both this call and the refused save.
        runTask(settings->_onSwitchChanged(true));
        QVERIFY(settings->needsBirthYear());
        QVERIFY(!settings->canSaveEnable());
        runTask(settings->_saveEnable(false, 0));
        QCOMPARE(snackMessage(), MatureContentSettingsController::needsYearText);
        QVERIFY(!Prefs().showMatureContent());
        QCOMPARE(api.requests(kV2Path).size(), 0);
    }

    // Offline, switching off still takes effect on the device, says the sync
    // failed and closes; the next pull pushes the change.
    void switchingOffWhileTheServerIsDown()
    {
        // Saved while the server still answers, so the dirty flag checked later comes from
        // switching off and not from this step.
        QVERIFY(runTask(Prefs().enableWithBirthYear(1370, false)));
        // Each base address gets the dropped answer, otherwise a retry on another base could
        // succeed and the change would be synced.
        for (int base = 0; base < api.sandbox().baseCount(); ++base)
            api.sandbox().setAnswer(base, dropped(kV2Path));
        Router::instance().offAll(AppRoutes::home);
        Router::instance().toNamed(AppRoutes::matureContentSettings);
        auto settings = controllerOnTop<MatureContentSettingsController>();
        QVERIFY(settings->showMature());
        runTask(settings->_onSwitchChanged(false));
        QVERIFY(!Prefs().showMatureContent());
        QVERIFY(Prefs().isDirty());
        QCOMPARE(snackMessage(), MatureContentSettingsController::syncFailedText);
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::home);
        // The saving flag must be released after a failure too.
        QVERIFY(!settings->saving());
    }

    // The layout requests made after a change of the switch carry it.
    void layoutRequestsFollowTheSwitch()
    {
        QVERIFY(runTask(Prefs().enableWithBirthYear(1370, false)));
        Router::instance().offAll(AppRoutes::home);
        Router::instance().toNamed(AppRoutes::matureContentSettings);
        auto settings = controllerOnTop<MatureContentSettingsController>();
        runTask(settings->_onSwitchChanged(false));
        runTask(locator().get<V2LayoutService>().fetchProfileLayout());
        // The flag travels as query text, so it is compared with "0" and not with a boolean.
        QCOMPARE(queryOf(api.onlyRequest("/api/layouts/profile"))["mature_allowed"].toString(), QStringLiteral("0"));

        // A second settings page gets its own controller. The assignment destroys the first one
        // after the new one is attached.
        Router::instance().toNamed(AppRoutes::matureContentSettings);
        settings = controllerOnTop<MatureContentSettingsController>();
        runTask(settings->_onSwitchChanged(true));
        runTask(settings->_saveEnable(false, 0));
        runTask(locator().get<V2LayoutService>().fetchProfileLayout());
        // The log still holds the first layout request, so the one made after switching on is at
        // index 1.
        const QJsonArray seen = api.requests("/api/layouts/profile");
        QCOMPARE(seen.size(), 2);
        QCOMPARE(queryOf(seen.at(1).toObject())["mature_allowed"].toString(), QStringLiteral("1"));
    }
};

QTEST_MAIN(TestItMatureContentScreens)
#include "tst_it_mature_content_screens.moc"
