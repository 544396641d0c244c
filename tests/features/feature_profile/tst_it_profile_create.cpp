/*
 * Runs the profile form against the sandbox, from filling in the fields to what the server ends up
 * storing. A test opens the form over the choose page, sets fields on the controller and submits;
 * a successful save returns to the choose page, while a refused or failed one stays and shows a
 * message. Creating a locked profile takes two requests, one for the profile and one for its PIN,
 * and several tests concern what happens between them. The same page edits an existing profile
 * when it is opened with arguments. Results are read from the request log, from the sandbox's own
 * state or from the shared session controller.
 */
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_profiles_service.h"
#include "app/core/routes/app_routes.h"
#include "app/features/feature_profile/presentation/profile_create_page_controller.h"
#include "app/features/feature_profile/presentation/profile_session_controller.h"
#include "tests/support/client_tap.h"
#include "tests/support/profile_pages_stage.h"
#include "toolkit/controller_registry.h"
#include "toolkit/router.h"

#include <QTest>

#include <memory>

namespace {
// Asks the sandbox for its state directly, so the answer does not depend on what the app has
// loaded or cached.
QStringList namesOnServer(const SandboxApi &api)
{
    QStringList names;
    const QJsonObject state = api.sandbox().control(QStringLiteral("GET"), QStringLiteral("profiles/state")).toObject();
    for (const QJsonValue &profile : state.value(QStringLiteral("profiles")).toArray())
        names << profile.toObject().value(QStringLiteral("name")).toString();
    return names;
}
} // namespace

// Creating and editing a profile against the sandbox.
class TestItProfileCreate : public QObject
{
    Q_OBJECT

    ProfilePagesStage stage;
    // A reference into stage, which must stay declared above it: members are initialised in order
    // of declaration.
    SandboxApi &api = stage.api();
    std::unique_ptr<ProfileCreatePageController> page;

    // Without arguments the page creates a profile; with editArguments() it edits one. The choose
    // page lies underneath, so a finished save has a page to return to. Waiting for the avatars
    // matters because tests read the selected avatar right after opening.
    void openPage(const QVariant &arguments = QVariant())
    {
        Router::instance().offAll(AppRoutes::profileChoose);
        Router::instance().toNamed(AppRoutes::profileCreate, arguments);
        page = std::make_unique<ProfileCreatePageController>();
        page->setPage(Router::instance().currentEntry());
        QTRY_VERIFY(!page->loadingAvatars());
    }
    // Counts requests of any method, so a GET and a POST to the same path add up.
    int count(const QString &path) const { return int(api.requests(path).size()); }
    // The one POST logged for `path`.
    QJsonObject onlyPost(const QString &path) const
    {
        QList<QJsonObject> posts;
        for (const QJsonValue &entry : api.requests(path)) {
            // The profile list is read with GET from the same path that creates a profile, so the
            // log is filtered by method.
            if (entry.toObject().value(QStringLiteral("method")).toString() == QLatin1String("POST"))
                posts << entry.toObject();
        }
        // QFAIL contains a bare return and would not compile in a function that returns a value.
        // qFail only records the failure, so execution goes on and value(0) gives an empty object
        // if there was no POST.
        if (posts.size() != 1)
            QTest::qFail(qPrintable(QStringLiteral("%1 POSTs to %2").arg(posts.size()).arg(path)), __FILE__, __LINE__);
        return posts.value(0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error()));
        registerAppRoutes(Router::instance());
    }
    void init()
    {
        stage.start();
        // The demo account is at its plan's limit of three: one place is
        // freed so that a profile can be made.
        runTask(locator().get<V2ProfilesService>().deleteProfile(QStringLiteral("pf_1001")));
    }
    void cleanup()
    {
        page.reset();
        stage.stop();
    }

    void blankNameOrShortPinSendsNothing()
    {
        openPage();
        // Spaces alone count as no name.
        page->setName(QStringLiteral("   "));
        runTask(page->_submit());
        QCOMPARE(stage.snackShown(), QStringLiteral("خطا: نام پروفایل را وارد کنید"));
        page->setName(QStringLiteral("آرش"));
        page->setPinEnabled(true);
        page->setPin(QStringLiteral("123"));
        runTask(page->_submit());
        QCOMPARE(stage.snackShown(), QStringLiteral("خطا: رمز ۴ رقمی را وارد کنید"));
        QVERIFY(!page->saving());
        // Covers both refused submits: the checks run before anything is sent.
        QCOMPARE(count("/api/profiles"), 0);
    }

    // The PIN field keeps digits only: a PIN the keypad cannot type is never
    // set.
    void pinFieldFilters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Other characters are dropped, digits of other scripts become ASCII digits, and a longer
        // entry is cut to its first four digits instead of being refused.
        QTest::newRow("letters") << "ab12" << "12";
        QTest::newRow("Persian digits") << "۱۲۳۴" << "1234";
        QTest::newRow("Arabic-Indic digits") << "٤٥" << "45";
        QTest::newRow("five digits") << "12345" << "1234";
    }
    void pinFieldFilters()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        // The filter works without a page or a loaded avatar list, so a bare controller is enough.
        ProfileCreatePageController controller;
        controller.setPin(typed);
        QCOMPARE(controller.pin(), kept);
    }

    void createLockedProfile()
    {
        openPage();
        page->setName(QStringLiteral("  آرش  "));
        page->setPinEnabled(true);
        page->setPin(QStringLiteral("2468"));
        // No avatar was picked by hand; one is already selected once the list has loaded.
        const QString selected = page->selectedAvatarId();
        QVERIFY(!selected.isEmpty());
        runTask(page->_submit());
        QCOMPARE(jsonBodyOf(onlyPost("/api/profiles"))["name"].toString(), QStringLiteral("آرش"));
        // The PIN goes to the new profile's own path, so it can be sent only after the creation
        // has returned an id. The sandbox gives the first created profile pf_2001.
        QCOMPARE(jsonBodyOf(api.onlyRequest("/api/profiles/pf_2001/set-pin"))["pin"].toString(), QStringLiteral("2468"));
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::profileChoose);
        auto *session = ControllerRegistry::instance().find<ProfileSessionController>();
        QVERIFY(session);
        // Three demo profiles, less the one deleted in init, plus the new one make 3 again. The
        // new one comes last, at index 2.
        QCOMPARE(session->profiles()->count(), 3);
        QVERIFY(session->profiles()->at(2)->isLocked);
    }

    // A PIN that cannot be set takes the new profile back, so it neither
    // stays unlocked nor comes twice after a retry.
    void pinFailureRemovesTheNewProfile()
    {
        openPage();
        // The failure applies once, so the second submit further down gets the sandbox's normal
        // answer.
        api.sandbox().setAnswer(QJsonObject{{"path", "/api/profiles/pf_2001/set-pin"}, {"status", 500},
                                            {"json", QJsonObject{{"message", "x"}}}, {"times", 1}});
        page->setName(QStringLiteral("آرش"));
        page->setPinEnabled(true);
        page->setPin(QStringLiteral("2468"));
        runTask(page->_submit());
        QCOMPARE(stage.snackShown(), QStringLiteral("خطا: ذخیره پروفایل ناموفق بود"));
        QCOMPARE(count("/api/profiles/pf_2001"), 1); // the DELETE
        QCOMPARE(namesOnServer(api).count(QStringLiteral("آرش")), 0);
        // The form stays open with its values, so a retry needs no typing.
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::profileCreate);
        QCOMPARE(page->name(), QStringLiteral("آرش"));
        QCOMPARE(page->pin(), QStringLiteral("2468"));

        runTask(page->_submit());
        // Exactly one profile with this name shows that the first attempt left nothing behind.
        QCOMPARE(namesOnServer(api).count(QStringLiteral("آرش")), 1);
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::profileChoose);
    }

    void lockSwitchOffSendsNoPin()
    {
        openPage();
        page->setName(QStringLiteral("آرش"));
        // A PIN is entered but the lock is not enabled, so the PIN is ignored when saving.
        page->setPin(QStringLiteral("2468"));
        runTask(page->_submit());
        QCOMPARE(count("/api/profiles/pf_2001/set-pin"), 0);
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::profileChoose);
    }

    // The type switch keeps the chosen avatar; of two overlapping avatar
    // loads only the latest request's answer counts.
    void typeSwitchAndAvatarAnswers()
    {
        openPage();
        page->selectAvatar(QStringLiteral("av_2"));
        // The first type switch gets this slow answer and the second a normal one. The older
        // request is therefore answered last, about 600 ms later, and must not overwrite the newer
        // list.
        api.sandbox().setAnswer(QJsonObject{{"path", "/api/profiles/avatars"}, {"delay_ms", 600}, {"times", 1},
                                            {"json", QJsonArray{QJsonObject{{"id", "av_stale"}, {"name", "x"},
                                                                            {"imageUrl", "x.jpg"}}}}});
        // Attached after the page's first load, so it sees two answers while the request log
        // counts three.
        const auto tap = ClientTap::on(locator().get<LunaveoApiClient>().httpClient());
        page->chooseType(true);
        page->chooseType(false);
        QTRY_COMPARE(count("/api/profiles/avatars"), 3);
        // Both answers, the stale one last, have reached the page.
        QTRY_COMPARE(tap->received(QStringLiteral("/api/profiles/avatars")), 2);
        // Had the stale answer been accepted, the list would hold the single entry av_stale.
        QCOMPARE(page->avatars()->count(), 2);
        QCOMPARE(page->avatars()->items().first().id, QStringLiteral("av_1"));
        page->chooseType(true);
        QTRY_COMPARE(page->avatars()->items().first().id, QStringLiteral("av_3"));
        // The kids list starts with another avatar, but the earlier pick is kept and is also what
        // gets saved.
        QCOMPARE(page->selectedAvatarId(), QStringLiteral("av_2"));
        page->setName(QStringLiteral("کوچک"));
        runTask(page->_submit());
        const QJsonObject body = jsonBodyOf(onlyPost("/api/profiles"));
        QCOMPARE(body["avatarId"].toString(), QStringLiteral("av_2"));
        QCOMPARE(body["type"].toString(), QStringLiteral("kids"));
    }

    void editKeepsAvatarAndSendsPatch()
    {
        V2Profile profile;
        profile.id = QStringLiteral("pf_1003");
        profile.name = QStringLiteral("کوچولو");
        profile.type = QStringLiteral("kids");
        profile.avatarId = QStringLiteral("av_3");
        openPage(ProfileCreatePageController::editArguments(profile));
        QVERIFY(page->editMode());
        QVERIFY(page->isKids());
        // Loading the avatar list must not replace the profile's own avatar with a default.
        QCOMPARE(page->selectedAvatarId(), QStringLiteral("av_3"));
        page->setName(QStringLiteral("نی‌نی"));
        runTask(page->_submit());
        // Only the name was changed, yet the avatar is sent along with it to the profile's own
        // path.
        const QJsonObject body = jsonBodyOf(api.onlyRequest("/api/profiles/pf_1003"));
        QCOMPARE(body["name"].toString(), QStringLiteral("نی‌نی"));
        QCOMPARE(body["avatarId"].toString(), QStringLiteral("av_3"));
        QVERIFY(namesOnServer(api).contains(QStringLiteral("نی‌نی")));
    }
};

QTEST_MAIN(TestItProfileCreate)
#include "tst_it_profile_create.moc"
