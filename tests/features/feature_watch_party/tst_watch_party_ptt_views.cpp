/*
 * Exercises the push-to-talk view states as plain C++ objects, with no QML engine. Two kinds of
 * test stand side by side: tables that feed pure functions for the button's derived state and the
 * look, and flows that drive the pointer handlers against a real voice controller. In the flows,
 * the session and the WebRTC port are fakes, and the views are handed neither: they find session
 * and voice through the global ControllerRegistry, so a test registers both before it makes a
 * button. Floor changes are injected by calling the controller's own event handlers. The Persian
 * texts are compared word for word.
 */
#include "app/features/feature_watch_party/voice/watch_party_ptt_views.h"
#include "app/features/feature_watch_party/voice/watch_party_voice_controller.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_watch_party_voice_session.h"
#include "tests/support/fake_webrtc_port.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "toolkit/controller_registry.h"

#include <QTest>

namespace {
// The invitation to hold and speak. The table below expects it without a voice and while
// connecting too, so the label alone does not tell whether the voice is ready.
const QString idleLabel = QStringLiteral("نگه دارید و صحبت کنید");

// Returns the text of the newest voice snack in the log, or an empty string when there is none.
// The prefix may stand anywhere in a line, so text that the log puts before it does no harm.
QString voiceSnack(const LogCapture &log)
{
    // Built from the controller's own title, so snacks shown under other titles are skipped.
    const QString prefix = QStringLiteral("[Snack] ") + WatchPartyVoiceController::snackTitle + QStringLiteral(": ");
    QString last;
    for (const QString &line : log.lines()) {
        const int at = line.indexOf(prefix);
        if (at >= 0)
            last = line.mid(at + prefix.size());
    }
    // No early return in the loop: a later match overwrites an earlier one, which makes this the
    // last snack.
    return last;
}
}

// What the push-to-talk views show and do, away from QML: the button's
// derived state, its press and release, the rings, the glow and the dots.
class TestWatchPartyPttViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The registry outlives a single test. A session or voice left in it would be found by the
    // next test's views, which would break the checks that start without a voice.
    void cleanup() { ControllerRegistry::instance().clear(); }

    // The first five columns are the inputs, the rest the expected result. In rows where the
    // floater is not shown, the mode is a filler that derivedState() does not compare.
    void derivedState_data()
    {
        QTest::addColumn<bool>("holding");
        QTest::addColumn<bool>("hasVoice");
        QTest::addColumn<bool>("talking");
        QTest::addColumn<bool>("remoteTalking");
        QTest::addColumn<bool>("connecting");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("floaterShown");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("pressEnabled");
        const int loading = WatchPartyPttFloaterModeNames::loading;
        const int speaking = WatchPartyPttFloaterModeNames::speaking;
        QTest::newRow("voiceless") << false << false << false << false << false << false << false << loading
                                   << idleLabel << true;
        // Nothing is marked as connecting here; the missing voice alone is enough for the loading
        // mode.
        QTest::newRow("voiceless held") << true << false << false << false << false << false << true << loading
                                        << idleLabel << true;
        QTest::newRow("idle") << false << true << false << false << false << false << false << speaking << idleLabel
                              << true;
        QTest::newRow("connecting") << true << true << false << false << true << false << true << loading
                                    << idleLabel << true;
        // The two outputs follow different inputs: the label already says talking, while the
        // floater stays on loading until connecting ends.
        QTest::newRow("granted while still connecting")
            << true << true << true << false << true << false << true << loading
            << QStringLiteral("در حال صحبت — رها کنید") << true;
        QTest::newRow("talking") << true << true << true << false << false << false << true << speaking
                                 << QStringLiteral("در حال صحبت — رها کنید") << true;
        QTest::newRow("remote talking") << false << true << false << true << false << true << false << speaking
                                        << QStringLiteral("منتظر نوبت صحبت…") << false;
        // Holding does not bring up the floater while another member has the floor, so a finger
        // that stays down changes nothing against the row above.
        QTest::newRow("remote talking, held") << true << true << false << true << false << true << false << speaking
                                              << QStringLiteral("منتظر نوبت صحبت…") << false;
        // One's own talking wins over a remote mark: busy stays false and the button stays
        // enabled, so it can still be released.
        QTest::newRow("talking over a remote mark") << true << true << true << true << false << false << true
                                                    << speaking << QStringLiteral("در حال صحبت — رها کنید") << true;
    }

    void derivedState()
    {
        QFETCH(bool, holding);
        QFETCH(bool, hasVoice);
        QFETCH(bool, talking);
        QFETCH(bool, remoteTalking);
        QFETCH(bool, connecting);
        QFETCH(bool, busy);
        QFETCH(bool, floaterShown);
        QFETCH(int, mode);
        QFETCH(QString, label);
        QFETCH(bool, pressEnabled);
        const WatchPartyPttDerivedState state =
            WatchPartyPttDerivedState::of(holding, hasVoice, talking, remoteTalking, connecting);
        QCOMPARE(state.busy, busy);
        QCOMPARE(state.floaterShown, floaterShown);
        // A hidden floater has no mode worth checking.
        if (floaterShown)
            QCOMPARE(int(state.floaterMode), mode);
        QCOMPARE(state.label, label);
        QCOMPARE(state.pressEnabled, pressEnabled);
    }

    // Without a session the button holds with the loading pill, and the
    // release says the voice is not ready.
    void voicelessPressAndRelease()
    {
        LogCapture log;
        // The registry is empty at this point, so the button finds neither session nor voice.
        WatchPartyPttButtonState button;
        QVERIFY(!button.hasSession());
        button._onMicPointerDown();
        QVERIFY(button.holding());
        QVERIFY(button.floaterShown());
        QCOMPARE(button.floaterMode(), int(WatchPartyPttFloaterModeNames::loading));
        button._onMicPointerUp();
        QVERIFY(!button.holding());
        QCOMPARE(voiceSnack(log), QStringLiteral("اتصال صدا هنوز آماده نشده. چند ثانیه صبر کنید و دوباره بزنید."));
        // A second release without a press does nothing.
        log.clear();
        // The first release ended the hold, and a release without a hold must not show the snack
        // again.
        button._onMicPointerUp();
        QVERIFY(voiceSnack(log).isEmpty());
    }

    // With a session the press starts the voice, asks for the floor and
    // talks; a press while another member talks is refused at once.
    void pressStartsTheVoice()
    {
        FakeClock clock;
        LogCapture log;
        auto *session = new FakeWatchPartyVoiceSession();
        // Both members are in the room: 7 is the controller's own profile, 8 the one who talks
        // later.
        session->setRoom(QStringLiteral("wp_1"), {QStringLiteral("7"), QStringLiteral("8")});
        ControllerRegistry::instance().put<WatchPartyVoiceSession>(session, true);
        auto *voice = new WatchPartyVoiceController(QStringLiteral("wp_1"), QStringLiteral("7"), session,
                                                    std::make_unique<FakeWebRtcPort>());
        ControllerRegistry::instance().put<WatchPartyVoiceController>(voice, true);
        voice->onInit();

        WatchPartyPttButtonState button;
        QCOMPARE(button.voice(), voice);
        button._onMicPointerDown();
        // Read right after the press, with no turn of the event loop: over the fakes the floor is
        // granted within the call.
        QVERIFY(button.talking());
        QCOMPARE(button.label(), QStringLiteral("در حال صحبت — رها کنید"));
        QCOMPARE(button.floaterMode(), int(WatchPartyPttFloaterModeNames::speaking));
        button._onMicPointerUp();
        QVERIFY(!button.talking());
        QCOMPARE(session->pttStops, 1);

        // Profile 8 is not the controller's own 7, so this floor counts as remote and makes the
        // button busy.
        voice->onPttActive({{QStringLiteral("profile_id"), QStringLiteral("8")}, {QStringLiteral("name"), QStringLiteral("سارا")}});
        QVERIFY(button.busy());
        QVERIFY(!button.pressEnabled());
        // Made after the floor was taken, yet it names the speaker: the link reads the
        // controller's present state and does not depend on having seen the change.
        WatchPartyVoiceLink badge;
        QCOMPARE(badge.speakerText(), QStringLiteral("سارا صحبت می‌کند"));
        button._onMicPointerDown();
        QVERIFY(!button.holding());
        // Still the one start of the first press, so the refused press never got as far as the
        // session.
        QCOMPARE(session->pttStarts, 1);
        voice->onPttInactive({{QStringLiteral("profile_id"), QStringLiteral("8")}});
        QVERIFY(badge.speakerText().isEmpty());
        QVERIFY(!button.busy());
    }

    // A view made before the voice started (the lobby opens first) shows the
    // voice once the session has one, and its replacement after that.
    void viewsFollowTheSessionsVoice()
    {
        auto *session = new FakeWatchPartyVoiceSession();
        session->setRoom(QStringLiteral("wp_1"), {QStringLiteral("7")});
        ControllerRegistry::instance().put<WatchPartyVoiceSession>(session, true);
        WatchPartyVoiceLink sinkSlot;
        QVERIFY(sinkSlot.hasSession());
        QVERIFY(!sinkSlot.voice());
        // The same link lives through both rounds. The first takes it from no voice to one, the
        // second from that voice to its replacement.
        for (const QString &partyId : {QStringLiteral("wp_1"), QStringLiteral("wp_2")}) {
            auto *voice = new WatchPartyVoiceController(partyId, QStringLiteral("7"), session,
                                                        std::make_unique<FakeWebRtcPort>());
            ControllerRegistry::instance().put<WatchPartyVoiceController>(voice, true);
            session->setVoiceController(voice);
            QCOMPARE(sinkSlot.voice(), voice);
        }
    }

    // A sink serves only the controller it was made for.
    void sinkServesItsController()
    {
        auto *session = new FakeWatchPartyVoiceSession();
        session->setRoom(QStringLiteral("wp_1"), {QStringLiteral("7")});
        ControllerRegistry::instance().put<WatchPartyVoiceSession>(session, true);
        auto *voice = new WatchPartyVoiceController(QStringLiteral("wp_1"), QStringLiteral("7"), session,
                                                    std::make_unique<FakeWebRtcPort>());
        ControllerRegistry::instance().put<WatchPartyVoiceController>(voice, true);
        voice->onInit();
        WatchPartyRemoteAudioSinkState sink;
        sink.setController(voice);
        QVERIFY(sink.serving());

        auto *replacement = new WatchPartyVoiceController(QStringLiteral("wp_2"), QStringLiteral("7"), session,
                                                          std::make_unique<FakeWebRtcPort>());
        // Registered under the same type, this takes the first controller's place. The sink is not
        // told, yet it stops serving and lets go of its controller; it does not move over to the
        // new one.
        ControllerRegistry::instance().put<WatchPartyVoiceController>(replacement, true);
        QVERIFY(!sink.serving());
        QVERIFY(!sink.controller());
    }

    // Level 0 keeps 12 % of the full growth: the rings grow by 0.22, 0.34 and 0.46 at level 1, and
    // 0.12 × 0.22 = 0.0264 gives the first factor of 1.0264. Levels outside 0 to 1 must give the
    // same rings as the nearer end.
    void rings_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<QList<double>>("factors");
        QTest::addColumn<double>("border");
        QTest::newRow("level 0") << 0.0 << QList<double>{1.0264, 1.0408, 1.0552} << 1.2;
        QTest::newRow("level 1") << 1.0 << QList<double>{1.22, 1.34, 1.46} << 3.4;
        QTest::newRow("above 1: clamped") << 2.5 << QList<double>{1.22, 1.34, 1.46} << 3.4;
        QTest::newRow("below 0: clamped") << -1.0 << QList<double>{1.0264, 1.0408, 1.0552} << 1.2;
    }

    void rings()
    {
        QFETCH(double, level);
        QFETCH(QList<double>, factors);
        QFETCH(double, border);
        for (int i = 0; i < 3; ++i) {
            const WatchPartyPttRing ring = WatchPartyPttLook::ring(56, level, i);
            // For ring 0 at level 1 this is 56 × 1.22 = 68.32.
            QCOMPARE(ring.diameter, 56 * factors.at(i));
            QCOMPARE(ring.borderWidth, border);
        }
        // Level 1: fill alphas round(alpha × 0.55 × 255), borders
        // round((alpha + 0.35) × 255).
        if (level >= 1) {
            // Ring 0 has alpha 0.10 and ring 2 has 0.22: 0.10 × 0.55 × 255 = 14.03 gives 14, and
            // (0.22 + 0.35) × 255 = 145.35 gives 145.
            QCOMPARE(WatchPartyPttLook::ring(56, level, 0).fill.alpha(), 14);
            QCOMPARE(WatchPartyPttLook::ring(56, level, 2).fill.alpha(), 31);
            QCOMPARE(WatchPartyPttLook::ring(56, level, 0).border.alpha(), 115);
            QCOMPARE(WatchPartyPttLook::ring(56, level, 2).border.alpha(), 145);
        }
    }

    // A dot's scale is 0.55 + 0.45 × frac(phase + 0.2 × index), so the dots run one behind the
    // other. At phase 0 the second has 0.55 + 0.45 × 0.2 = 0.64.
    void glowAndDots()
    {
        QCOMPARE(WatchPartyPttLook::glow(0).opacity, 0.25);
        QCOMPARE(WatchPartyPttLook::glow(1).opacity, 0.6);
        QCOMPARE(WatchPartyPttLook::glow(0.5).spread, 1.5);
        QCOMPARE(WatchPartyPttLook::glow(0.5).blur, 15.0);
        QCOMPARE(WatchPartyPttLook::pulseDotScale(0, 0), 0.55);
        QCOMPARE(WatchPartyPttLook::pulseDotScale(0, 1), 0.64);
        QCOMPARE(WatchPartyPttLook::pulseDotScale(0, 2), 0.73);
        // frac(0.9 + 0.2) = 0.1 and frac(0.9 + 0.4) = 0.3.
        QCOMPARE(WatchPartyPttLook::pulseDotScale(0.9, 0), 0.955);
        QCOMPARE(WatchPartyPttLook::pulseDotScale(0.9, 1), 0.595);
        QCOMPARE(WatchPartyPttLook::pulseDotScale(0.9, 2), 0.685);
        // At the same level the loading floater glows more faintly than the speaking one.
        QCOMPARE(WatchPartyPttLook::floaterGlowOpacity(WatchPartyPttFloaterModeNames::loading, 1), 0.32);
        QCOMPARE(WatchPartyPttLook::floaterGlowOpacity(WatchPartyPttFloaterModeNames::speaking, 1), 0.5);
    }
};

QTEST_MAIN(TestWatchPartyPttViews)
#include "tst_watch_party_ptt_views.moc"
