/*
 * Checks how a "/subscription" answer becomes stored entitlements, a streaming verdict and an
 * account summary. Each test starts from a fresh store filled with stale premium values, so a key
 * that was rewritten, removed or left alone can be told apart. The clock stands at 2025-01-15 UTC,
 * which decides whether an expiry is past or future, and the time zone is fixed because expiries
 * are stored as local time. Answers are passed in directly or served through
 * setSubscriptionAnswer() to a whole sync.
 */
#include "app/core/api/subscription_payload.h"
#include "app/core/api/v2_auth_service.h"
#include "app/core/services/streaming_entitlement.h"
#include "tests/support/fake_clock.h"
#include "tests/support/record_fixtures.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"

#include <QJsonDocument>
#include <QTest>
#include "tests/support/run_task.h"

#include <QCoro/QCoroTask>

#include <ctime>
#include <stdexcept>

namespace {
// The recorded "/subscription" answers, decoded as the HTTP layer decodes them.
QVariantMap answers()
{
    return fixtureObject(QStringLiteral("subscription/answers.json"));
}

QVariant answer(const char *name)
{
    // Loaded on first use and kept, so the fixture is read once for all rows.
    static const QVariantMap all = answers();
    const QVariant body = all.value(QLatin1String(name));
    // A misspelt name must stop the run; otherwise it would pass for the empty body, which is a
    // valid case of its own.
    if (!body.isValid())
        qFatal("no recorded answer %s", name);
    return body;
}

// Expected stored expiry: the local ISO text of an instant, or of a local
// date-time when the text has no zone.
QString localIso(const QString &iso)
{
    if (iso.isEmpty())
        return QString();
    // The result has milliseconds and no zone suffix: in Tehran, 2025-01-19T00:00:00Z becomes
    // 2025-01-19T03:30:00.000.
    return QDateTime::fromString(iso, Qt::ISODate).toLocalTime().toString(Qt::ISODateWithMs);
}

QString text(const char *key)
{
    const QVariant value = KeyValueStore::instance().read(QLatin1String(key));
    // Makes a missing key differ from one that holds an empty string.
    return value.isValid() ? value.toString() : QStringLiteral("<absent>");
}

QString quotas()
{
    // The order is AI remaining, AI limit, party remaining, party limit, so "1200,5000,0,600"
    // means 1200 of 5000 tokens and 0 of 600 minutes.
    return QStringList{text("ai_tokens_remaining"), text("ai_tokens_limit"), text("watch_party_minutes_remaining"),
                       text("watch_party_minutes_limit")}
        .join(QLatin1Char(','));
}

void writeStaleEntitlements()
{
    // The numbers 77 and 999 and the year 2030 match no expected result in the tables, so a value
    // left over from here is recognisable. The flags start as true so that a downgrade has to
    // write false.
    auto &store = KeyValueStore::instance();
    store.write(QStringLiteral("user_status"), QStringLiteral("premium"));
    store.write(QStringLiteral("is_premium"), true);
    store.write(QStringLiteral("has_direct_download"), true);
    store.write(QStringLiteral("time_out_premium"), QStringLiteral("2030-01-01T00:00:00.000"));
    store.write(QStringLiteral("download_max"), QStringLiteral("77"));
    for (const char *key : {"ai_tokens_remaining", "ai_tokens_limit", "watch_party_minutes_remaining",
                            "watch_party_minutes_limit"})
        store.write(QLatin1String(key), QStringLiteral("999"));
}
}

class TestSubscriptionEntitlements : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempKeyValueStore> m_store;
    // Reset before the store in cleanup(), the reverse of the order in which init() builds them.
    std::unique_ptr<FakeClock> m_clock;

private Q_SLOTS:
    void initTestCase()
    {
        // Tehran's offset is not a whole number of hours, so an expiry stored in UTC by mistake
        // cannot match. This has to happen before the data functions run, as localIso() converts
        // with it.
        qputenv("TZ", "Asia/Tehran");
        tzset();
    }

    void init()
    {
        // Runs before each row, but after the data function has built the table, so the rows
        // cannot depend on this store or clock.
        m_store = std::make_unique<TempKeyValueStore>();
        m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2025, 1, 15), QTime(0, 0), Qt::UTC));
        installRunState();
        // Drops the answer set by an earlier test, whose lambda may refer to locals of that test
        // that no longer exist.
        setSubscriptionAnswer({});
        // Comes last because it writes into the store opened above.
        writeStaleEntitlements();
    }

    void cleanup()
    {
        m_clock.reset();
        m_store.reset();
    }

    void applyEntitlements_data()
    {
        QTest::addColumn<QVariant>("body");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("premium");
        QTest::addColumn<bool>("direct");
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<QString>("downloadMax");
        QTest::addColumn<QString>("quotas");

        // Quotas missing from an answer are written as 0; the stale 999 must not survive.
        const QString zero = QStringLiteral("0,0,0,0");
        QTest::newRow("data wrapper, active with expiry")
            << answer("data_active_with_expiry") << "premium" << true << false << localIso("2025-06-01T00:00:00Z")
            << "3" << "1200,5000,0,600";
        // A body that arrives as JSON text must give the same result as the decoded map in the row
        // above.
        QTest::newRow("same answer as JSON text")
            << QVariant(QString::fromUtf8(QJsonDocument::fromVariant(answer("data_active_with_expiry")).toJson()))
            << "premium" << true << false << localIso("2025-06-01T00:00:00Z") << "3" << "1200,5000,0,600";
        QTest::newRow("subscription wrapper, no maxDownloads gives the default")
            << answer("subscription_without_max_downloads") << "premium" << true << true
            << localIso("2025-06-01T00:00:00Z") << "5" << zero;
        QTest::newRow("result wrapper, active without expiry")
            << answer("result_active_without_expiry") << "premium" << true << false << QString() << "8" << zero;
        QTest::newRow("payload wrapper, grace period with future expiry")
            << answer("payload_grace_with_future_expiry") << "premium" << true << false << "2025-02-01T12:00:00.000"
            << "5" << zero;
        // A grace period counts as active only with an expiry still ahead. An inactive plan does
        // not reset download_max by itself: this row and the next expect 3, the other inactive
        // rows 5.
        QTest::newRow("grace period without expiry is not active")
            << answer("grace_without_expiry") << "free" << false << false << QString() << "3" << zero;
        QTest::newRow("active but expired") << answer("active_but_expired") << "free" << false << false << QString()
                                            << "3" << zero;
        // The expiry is worked out from the start and the plan's duration. It falls on 2025-01-19,
        // four days after the clock's date, so the plan is still active.
        QTest::newRow("start plus plan duration, capabilities")
            << answer("starts_at_plus_duration") << "premium" << true << true << localIso("2025-01-19T00:00:00Z")
            << "6" << zero;
        QTest::newRow("cancelled") << answer("cancelled") << "free" << false << false << QString() << "5" << zero;
        QTest::newRow("no subscription") << answer("no_subscription") << "free" << false << false << QString() << "5"
                                         << zero;
        QTest::newRow("empty body") << QVariant() << "free" << false << false << QString() << "5" << zero;
        // Unreadable text is handled like an empty body: the user becomes free with default
        // limits. A failed request is different and leaves the store as it was, see
        // failedSyncChangesNothing().
        QTest::newRow("undecodable text") << QVariant(QStringLiteral("<html>")) << "free" << false << false
                                          << QString() << "5" << zero;
    }

    void applyEntitlements()
    {
        QFETCH(QVariant, body);
        QFETCH(QString, status);
        QFETCH(bool, premium);
        QFETCH(bool, direct);
        QFETCH(QString, expiry);
        QFETCH(QString, downloadMax);
        QFETCH(QString, quotas);

        runTask(V2AuthService::applyEntitlements(body));
        auto &store = KeyValueStore::instance();
        QCOMPARE(store.read(QStringLiteral("user_status")), QVariant(status));
        QCOMPARE(store.read(QStringLiteral("is_premium")), QVariant(premium));
        QCOMPARE(store.read(QStringLiteral("has_direct_download")), QVariant(direct));
        // An empty expected expiry means the key must be gone, so the stale 2030 date has to be
        // removed rather than blanked.
        QCOMPARE(text("time_out_premium"), expiry.isEmpty() ? QStringLiteral("<absent>") : expiry);
        QCOMPARE(store.read(QStringLiteral("download_max")), QVariant(downloadMax));
        // The :: is needed because the fetched column named quotas hides the function.
        QCOMPARE(::quotas(), quotas);
    }

    void streamingDiagnosis_data()
    {
        QTest::addColumn<QVariant>("body");
        QTest::addColumn<bool>("entitled");
        QTest::addColumn<QString>("reason");
        // An entitled result carries an empty reason.
        QTest::newRow("active plan") << answer("data_active_with_expiry") << true << "";
        QTest::newRow("active plan without stream count") << answer("result_active_without_expiry") << true << "";
        QTest::newRow("download-only plan") << answer("download_only_active") << false << "plan_adm_or_non_streaming";
        QTest::newRow("download plan with a stream") << answer("download_plan_with_streams") << true << "";
        // A refusal joins its findings with commas: the status, the state of the expiry, then the
        // plan. Here the expiry is in the future, yet the status alone rules the plan out.
        QTest::newRow("cancelled") << answer("cancelled") << false << "status=cancelled,expires_in_future,plan_missing";
        QTest::newRow("grace without expiry")
            << answer("grace_without_expiry") << false << "status=grace_period,no_expiresAt,plan_streaming_but_inactive_flag";
        // A bare subscription without a wrapper is accepted too. Its expiry of 2024-01-01 lies
        // before the clock's 2025-01-15, hence "expired" despite the active status.
        QTest::newRow("expired download plan")
            << QVariant(QVariantMap{{QStringLiteral("status"), QStringLiteral("active")},
                                    {QStringLiteral("expires_at"), QStringLiteral("2024-01-01T00:00:00Z")},
                                    {QStringLiteral("plan"), QVariantMap{{QStringLiteral("slug"), QStringLiteral("adm")}}}})
            << false << "status=active,expired,plan_not_streaming";
        QTest::newRow("nothing") << QVariant() << false << "no_subscription_payload";
    }

    void streamingDiagnosis()
    {
        QFETCH(QVariant, body);
        QFETCH(bool, entitled);
        QFETCH(QString, reason);
        const StreamingEntitlementDiagnosis diagnosis = diagnoseStreamingEntitlement(body);
        QCOMPARE(diagnosis.entitled, entitled);
        QCOMPARE(diagnosis.reason, reason);
    }

    void syncWritesEntitlementsAndStreamingFlag()
    {
        int requests = 0;
        // Counts the calls, so the check below proves that one request serves both the
        // entitlements and the streaming flag.
        setSubscriptionAnswer([&requests]() -> QCoro::Task<QVariant> {
            ++requests;
            co_return answer("download_only_active");
        });
        runTask(V2AuthService::syncSubscription());
        QCOMPARE(requests, 1);
        // Active, so premium, yet the plan does not stream.
        QCOMPARE(KeyValueStore::instance().read(QStringLiteral("is_premium")), QVariant(true));
        QCOMPARE(KeyValueStore::instance().read(QStringLiteral("has_direct_download")), QVariant(true));
        // The optional must hold false, which is a known answer; an empty one would mean no
        // verdict.
        QCOMPARE(lastStreamingEntitlement(), std::optional<bool>(false));
    }

    void failedSyncChangesNothing()
    {
        setSubscriptionAnswer([]() -> QCoro::Task<QVariant> {
            throw std::runtime_error("connection refused");
            // Not reached, but it makes the lambda a coroutine. The exception is then stored in
            // the task and surfaces when the task is awaited, as with a real request, instead of
            // at the call.
            co_return QVariant();
        });
        // The sync must absorb the error itself: an exception that got out would end the test
        // here.
        runTask(V2AuthService::syncSubscription());
        QCOMPARE(text("download_max"), QStringLiteral("77"));
        QCOMPARE(text("time_out_premium"), QStringLiteral("2030-01-01T00:00:00.000"));
        QCOMPARE(quotas(), QStringLiteral("999,999,999,999"));
        // True only for an empty optional; one that held false would fail, so a failed sync must
        // not be recorded as "not entitled".
        QVERIFY(!lastStreamingEntitlement());

        // No v2 client at all is a failure of the same kind.
        setSubscriptionAnswer({});
        runTask(V2AuthService::syncSubscription());
        QCOMPARE(text("download_max"), QStringLiteral("77"));
    }

    void unreadableExpiryLeavesEntitlementsWhole()
    {
        // The status is readable and active, but 1e300 is too large for any date. Writing as the
        // fields are parsed would leave a half-updated store.
        QVariantMap body{{QStringLiteral("data"),
                          QVariantMap{{QStringLiteral("status"), QStringLiteral("active")},
                                      {QStringLiteral("expires_at"), 1e300}}}};
        setSubscriptionAnswer([body] { return finishedTask(QVariant(body)); });
        runTask(V2AuthService::syncSubscription());
        QCOMPARE(text("user_status"), QStringLiteral("premium"));
        // These two checks carry the proof, since user_status would be "premium" either way. A
        // partial write would have replaced 77 and the 999s.
        QCOMPARE(text("download_max"), QStringLiteral("77"));
        QCOMPARE(quotas(), QStringLiteral("999,999,999,999"));
    }

    void accountSummary()
    {
        const AccountSummary active = accountSummaryFromSubscription(answer("data_active_with_expiry"));
        QCOMPARE(active.downloadMax, QStringLiteral("3"));
        // value_or() turns a missing expiry into an empty string, so the comparison fails cleanly
        // instead of reading an empty optional.
        QCOMPARE(active.expiryIso.value_or(QString()), localIso("2025-06-01T00:00:00Z"));
        QVERIFY(active.active);

        const AccountSummary none = accountSummaryFromSubscription(QVariant());
        // The summary reports 0 downloads when there is no subscription, while applyEntitlements()
        // stores 5 for the same empty body.
        QCOMPARE(none.downloadMax, QStringLiteral("0"));
        QVERIFY(!none.expiryIso);
        QVERIFY(!none.active);
    }
};

QTEST_GUILESS_MAIN(TestSubscriptionEntitlements)
#include "tst_subscription_entitlements.moc"
