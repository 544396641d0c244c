/*
 * Checks the notification preferences controller against a sandbox server, with recorders standing
 * in for the MQTT listener and the dialogs. The controller loads when it is built, so a test sets
 * the sign-in and any canned answer first and then calls settle. Each change is judged by the
 * values the controller shows, the body of the last PUT, the snack message and the recorded
 * listener calls. A test that does not call signIn() runs signed out.
 */
#include "app/core/services/notification_token_service.h"
#include "app/core/services/seams_messages.h"
#include "app/core/services/seams_notifications.h"
#include "app/features/feature_notification_preferences/notification_preferences_controller.h"
#include "tests/support/fake_dialog_presenter.h"
#include "tests/support/sandbox_session.h"
#include "tests/support/test_services.h"
#include "toolkit/overlay_host.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// Used both to set the canned GET answer and to find the recorded requests, so the two have to
// stay the same path.
const QString preferencesPath = QStringLiteral("/api/users/me/notification-preferences");

// Notes each call in order, so that "stop, start" can be told from "start, stop". Both tasks
// finish without suspending, so a save that awaits them is not held up.
class RecordingMqttSwitch : public MqttChannelSwitch
{
public:
    QStringList calls;
    QCoro::Task<> start() override
    {
        calls << QStringLiteral("start");
        co_return;
    }
    QCoro::Task<> stop() override
    {
        calls << QStringLiteral("stop");
        co_return;
    }
};

// The keys that are on by default. The signed-out test checks each of them and also that there are
// exactly 9 categories, so a key added to the defaults has to be added here and in the counts.
const QStringList nineCategories = {"continue_watching", "new_episode",        "dubbed_subtitle",
                                    "personalized_rec",  "tonight_pick",       "trending",
                                    "watchlist_reminder", "subscription",      "offers"};
} // namespace

// The preferences page's controller against the sandbox: loading over the
// defaults, each change saved whole, the MQTT listener switched after a save.
class TestItNotificationPreferences : public QObject
{
    Q_OBJECT

    SandboxApi api;
    // Replaced in init, so the recorded calls belong to the current test alone.
    std::shared_ptr<RecordingMqttSwitch> m_mqtt;
    std::shared_ptr<FakeDialogPresenter> m_dialogs;

    // Waits for a save as well as a load, because setCategory returns no task to run: its save can
    // only be followed through saving(). A wait that times out records a failure and ends this
    // helper, not the calling test.
    static void settle(NotificationPreferencesController &controller)
    {
        while (controller.loading() || controller.saving())
            QVERIFY(QSignalSpy(&controller, &NotificationPreferencesController::changed).wait());
    }
    static QString snackMessage()
    {
        return locator().get<OverlayHost>().snackProperties().value(QStringLiteral("message")).toString();
    }
    // Walks through the requests to the end, so the latest PUT wins and the GET of the load is
    // passed over. With no PUT the result is an empty object, which dismissedPicker uses as proof
    // that nothing was saved.
    QJsonObject lastSaved() const
    {
        QJsonObject last;
        for (const QJsonValue &request : api.requests(preferencesPath)) {
            if (request.toObject().value("method").toString() == QLatin1String("PUT"))
                last = jsonBodyOf(request.toObject());
        }
        return last;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error())); }
    void init()
    {
        // The session is started first and the recorders are put in after it, in time for the
        // controller that each test builds.
        api.start();
        m_mqtt = putSeam<MqttChannelSwitch>(std::make_shared<RecordingMqttSwitch>());
        m_dialogs = putSeam<DialogPresenter>(std::make_shared<FakeDialogPresenter>());
    }
    void cleanup() { api.stop(); }

    // Signed out: the defaults stay and every change fails, leaving the
    // shown values changed and the listener alone.
    void signedOutShowsTheDefaults()
    {
        NotificationPreferencesController controller;
        settle(controller);
        QVERIFY(controller.pushEnabled());
        QCOMPARE(controller.quietHoursStart(), QStringLiteral("23:00"));
        QCOMPARE(controller.quietHoursEnd(), QStringLiteral("09:00"));
        QCOMPARE(controller.language(), QStringLiteral("fa"));
        QCOMPARE(controller.activeCategoryCount(), 9);
        QCOMPARE(controller.categories().size(), 9);
        for (const QString &key : nineCategories)
            QVERIFY2(controller.categoryEnabled(key), qPrintable(key));

        runTask(controller.togglePush(false));
        QCOMPARE(snackMessage(), NotificationPreferencesController::saveFailedMessage);
        QVERIFY(!controller.pushEnabled());
        // Starts a save that cannot be awaited here, unlike togglePush, hence the settle on the
        // next line.
        controller.setCategory(QStringLiteral("offers"), false);
        settle(controller);
        QCOMPARE(snackMessage(), NotificationPreferencesController::saveFailedMessage);
        QVERIFY(!controller.categoryEnabled(QStringLiteral("offers")));
        QVERIFY(m_mqtt->calls.isEmpty());
        // Not even the load's GET was sent: signed out, both loading and saving stop before the
        // network.
        QVERIFY(api.requests(preferencesPath).isEmpty());
    }

    // The server's switches over the defaults: only the boolean true is on,
    // unknown keys are kept and sent back with the whole state.
    void loadOverlaysTheDefaults_data()
    {
        // The second case is the text "true" and not the boolean; it must count as off just like
        // false.
        QTest::addColumn<QJsonValue>("trending");
        QTest::newRow("false") << QJsonValue(false);
        QTest::newRow("the text true") << QJsonValue("true");
    }
    void loadOverlaysTheDefaults()
    {
        QFETCH(QJsonValue, trending);
        api.signIn();
        // The answer is partial on purpose. It has no "quietHoursEnd" and only two categories, so
        // what it lacks must come from the defaults, such as "09:00" below.
        api.sandbox().setAnswer({{"path", preferencesPath},
                                 {"method", "GET"},
                                 {"json", QJsonObject{{"pushEnabled", true},
                                                      {"quietHoursStart", "22:30"},
                                                      {"categories", QJsonObject{{"trending", trending}, {"beta_key", true}}}}}});
        NotificationPreferencesController controller;
        settle(controller);
        QVERIFY(!controller.categoryEnabled(QStringLiteral("trending")));
        // Nine defaults less "trending" make 8. The unknown "beta_key" is on but not counted; if
        // it were, this would be 9.
        QCOMPARE(controller.activeCategoryCount(), 8);
        QCOMPARE(controller.quietHoursStart(), QStringLiteral("22:30"));
        QCOMPARE(controller.quietHoursEnd(), QStringLiteral("09:00"));

        // Any change sends the whole state, so switching one category is enough to see what became
        // of the others.
        controller.setCategory(QStringLiteral("offers"), false);
        settle(controller);
        const QJsonObject sent = lastSaved();
        const QJsonObject categories = sent.value("categories").toObject();
        QCOMPARE(categories.value("beta_key"), QJsonValue(true));
        // The body holds the boolean false even in the case where the server sent the text "true",
        // so the value is normalised and not echoed.
        QCOMPARE(categories.value("trending"), QJsonValue(false));
        QCOMPARE(categories.value("offers"), QJsonValue(false));
        QCOMPARE(categories.value("continue_watching"), QJsonValue(true));
        QCOMPARE(sent.value("quietHoursStart").toString(), QStringLiteral("22:30"));
        // The loaded answer had no time zone; the save adds it. Comparing with the function keeps
        // the test independent of the machine's zone.
        QCOMPARE(sent.value("timezone").toString(), pushTimeZoneName());
        // Saving a category while push is on also calls start, and does so once.
        QCOMPARE(m_mqtt->calls, QStringList{"start"});
    }

    // Push off saves, stops the listener and says so; on starts it.
    void pushSwitch()
    {
        api.signIn();
        NotificationPreferencesController controller;
        settle(controller);
        runTask(controller.togglePush(false));
        QCOMPARE(lastSaved().value("pushEnabled"), QJsonValue(false));
        QCOMPARE(m_mqtt->calls, QStringList{"stop"});
        QCOMPARE(snackMessage(), QStringLiteral("اعلان‌ها غیرفعال شد"));
        runTask(controller.togglePush(true));
        // lastSaved now picks the second PUT, while the recorded listener calls keep growing from
        // "stop" to "stop, start".
        QCOMPARE(lastSaved().value("pushEnabled"), QJsonValue(true));
        QCOMPARE(m_mqtt->calls, (QStringList{"stop", "start"}));
        QCOMPARE(snackMessage(), QStringLiteral("اعلان‌ها فعال شد"));
    }

    // The picker opens at the stored time (00:00 when it does not parse)
    // and a choice is stored with two digits each.
    void quietHours_data()
    {
        // The stored text is read part by part: "7:5" opens at 7 and 5, and "7" keeps its hour
        // with minute 0. Text that is no time, or an hour beyond the day as in "25:00", opens at 0
        // and 0.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("openHour");
        QTest::addColumn<int>("openMinute");
        QTest::newRow("short parts") << "7:5" << 7 << 5;
        QTest::newRow("no minute") << "7" << 7 << 0;
        QTest::newRow("garbage") << "late" << 0 << 0;
        QTest::newRow("out of range") << "25:00" << 0 << 0;
    }
    void quietHours()
    {
        QFETCH(QString, stored);
        QFETCH(int, openHour);
        QFETCH(int, openMinute);
        api.signIn();
        api.sandbox().setAnswer({{"path", preferencesPath}, {"method", "GET"}, {"json", QJsonObject{{"quietHoursStart", stored}}}});
        NotificationPreferencesController controller;
        settle(controller);
        // The fake's reply must be set before the picker is opened. It is the same in each row, so
        // the result is "07:05" whatever was stored; for "7:5" the time is unchanged but is still
        // saved in its padded form.
        m_dialogs->answer = QVariantMap{{"hour", 7}, {"minute", 5}};
        // The argument chooses the end of the range: true picks the start of the quiet hours and
        // false, as in dismissedPicker, their end.
        runTask(controller.pickQuietHour(true));
        QCOMPARE(m_dialogs->shown.size(), 1);
        // The fake keeps the properties the dialog was opened with, which shows how the stored
        // text was parsed.
        QCOMPARE(m_dialogs->shown.first().properties.value("hour").toInt(), openHour);
        QCOMPARE(m_dialogs->shown.first().properties.value("minute").toInt(), openMinute);
        QCOMPARE(controller.quietHoursStart(), QStringLiteral("07:05"));
        QCOMPARE(lastSaved().value("quietHoursStart").toString(), QStringLiteral("07:05"));
        QCOMPARE(snackMessage(), QStringLiteral("ساعات سکوت ذخیره شد"));
    }

    // A dismissed picker changes and saves nothing.
    void dismissedPicker()
    {
        api.signIn();
        NotificationPreferencesController controller;
        settle(controller);
        const QString before = controller.quietHoursEnd();
        // No answer was given to the new fake, and the controller takes that as a dismissal.
        runTask(controller.pickQuietHour(false));
        QCOMPARE(m_dialogs->shown.size(), 1);
        QCOMPARE(controller.quietHoursEnd(), before);
        QVERIFY(lastSaved().isEmpty());
    }
};

// Dialogs are faked and the snack is read from its host's properties, so no GUI application is
// needed.
QTEST_GUILESS_MAIN(TestItNotificationPreferences)
#include "tst_it_notification_preferences.moc"
