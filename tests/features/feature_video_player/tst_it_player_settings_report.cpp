/*
 * Checks the player's problem report from the view state down to the requests the sandbox
 * receives, and then through the QML panel. Most tests build a settings world, a host on its
 * player and a report state on that host, toggle categories, run send and compare the sandbox's
 * request log with the recorded messages. The last test loads the real side panel and delays the
 * server's answer to look at the page in the middle of sending. The objects point at one another,
 * so cleanup takes them down from the report back to the app.
 */
#include "app/core/api/v2_playback_service.h"
#include "app/core/services/seams_messages.h"
#include "app/core/services/stored_keys.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_host_state.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_report_view_state.h"
#include "platform/key_value_store.h"
#include "tests/support/log_capture.h"
#include "tests/support/player_settings_world.h"
#include "tests/support/player_stage.h"
#include "tests/support/player_test_doubles.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox.h"
#include "tests/support/sandbox_app.h"
#include "tests/support/test_services.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

namespace {
// Used both to count requests and to script the delayed answer, so the two always mean the same
// endpoint.
const QString reportPath = QStringLiteral("/api/playback/report");

// The members of a JSON object's text in the order written.
QStringList memberOrder(const QString &json)
{
    QStringList keys;
    static const QRegularExpression member(QStringLiteral("[{,]\"(\\w+)\":"));
    for (auto it = member.globalMatch(json); it.hasNext();)
        keys << it.next().captured(1);
    return keys;
}
} // namespace

// The problem report against the sandbox: one report per ticked category in
// the order ticked, with the server's category and the playback's
// diagnostics; thanks only when every report went out.
class TestItPlayerSettingsReport : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxApp> m_app;
    // Kept so the tests can read, and clear, what was shown.
    std::shared_ptr<RecordedMessages> m_messages;
    std::unique_ptr<PlayerSettingsWorld> m_world;
    std::unique_ptr<PlayerSettingsHostState> m_host;
    std::unique_ptr<PlayerSettingsReportViewState> m_report;

    // Builds the chain by hand, without QML: the panel is opened on the report page, the host gets
    // the player and the report gets the host. The returned reference is owned by m_report and
    // ends with cleanup or the next call.
    PlayerSettingsReportViewState &openReport()
    {
        m_world->core()->openSettingsPanel(PlayerSettingsRoute::report);
        m_host = std::make_unique<PlayerSettingsHostState>();
        m_host->setPlayer(m_world->core());
        m_report = std::make_unique<PlayerSettingsReportViewState>();
        m_report->setHost(m_host.get());
        return *m_report;
    }
    // Read from the player rather than the report, since closing the panel is the visible sign of
    // a completed send.
    bool panelOpen() const { return m_world->core()->settingsPanelOpen(); }
    // A playback session the sandbox started, stored as the player stores it.
    void startSession()
    {
        const PlaybackManifest started =
            runTask(locator().get<V2PlaybackService>().start(QStringLiteral("mv_101"), QStringLiteral("movie")));
        // Without a session id the report would send nothing, and a later count would fail for the
        // wrong reason.
        QVERIFY(!started.sessionId.isEmpty());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(Sandbox::instance().isRunning(), qPrintable(Sandbox::instance().error())); }
    void init()
    {
        m_app = std::make_unique<SandboxApp>();
        m_app->signIn();
        // The recorder is in place before the world and its states are created, so no message can
        // go elsewhere.
        m_messages = putSeam<UserMessages>(std::make_shared<RecordedMessages>());
        m_world = std::make_unique<PlayerSettingsWorld>();
    }
    void cleanup()
    {
        // Report before host before world: each holds a plain pointer to the next, which must
        // outlive it.
        m_report.reset();
        m_host.reset();
        m_world.reset();
        m_app.reset();
    }

    // The rows cover a panel key with no counterpart, two that are renamed, one passed through as
    // it is, and one the panel does not know, which falls back to "other".
    void serverCategories_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("category");
        QTest::newRow("buffering") << "buffering" << "other";
        QTest::newRow("wrong dub") << "wrong_dub" << "audio_issue";
        QTest::newRow("subtitle sync") << "subtitle_sync" << "subtitle_issue";
        QTest::newRow("the service's own") << "low_quality" << "low_quality";
        QTest::newRow("unknown") << "flicker" << "other";
    }
    void serverCategories()
    {
        QFETCH(QString, key);
        QFETCH(QString, category);
        QCOMPARE(serverReportCategory(key), category);
    }

    // Three ticks go out as three reports in the order ticked, each with the
    // diagnostics (members in their order) and the viewer's note; then the
    // thanks, and the panel closes.
    void sendsOneReportPerCategory()
    {
        // The session must be stored before send, which reads it for the request.
        startSession();
        PlayerSettingsReportViewState &report = openReport();
        QCOMPARE(report.categories()->count(), 12);
        report.toggle(QStringLiteral("wrong_dub"));
        report.toggle(QStringLiteral("other"));
        report.toggle(QStringLiteral("buffering"));
        // The second toggle of "other" takes it out again. The ticks run wrong_dub, other,
        // buffering, then other leaves and subtitle_sync joins, which gives the three expected
        // below in that order.
        report.toggle(QStringLiteral("other"));
        report.toggle(QStringLiteral("subtitle_sync"));
        QCOMPARE(report.chosen(), (QStringList{"wrong_dub", "buffering", "subtitle_sync"}));
        report.setNote(QStringLiteral("صدا جلوتر از تصویر است"));
        runTask(report.send());

        // Read after send has finished, so the log holds all of its requests.
        const QJsonArray sent = m_app->requests(reportPath);
        QCOMPARE(sent.size(), 3);
        QStringList categories;
        for (const QJsonValue &request : sent)
            categories << request["body"]["json"]["category"].toString();
        // "buffering" arrives as "other", so the middle entry comes from that tick and not from
        // the one taken back.
        QCOMPARE(categories, (QStringList{"audio_issue", "other", "subtitle_issue"}));
        const QString note = sent.at(0)["body"]["json"]["note"].toString();
        const QString suffix = QStringLiteral(" | user_note: صدا جلوتر از تصویر است");
        QVERIFY2(note.endsWith(suffix), qPrintable(note));
        // The note field carries the diagnostics as JSON text followed by the viewer's words.
        // Cutting off the known suffix must leave nothing but the JSON, or the parse below yields
        // an empty object.
        const QString diagnostics = note.chopped(suffix.size());
        QCOMPARE(memberOrder(diagnostics),
                 (QStringList{"ui_category", "player_version", "app_version", "device_model", "os_version",
                              "current_time_sec", "duration_sec", "playback_speed", "selected_quality",
                              "selected_subtitle", "selected_audio", "aspect_ratio", "volume", "buffering",
                              "network_status"}));
        const QJsonObject values = QJsonDocument::fromJson(diagnostics.toUtf8()).object();
        // The panel's own key survives here: the server category audio_issue alone would not tell
        // a wrong dub from another sound problem.
        QCOMPARE(values["ui_category"].toString(), QStringLiteral("wrong_dub"));
        QVERIFY(values["player_version"].toString().startsWith(QStringLiteral("libmpv ")));
        QCOMPARE(values["selected_quality"].toString(), QStringLiteral("auto"));
        QCOMPARE(values["aspect_ratio"].toString(), QStringLiteral("fitScreen"));
        QCOMPARE(values["network_status"].toString(), QStringLiteral("unknown"));
        // The default of true makes a missing member fail the check instead of passing as false.
        QCOMPARE(values["buffering"].toBool(true), false);
        // Taken from the second report, so the session is shown to go with later reports and not
        // just the first.
        QCOMPARE(sent.at(1)["body"]["json"]["session_id"].toString(), *locator().get<V2PlaybackService>().storedSessionId());
        // One thank-you for three reports, not one for each.
        QCOMPARE(m_messages->shown, QStringList{"گزارش: ممنون، گزارش شما ارسال شد"});
        QVERIFY(!panelOpen());
        QVERIFY(!report.sending());
    }

    // No category: the snack only. No session: nothing sent and nothing
    // said. No profile, or a failed request: no thanks, the page open with
    // its choices and the button back.
    void refusedOrUnsent()
    {
        // One report state serves the whole test, so each step starts from the choices the step
        // before left behind.
        PlayerSettingsReportViewState &report = openReport();
        runTask(report.send());
        QCOMPARE(m_messages->shown, QStringList{"گزارش: حداقل یک مورد را انتخاب کنید"});

        // Cleared so that the empty checks below speak only of the later sends.
        m_messages->shown.clear();
        // Stays ticked to the end; from here on a refusal can no longer come from an empty choice.
        report.toggle(QStringLiteral("other"));
        runTask(report.send());
        QVERIFY(m_messages->shown.isEmpty());
        QCOMPARE(m_app->count(reportPath), 0);
        QVERIFY(panelOpen());

        // Supplies what the step before lacked, so the missing profile is now the only thing that
        // holds the report back.
        startSession();
        KeyValueStore::instance().remove(StoredKeys::v2ProfileId);
        runTask(report.send());
        QCOMPARE(m_app->count(reportPath), 0);
        QVERIFY(m_messages->shown.isEmpty());
        QVERIFY(panelOpen());
        // The choice must survive a send that went nowhere, so the viewer can simply try again.
        QCOMPARE(report.chosen(), QStringList{"other"});

        KeyValueStore::instance().write(StoredKeys::v2ProfileId, QStringLiteral("pf_1001"));
        // The profile is back and the failure is scripted for one request, so this send does reach
        // the server and is turned down there.
        Sandbox::instance().control(QStringLiteral("POST"), QStringLiteral("playback/fail"),
                                    QJsonObject{{"endpoint", "report"}, {"error_code", "INVALID_REQUEST"}, {"times", 1}});
        // Capture starts only now, so the single warning expected below belongs to this failure.
        LogCapture log;
        runTask(report.send());
        QVERIFY(m_messages->shown.isEmpty());
        QVERIFY(panelOpen());
        // Sending has to be reset on the failure path as well, or the button would stay held.
        QVERIFY(!report.sending());
        QCOMPARE(log.matching(QStringLiteral("⚠️ [Playback] problem report failed")).size(), 1);
    }

    // While the report is under way the page's button reads "در حال
    // ارسال..." and takes no press; a second send is ignored.
    void sendingHoldsTheButton()
    {
        startSession();
        // The 1500 ms delay keeps the request open long enough for the label, the disabled button
        // and the second send to be checked.
        Sandbox::instance().setAnswer(0, QJsonObject{{"path", reportPath}, {"delay_ms", 1500}, {"json", QJsonObject{{"ok", true}}}});
        // Opened before the panel is created, so the panel comes up on the report page.
        m_world->core()->openSettingsPanel(PlayerSettingsRoute::report);
        // Engine, window and component are declared before the panel, so the panel is destroyed
        // first, while they still exist.
        QQmlEngine qml;
        qml.addImportPath(QStringLiteral("qrc:/"));
        QQuickWindow window;
        window.resize(380, 720);
        window.show();
        QQmlComponent component(&qml, QUrl(QStringLiteral("qrc:/Lunaveo/qml/PlayerSettingsSidePanel.qml")));
        // The pointer owns the item; setParentItem below only places it in the window visually. A
        // failed creation leaves it null, and the component's error text is reported.
        std::unique_ptr<QQuickItem> panel(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("player"), QVariant::fromValue<QObject *>(m_world->core())}})));
        QVERIFY2(panel, qPrintable(component.errorString()));
        panel->setParentItem(window.contentItem());
        panel->setSize(QSizeF(380, 720));
        // Polled because the page's rows may appear only after the panel has been laid out.
        QTRY_VERIFY(findItemNamed(panel.get(), QStringLiteral("report-other")));
        auto *row = findItemNamed(panel.get(), QStringLiteral("report-other"));
        // Emits the row's tapped signal directly, with no mouse event, so the result does not
        // depend on positions.
        QVERIFY(QMetaObject::invokeMethod(row, "tapped"));
        auto *button = findItemNamed(panel.get(), QStringLiteral("reportSend"));
        QVERIFY(button);
        QVERIFY(QMetaObject::invokeMethod(button, "tapped"));
        QTRY_COMPARE(button->property("text").toString(), QStringLiteral("در حال ارسال..."));
        // Checked apart from the label, because the signal used above would go through even on a
        // disabled button.
        QVERIFY(!button->isEnabled());
        // Renders for review, at the panel's two widths.
        const QString renders = qEnvironmentVariable("LUNAVEO_RENDER_DIR");
        // Images are written only when the variable names a directory; an ordinary run skips this.
        // The window stays 380 wide, so the copy is cut to the panel's width.
        if (!renders.isEmpty()) {
            for (const int width : {380, 300}) {
                panel->setWidth(width);
                window.grabWindow().copy(0, 0, width, 720).save(
                    renders + QStringLiteral("/player-settings-report-sending-%1.png").arg(width));
            }
        }
        // The page made its own report state, so it is looked up under the panel instead of using
        // m_report.
        auto *state = findUnderItem<PlayerSettingsReportViewState>(panel.get());
        QVERIFY(state && state->sending());
        // Calls the send handler past the disabled button, so it is the state's own guard that has
        // to drop it.
        state->_send();
        // The panel closes only after the delayed answer, so the limit is well above the 1.5
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!m_world->core()->settingsPanelOpen(), 10000);
        // The decisive check for the ignored second send: had it gone out, the count would be 2.
        QCOMPARE(m_app->count(reportPath), 1);
    }
};

// The window and QML engine above need the GUI application this main creates.
QTEST_MAIN(TestItPlayerSettingsReport)
#include "tst_it_player_settings_report.moc"
