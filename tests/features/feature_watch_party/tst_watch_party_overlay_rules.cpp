#include "app/features/feature_watch_party/presentation/watch_party_overlay_rules.h"
#include "tests/support/fake_clock.h"

#include <QTest>

namespace {
WatchPartyChatMessage previewMessageOf(const QString &id, const QString &profileId, const QString &name = QString())
{
    WatchPartyChatMessage message;
    message.id = id;
    message.profileId = profileId;
    message.name = name;
    message.body = QStringLiteral("متن ") + id;
    return message;
}
const QString kPreviewOwnId = QStringLiteral("pf_me");
} // namespace

// The player overlay's rules, and its chat preview on the fake clock.
class TestWatchPartyOverlayRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void seekTarget_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("delta");
        QTest::addColumn<qint64>("target");
        QTest::newRow("rewind at 5 s") << qint64(5000) << qint64(-10000) << qint64(0);
        QTest::newRow("rewind") << qint64(60000) << qint64(-10000) << qint64(50000);
        QTest::newRow("forward near the end") << qint64(5395000) << qint64(10000) << qint64(5400000);
    }
    void seekTarget()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, delta);
        QTEST(overlaySeekTarget(position, delta, 5400000), "target");
    }

    // A guest never gets the playback buttons, also with guest controls on;
    // the guest's line says why playback waits.
    void guestControls()
    {
        QVERIFY(overlayShowsPlaybackButtons(true, false));
        QVERIFY(!overlayShowsPlaybackButtons(false, true));
        QVERIFY(!overlayShowsPlaybackButtons(false, false));
        QCOMPARE(overlayGuestLine(true, true), QStringLiteral("در حال همگام‌سازی…"));
        QCOMPARE(overlayGuestLine(false, true), QStringLiteral("در حال بارگذاری ویدیو…"));
        QCOMPARE(overlayGuestLine(false, false), QStringLiteral("کنترل با میزبان"));
        QCOMPARE(overlayMemberLabel(QStringLiteral("سارا احمدی"), QStringLiteral("guest")), QStringLiteral("سارا"));
        QCOMPARE(overlayMemberLabel(QStringLiteral("سپیده"), QStringLiteral("host")), QStringLiteral("میزبان"));
    }

    // Of several new messages the newest from another member shows, with the
    // first word of the name; own messages never do.
    void newestOfAnother()
    {
        FakeClock clock;
        WatchPartyChatPreview preview;
        QList<WatchPartyChatMessage> chat{previewMessageOf("m1", kPreviewOwnId)};
        preview.onMessages(chat, kPreviewOwnId);
        QVERIFY(!preview.hasPreview());

        chat << previewMessageOf("m2", "pf_a", "سارا احمدی") << previewMessageOf("m3", "pf_b", "رضا")
             << previewMessageOf("m4", kPreviewOwnId);
        preview.onMessages(chat, kPreviewOwnId);
        QCOMPARE(preview.previewId(), QStringLiteral("m3"));
        QCOMPARE(preview.previewName(), QStringLiteral("رضا"));

        // Without a stored profile every message is another's.
        chat << previewMessageOf("m5", kPreviewOwnId, "سارا احمدی");
        preview.onMessages(chat, QString());
        QCOMPARE(preview.previewId(), QStringLiteral("m5"));
        QCOMPARE(preview.previewName(), QStringLiteral("سارا"));
    }

    // A second message within 4 s takes the place and restarts the 4 s.
    void fourSecondsRestart()
    {
        FakeClock clock;
        WatchPartyChatPreview preview;
        QList<WatchPartyChatMessage> chat{previewMessageOf("m1", "pf_a")};
        preview.onMessages(chat, kPreviewOwnId);
        clock.advance(3000);
        chat << previewMessageOf("m2", "pf_b");
        preview.onMessages(chat, kPreviewOwnId);
        clock.advance(3000);
        QCOMPARE(preview.previewId(), QStringLiteral("m2"));
        clock.advance(1000);
        QVERIFY(!preview.hasPreview());
    }

    // Opening the chat clears the preview; what came in while it was open
    // is never previewed after it closes.
    void nothingAfterTheSheet()
    {
        FakeClock clock;
        WatchPartyChatPreview preview;
        QList<WatchPartyChatMessage> chat{previewMessageOf("m1", "pf_a")};
        preview.onMessages(chat, kPreviewOwnId);
        preview.sheetOpened();
        QVERIFY(!preview.hasPreview());
        chat << previewMessageOf("m2", "pf_a");
        preview.onMessages(chat, kPreviewOwnId);
        QVERIFY(!preview.hasPreview());
        preview.sheetClosed();
        preview.onMessages(chat, kPreviewOwnId);
        QVERIFY(!preview.hasPreview());
        chat << previewMessageOf("m3", "pf_a");
        preview.onMessages(chat, kPreviewOwnId);
        QCOMPARE(preview.previewId(), QStringLiteral("m3"));
    }
};

QTEST_GUILESS_MAIN(TestWatchPartyOverlayRules)
#include "tst_watch_party_overlay_rules.moc"
