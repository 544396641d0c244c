/*
 * Checks how two stored counters become the quota record and then the chip's look, and when a
 * refresh asks the server. The table test writes raw text to the in-memory store, computes the
 * record and passes its fields on to the chip's look, so one row pins both stages. The snapshot
 * test covers the way in, from a server payload to the store. The last two tests drive the
 * assistant controller against scripted answers. The store is one shared instance, so what a test
 * leaves in it would reach the next.
 */
#include "app/features/feature_ai_assistant/domain/ai_token_quota.h"
#include "app/features/feature_ai_assistant/presentation/ai_assistant_controller.h"
#include "app/features/feature_ai_assistant/presentation/ai_look.h"
#include "tests/features/feature_ai_assistant/ai_world.h"

#include <QTest>

// The token quota: the record from the stored counters, the chip's look for
// it, and how the counters are refreshed.
class TestAiTokenQuota : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each data row as well as after each plain test, so no row sees the
    // counters of the row before.
    void cleanup() { KeyValueStore::instance().resetForTest(); }

    void recordAndChip_data()
    {
        QTest::addColumn<QString>("storedRemaining");
        QTest::addColumn<QString>("storedLimit");
        QTest::addColumn<bool>("canSend");
        QTest::addColumn<bool>("isLow");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<QColor>("colour");
        // The sentinel is needed because 0.0 is a real value: a used-up quota still shows its bar,
        // only empty.
        QTest::addColumn<double>("bar"); // -1: no bar

        const QColor primary = AiLook::primary(), error = AiLook::error(), amber(0xFF, 0xA0, 0x00),
                     green(0x43, 0xA0, 0x47);
        QTest::newRow("unlimited, none left") << "0" << "-1" << true << false << "توکن نامحدود" << 0 << primary << -1.0;
        // A limit of 0 outranks the stored 50: the record reports 0 remaining and sending is
        // refused.
        QTest::newRow("not in the plan") << "50" << "0" << false << false << "شامل پلن فعلی نیست" << 0 << error << -1.0;
        // 49 / 500 = 0.098 is under a tenth and counts as low; 50 / 500 = 0.1 in the next row is
        // exactly a tenth and does not.
        QTest::newRow("49 of 500: low") << "49" << "500" << true << true << "49 از 500 توکن باقی‌مانده" << 49 << amber
                                        << 0.098;
        QTest::newRow("50 of 500: not low") << "50" << "500" << true << false << "50 از 500 توکن باقی‌مانده" << 50
                                            << green << 0.1;
        QTest::newRow("0 of 500: used up, not low") << "0" << "500" << false << false << "0 از 500 توکن باقی‌مانده" << 0
                                                    << error << 0.0;
        // 600 / 500 = 1.2 is cut to 1.0 for the bar, while the label and the record keep the 600.
        QTest::newRow("600 of 500: full bar") << "600" << "500" << true << false << "600 از 500 توکن باقی‌مانده" << 600
                                              << green << 1.0;
        // Only -1 reads as unlimited. With -5 sending stays allowed, but the label shows the raw
        // numbers and no bar is drawn.
        QTest::newRow("negative limit: low, no bar") << "3" << "-5" << true << true << "3 از -5 توکن باقی‌مانده" << 3
                                                     << amber << -1.0;
        // The counters are read as whole numbers, so 12.5 is not rounded to 12. The limit becomes
        // 0 and the row ends up as "not in the plan".
        QTest::newRow("12.5 reads 0") << "12.5" << "12.5" << false << false << "شامل پلن فعلی نیست" << 0 << error
                                      << -1.0;
        QTest::newRow("5 of 100") << "5" << "100" << true << true << "5 از 100 توکن باقی‌مانده" << 5 << amber << 0.05;
        QTest::newRow("40 of 100") << "40" << "100" << true << false << "40 از 100 توکن باقی‌مانده" << 40 << green << 0.4;
        QTest::newRow("0 of 100") << "0" << "100" << false << false << "0 از 100 توکن باقی‌مانده" << 0 << error << 0.0;
    }
    void recordAndChip()
    {
        QFETCH(QString, storedRemaining);
        QFETCH(QString, storedLimit);
        QFETCH(bool, canSend);
        QFETCH(bool, isLow);
        QFETCH(QString, label);
        QFETCH(int, remaining);
        QFETCH(QColor, colour);
        QFETCH(double, bar);
        KeyValueStore::instance().initInMemory();
        // The counters go in as text, so the parsing inside computeAiTokenQuota is tested along
        // with the rules.
        KeyValueStore::instance().write(AiTokenQuota::remainingKey, storedRemaining);
        KeyValueStore::instance().write(AiTokenQuota::limitKey, storedLimit);

        const AiTokenQuota quota = computeAiTokenQuota();
        QCOMPARE(quota.canSend, canSend);
        // Depleted is the exact opposite of canSend in every row, including the plan without
        // tokens, where nothing was used up.
        QCOMPARE(quota.isDepleted, !canSend);
        QCOMPARE(quota.isLow, isLow);
        QCOMPARE(quota.label, label);
        QCOMPARE(quota.remaining, remaining);

        const AiQuotaChipLook look = AiQuotaChipLook::of(quota.limit, quota.remaining, quota.isLow, quota.isDepleted);
        QCOMPARE(look.color, colour);
        QCOMPARE(look.showBar, bar >= 0);
        // The tolerance is absolute because Qt's fuzzy comparison of doubles is relative and would
        // demand an exact match for the 0.0 rows.
        if (bar >= 0)
            QVERIFY2(qAbs(look.barValue - bar) < 1e-9, qPrintable(QString::number(look.barValue)));
    }

    void usageSnapshot_data()
    {
        QTest::addColumn<QVariant>("snapshot");
        QTest::addColumn<QString>("remaining");
        QTest::newRow("map") << QVariant(QVariantMap{{"ai_tokens_remaining", 7}, {"ai_tokens_limit", 9}}) << "7";
        // The text leaves out the limit, so this row also shows that the remaining counter is
        // stored without its partner.
        QTest::newRow("JSON text") << QVariant(QStringLiteral("{\"ai_tokens_remaining\": 8}")) << "8";
        // A bare 8 is a number without a counter name, so it must not end up as the remaining
        // count.
        QTest::newRow("text that is not JSON") << QVariant(QStringLiteral("8")) << "untouched";
        QTest::newRow("a list") << QVariant(QVariantList{1, 2}) << "untouched";
        QTest::newRow("blank text") << QVariant(QStringLiteral("  ")) << "untouched";
    }
    void usageSnapshot()
    {
        QFETCH(QVariant, snapshot);
        QFETCH(QString, remaining);
        KeyValueStore::instance().initInMemory();
        // The seed is a word no payload contains, which tells "nothing was written" apart from "a
        // zero was written".
        KeyValueStore::instance().write(AiTokenQuota::remainingKey, QStringLiteral("untouched"));
        runTask(applyAiUsageSnapshot(snapshot));
        QCOMPARE(KeyValueStore::instance().read(AiTokenQuota::remainingKey).toString(), remaining);
    }

    // A failed usage request falls back to the subscription, which stores
    // the counters too; the record follows either way.
    void refreshFallsBackToTheSubscription()
    {
        AiWorld world;
        // The 503 makes the usage request fail; the counters asserted below can then come only
        // from the subscription answer.
        world.transport->on("GET", "/api/ai/usage", FakeAnswer::json(503, QJsonObject{{"message", "down"}}));
        world.transport->on("GET", "/api/subscription",
                            FakeAnswer::json(200, QJsonObject{{"status", "active"},
                                                              {"is_active", true},
                                                              {"expiresAt", "2099-01-01T00:00:00Z"},
                                                              {"quota", QJsonObject{{"ai_tokens_remaining", 29},
                                                                                    {"ai_tokens_limit", 300}}}}));
        AiAssistantController assistant;
        runTask(assistant.refreshQuota());
        QCOMPARE(world.count("/api/ai/usage"), 1);
        QCOMPARE(world.count("/api/subscription"), 1);
        QCOMPARE(assistant.quota().label, QStringLiteral("29 از 300 توکن باقی‌مانده"));
        // 29 / 300 is about 0.097, just under the tenth where low begins.
        QVERIFY(assistant.quota().isLow);
    }

    // The older server generation asks nothing; the record follows what the
    // store holds. Without the fetch flag nothing is asked either.
    void noFetchInLegacyMode()
    {
        AiWorld world(false);
        // The server offers 10 of 20 and the store holds 4 of 8, so the remaining count alone
        // tells which source was used.
        world.serveUsage(10, 20);
        world.storeQuota(4, 8);
        AiAssistantController assistant;
        runTask(assistant.refreshQuota());
        QVERIFY(world.transport->requests().isEmpty());
        QCOMPARE(assistant.quota().remaining, 4);

        // The switch is flipped on the same controller, so the mode has to be looked up at each
        // refresh and not kept from construction.
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), QStringLiteral("true"));
        runTask(assistant.refreshQuota(false));
        QVERIFY(world.transport->requests().isEmpty());
        // This fetch proves the usage answer was there all along, so the empty request lists above
        // come from the mode and the flag.
        runTask(assistant.refreshQuota());
        QCOMPARE(assistant.quota().remaining, 10);
    }
};

// The guiless main creates a QCoreApplication, which is enough here because QColor is a plain
// value type that needs no window system.
QTEST_GUILESS_MAIN(TestAiTokenQuota)
#include "tst_ai_token_quota.moc"
