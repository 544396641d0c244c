/*
 * Exercises the exchange of the mature-content preferences between device and server. The
 * preferences service holds the local choice and a dirty mark for changes not yet sent; the sync
 * service pushes that choice, or pulls the server's and applies it. Tests play a second device by
 * saving, pushing and then clearing the local state, so that a later pull can only get its values
 * from the sandbox. The v2 interface uses GET and PUT on one path, the legacy one a form endpoint
 * told apart by its "type" field.
 */
#include "app/core/routes/app_routes.h"
#include "app/core/services/local_store.h"
#include "app/core/services/mature_content_navigation.h"
#include "app/core/services/mature_content_preferences_service.h"
#include "app/core/services/mature_content_sync_service.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox_session.h"
#include "toolkit/router.h"

#include <QJsonDocument>
#include <QTest>
#include <QUrlQuery>

using Prefs = MatureContentPreferencesService;

namespace {
const QString kPreferencesPath = QStringLiteral("/api/users/me/mature-preferences");
const QString kLegacyPath = QStringLiteral("/v10/orvanta/user_managing.php");

// Reads one field from a form-encoded request body with percent escapes resolved. A missing field
// and an empty one both give an empty string, so absence has to be tested with hasQueryItem.
QString formValue(const QJsonObject &request, const QString &key)
{
    const QString text = request.value(QStringLiteral("body")).toObject().value(QStringLiteral("text")).toString();
    return QUrlQuery(text).queryItemValue(key, QUrl::FullyDecoded);
}

// Text that is not a JSON object gives an empty map, the same as "{}".
QVariantMap mapOf(const QByteArray &json) { return QJsonDocument::fromJson(json).object().toVariantMap(); }
} // namespace

// The preferences' synchronisation against the sandbox, in both server
// generations.
class TestItMatureContentSync : public QObject
{
    Q_OBJECT

    SandboxApi api;

    const Sandbox &sandbox() const { return api.sandbox(); }
    // Counts by method because pull and push share a path in v2: without the filter a PUT would
    // pass for a GET.
    int requestsTo(const QString &path, const QString &method) const
    {
        int count = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const QJsonValue &entry : api.requests(path))
            count += entry.toObject().value(QStringLiteral("method")).toString() == method;
        return count;
    }
    // Writes a key directly, past the preferences service and its rules. This makes it possible to
    // set up states such as content switched on without a birth year.
    void put(const QString &key, const QVariant &value) { runTask(localStoreWrite(key, value)); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(sandbox().isRunning(), qPrintable(sandbox().error()));
        // The router is shared by the whole process, so the routes are registered once, while its
        // navigation state is reset around every test.
        registerAppRoutes(Router::instance());
    }
    // Each test begins signed in, on the v2 interface and on the profile screen. The legacy tests
    // switch over themselves.
    void init()
    {
        api.start();
        api.useLegacyApi(false);
        api.signIn();
        Router::instance().resetForTest();
        Router::instance().offAll(AppRoutes::profileChoose);
    }
    void cleanup()
    {
        Router::instance().resetForTest();
        api.stop();
    }

    // After a profile is chosen: the server's answer is pulled first, then
    // the question when it is still due, else home.
    void afterProfileSelected_data()
    {
        QTest::addColumn<bool>("serverOnboarded");
        QTest::addColumn<QString>("route");
        QTest::newRow("never answered") << false << QStringLiteral("/MatureContentOnboardingScreen");
        QTest::newRow("answered on another device") << true << AppRoutes::home;
    }
    void afterProfileSelected()
    {
        QFETCH(bool, serverOnboarded);
        QFETCH(QString, route);
        // Stands in for the other device: the answer is saved and pushed, then the local copy is
        // cleared so that only the server knows it.
        if (serverOnboarded) {
            runTask(Prefs().saveOnboardingChoice(std::nullopt, false));
            QVERIFY(runTask(MatureContentSyncService().pushToServer()));
            runTask(Prefs().clear());
        }
        runTask(MatureContentNavigation::afterProfileSelected());
        QCOMPARE(requestsTo(kPreferencesPath, QStringLiteral("GET")), 1);
        // Navigation may settle after the task has finished, so the route is polled.
        QTRY_COMPARE(Router::instance().currentRoute(), route);
        // The profile screen was replaced, not covered, so there is no way back to it.
        QCOMPARE(Router::instance().depth(), 1);
    }

    void v2PushSendsThePreferences()
    {
        QVERIFY(runTask(Prefs().enableWithBirthYear(1370)));
        // The onboarding mark is set on its own, since the year was saved without going through
        // the onboarding question.
        put(Prefs::onboardingKey, true);
        QVERIFY(runTask(MatureContentSyncService().pushToServer()));
        const QJsonObject body = jsonBodyOf(api.onlyRequest(kPreferencesPath));
        // The whole body is compared, so an additional field fails the test as well as a missing
        // one.
        QCOMPARE(body, (QJsonObject{{"show_mature_content", true}, {"onboarding_done", true},
                                    {"mature_birth_year", 1370}}));
        QVERIFY(!Prefs().isDirty());
    }

    void v2PushWithoutYearSendsNothing()
    {
        // Switched on through the store, because the state under test has no birth year. The dirty
        // mark then has to be set by hand.
        put(Prefs::showKey, true);
        runTask(Prefs().markDirty());
        LogCapture log;
        QVERIFY(!runTask(MatureContentSyncService().pushToServer()));
        QCOMPARE(api.requests(kPreferencesPath).size(), 0);
        // The change stays marked as unsent, so it is not lost when the push is skipped.
        QVERIFY(Prefs().isDirty());
        QCOMPARE(log.matching(QStringLiteral("[MatureContent] skip push — mature on without birth year")).size(), 1);
    }

    // A pull would overwrite a choice the server has not seen yet. With the dirty mark set, the
    // local state is therefore sent instead, and the mark is cleared once that succeeds.
    void pullWhileDirtyPushesInstead()
    {
        runTask(Prefs().saveOnboardingChoice(std::nullopt, false));
        QVERIFY(Prefs().isDirty());
        runTask(MatureContentSyncService().pullFromServer());
        QCOMPARE(requestsTo(kPreferencesPath, QStringLiteral("GET")), 0);
        QCOMPARE(requestsTo(kPreferencesPath, QStringLiteral("PUT")), 1);
        QVERIFY(!Prefs().isDirty());
        QVERIFY(!Prefs().showMatureContent());
    }

    // A failed push keeps the device's choice and the dirty mark.
    void failedPushStaysDirty()
    {
        // Scripted on every base, so the result does not depend on which one is active.
        for (int base = 0; base < sandbox().baseCount(); ++base)
            sandbox().setAnswer(base, QJsonObject{{"path", kPreferencesPath}, {"status", 500}, {"json", QJsonObject{}}});
        runTask(Prefs().saveOnboardingChoice(1370, true));
        LogCapture log;
        QVERIFY(!runTask(MatureContentSyncService().pushToServer()));
        QVERIFY(Prefs().isDirty());
        QVERIFY(Prefs().showMatureContent());
        QCOMPARE(log.matching(QStringLiteral("[MatureContent] pushToServer failed: ")).size(), 1);
    }

    // The server's answer as applied on the device; `pushes` counts the PUTs
    // it causes.
    void applyServerMap_data()
    {
        // Rows give the server's map, whether the device was already onboarded, and the expected
        // state. The "on" column is compared only in rows that expect no push.
        QTest::addColumn<QByteArray>("server");
        QTest::addColumn<bool>("localOnboarded");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("onboarded");
        QTest::addColumn<int>("pushes");
        QTest::newRow("on with adult year") << QByteArray(R"({"show_mature_content":true,"onboarding_done":true,"mature_birth_year":1370})")
                                            << false << true << true << 0;
        // Text values are accepted like the typed ones. The map has no "onboarding_done", yet the
        // device ends up onboarded, since content is on with an adult year.
        QTest::newRow("on, year as text") << QByteArray(R"({"show_mature_content":"1","mature_birth_year":"1370"})")
                                          << false << true << true << 0;
        // The device holds the year 1360 at this point, but it does not fill in for the one
        // missing from the server's map.
        QTest::newRow("on without a year turns off") << QByteArray(R"({"show_mature_content":1,"onboarding_done":1})")
                                                     << false << false << true << 0;
        // The year 1400 counts as a minor's, so the server's "on" is not taken over, while its
        // onboarding mark is.
        QTest::newRow("on with a minor's year turns off")
            << QByteArray(R"({"show_mature_content":true,"onboarding_done":true,"mature_birth_year":1400})")
            << false << false << true << 0;
        // The server does not know that the question was answered, so the device keeps its own
        // mark and sends its state back: one PUT.
        QTest::newRow("the device's onboarding wins")
            << QByteArray(R"({"show_mature_content":true,"onboarding_done":false,"mature_birth_year":1370})")
            << true << false << true << 1;
        QTest::newRow("not onboarded on either side")
            << QByteArray(R"({"show_mature_content":false,"onboarding_done":false})") << false << false << false << 0;
        // Missing keys count as off, so even an empty answer replaces the device's "on", without
        // causing a push.
        QTest::newRow("empty map turns off, marks nothing") << QByteArray("{}") << false << false << false << 0;
    }
    void applyServerMap()
    {
        QFETCH(QByteArray, server);
        QFETCH(bool, localOnboarded);
        QFETCH(bool, on);
        QFETCH(bool, onboarded);
        QFETCH(int, pushes);
        // Starts with content on and the year 1360, so that an expected "off" can only come from
        // the map.
        QVERIFY(runTask(Prefs().enableWithBirthYear(1360, false)));
        if (localOnboarded)
            put(Prefs::onboardingKey, true);
        runTask(MatureContentSyncService::applyServerMap(mapOf(server)));
        QCOMPARE(requestsTo(kPreferencesPath, QStringLiteral("PUT")), pushes);
        if (pushes == 0)
            QCOMPARE(Prefs().showMatureContent(), on);
        QCOMPARE(Prefs().onboardingDone(), onboarded);
        // Holds for every row: what came from the server is not a local change, and the row that
        // pushes has sent its state by now.
        QVERIFY(!Prefs().isDirty());
    }

    // Pulled from the server, applied without marking anything dirty.
    void v2PullAppliesTheServer()
    {
        // Written through the interface, as another device would.
        runTask(Prefs().saveOnboardingChoice(1368, true));
        // Pushes the year 1368 and then clears the device, so the values checked below must have
        // come back through the pull.
        QVERIFY(runTask(MatureContentSyncService().pushToServer()));
        runTask(Prefs().clear());
        runTask(MatureContentSyncService().pullFromServer());
        QCOMPARE(requestsTo(kPreferencesPath, QStringLiteral("GET")), 1);
        QVERIFY(Prefs().showMatureContent());
        QCOMPARE(Prefs().birthYear(), std::optional<int>(1368));
        QVERIFY(Prefs().onboardingDone());
        QVERIFY(!Prefs().isDirty());
    }

    void legacyPushAndPull()
    {
        // Switched before anything is saved, so both push and pull use the legacy endpoint.
        api.useLegacyApi(true);
        runTask(Prefs().saveOnboardingChoice(1370, true));
        QVERIFY(runTask(MatureContentSyncService().pushToServer()));
        const QJsonObject request = api.onlyRequest(kLegacyPath);
        QCOMPARE(request.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
        QCOMPARE(formValue(request, QStringLiteral("type")), QStringLiteral("update_mature_preferences"));
        QCOMPARE(formValue(request, QStringLiteral("show_mature_content")), QStringLiteral("1"));
        QCOMPARE(formValue(request, QStringLiteral("mature_birth_year")), QStringLiteral("1370"));
        QVERIFY(!Prefs().isDirty());

        runTask(Prefs().clear());
        runTask(MatureContentSyncService().pullFromServer());
        const QJsonArray seen = api.requests(kLegacyPath);
        // Push and pull share one path, so the log holds the POST first and the pull second. The
        // pull is recognised by its "type" in the query rather than in a form body.
        QCOMPARE(seen.size(), 2);
        QCOMPARE(queryOf(seen.at(1).toObject()).value(QStringLiteral("type")).toString(),
                 QStringLiteral("get_mature_preferences"));
        QVERIFY(Prefs().showMatureContent());
        QCOMPARE(Prefs().birthYear(), std::optional<int>(1370));
        QVERIFY(Prefs().onboardingDone());
    }

    // The year 1370 is saved first and the content then turned off, so there was a year that could
    // have been sent. Off goes out as "0" without it.
    void legacyOffSendsNoYear()
    {
        api.useLegacyApi(true);
        QVERIFY(runTask(Prefs().enableWithBirthYear(1370)));
        QVERIFY(runTask(Prefs().setShowMature(false)));
        QVERIFY(runTask(MatureContentSyncService().pushToServer()));
        const QJsonObject request = api.onlyRequest(kLegacyPath);
        QCOMPARE(formValue(request, QStringLiteral("show_mature_content")), QStringLiteral("0"));
        // Checks that the field itself is absent; formValue could not tell that from an empty
        // value.
        QVERIFY(!QUrlQuery(request["body"].toObject()["text"].toString()).hasQueryItem("mature_birth_year"));
    }
};

QTEST_GUILESS_MAIN(TestItMatureContentSync)
#include "tst_it_mature_content_sync.moc"
