#include "app/core/config/api_base_url_resolver.h"
#include "app/core/config/app_channel_config.h"
#include "app/core/services/api_failover_service.h"
#include "app/core/services/domain_diagnostics.h"
#include "app/core/services/domain_directory.h"
#include "platform/dotenv.h"
#include "tests/support/fake_clock.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"

#include <QTest>

#include <stdexcept>

namespace {
const QString kA = QStringLiteral("https://a.orvanta.test");
const QString kB = QStringLiteral("https://b.orvanta.test");

HttpException failure(HttpErrorKind kind, int status = 0, const QString &message = QStringLiteral("failed"))
{
    std::optional<HttpResponse> response;
    if (status) {
        response = HttpResponse();
        response->statusCode = status;
    }
    return HttpException(kind, message, RequestOptions(), response);
}
}

namespace {
class CountingReload : public BoundContentReload
{
public:
    explicit CountingReload(int *reloads) : m_reloads(reloads) {}
    QCoro::Task<> reload() override
    {
        ++*m_reloads;
        co_return;
    }

private:
    int *m_reloads;
};
} // namespace

class TestApiFailoverService : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempKeyValueStore> m_store;
    std::unique_ptr<FakeClock> m_clock;
    QStringList m_calls;

    DomainDirectory &directory() { return locator().get<DomainDirectory>(); }
    ApiFailoverService &failover() { return locator().get<ApiFailoverService>(); }

    void setEnv(const QHash<QString, QString> &extra)
    {
        QHash<QString, QString> values{{"API_BASE_URL", kA}, {"USE_V2_API", "true"},
                                       {"API_FALLBACK_URLS", kB}};
        values.insert(extra);
        DotEnv::instance().setValues(values);
    }

    void recordListeners()
    {
        auto record = [this](const QString &name) {
            return [this, name]() -> QCoro::Task<> {
                m_calls.append(name);
                co_return;
            };
        };
        installRunState();
        setFollower<V2ClientRebase>(record(QStringLiteral("v2")));
        setFollower<LegacyClientRebase>(record(QStringLiteral("legacy")));
        setFollower<PartySocketRebase>(record(QStringLiteral("party")));
        setFollower<SupportSocketRebase>(record(QStringLiteral("support")));
    }

private Q_SLOTS:
    void init()
    {
        m_store = std::make_unique<TempKeyValueStore>();
        m_clock = std::make_unique<FakeClock>();
        setEnv({});
        m_calls.clear();
        recordListeners();
    }
    void cleanup()
    {
        locator().reset();
        m_clock.reset();
        m_store.reset();
    }

    void isFailoverError_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("failover");
        QTest::newRow("connect time-out") << int(HttpErrorKind::connectionTimeout) << 0 << "x" << true;
        QTest::newRow("send time-out") << int(HttpErrorKind::sendTimeout) << 0 << "x" << true;
        QTest::newRow("receive time-out") << int(HttpErrorKind::receiveTimeout) << 0 << "x" << true;
        QTest::newRow("bad certificate") << int(HttpErrorKind::badCertificate) << 0 << "x" << true;
        QTest::newRow("connection error") << int(HttpErrorKind::connectionError) << 0 << "x" << true;
        for (int status : {408, 502, 503, 504})
            QTest::addRow("status %d", status) << int(HttpErrorKind::badResponse) << status << "x" << true;
        for (int status : {401, 404, 500, 501})
            QTest::addRow("status %d", status) << int(HttpErrorKind::badResponse) << status << "x" << false;
        QTest::newRow("cancelled") << int(HttpErrorKind::cancel) << 0 << "connection refused" << false;
        QTest::newRow("unknown network text") << int(HttpErrorKind::unknown) << 0 << "Connection Reset by peer" << true;
        QTest::newRow("allow-list refusal")
            << int(HttpErrorKind::unknown) << 0
            << "Blocked insecure v2 api request to disallowed host/scheme: http://a.orvanta.test/api" << false;
    }
    void isFailoverError()
    {
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(bool, failover);
        QCOMPARE(::isFailoverError(failure(HttpErrorKind(kind), status, message)), failover);
    }

    void tryFailover_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("retries");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<bool>("resent");
        QTest::newRow("GET time-out") << "GET" << int(HttpErrorKind::receiveTimeout) << 0 << 0 << false << true
                                      << true;
        QTest::newRow("HEAD 502") << "head" << int(HttpErrorKind::badResponse) << 502 << 1 << false << true << true;
        QTest::newRow("GET after two moves") << "GET" << int(HttpErrorKind::connectionError) << 0 << 2 << false
                                             << true << false;
        QTest::newRow("POST 503") << "POST" << int(HttpErrorKind::badResponse) << 503 << 0 << false << true << false;
        QTest::newRow("DELETE drop") << "DELETE" << int(HttpErrorKind::connectionError) << 0 << 0 << false << true
                                     << false;
        QTest::newRow("GET 500") << "GET" << int(HttpErrorKind::badResponse) << 500 << 0 << false << false << false;
        QTest::newRow("GET 404") << "GET" << int(HttpErrorKind::badResponse) << 404 << 0 << false << false << false;
        QTest::newRow("GET cancelled") << "GET" << int(HttpErrorKind::cancel) << 0 << 0 << false << false << false;
        QTest::newRow("skip switch") << "GET" << int(HttpErrorKind::receiveTimeout) << 0 << 0 << true << false
                                     << false;
    }
    void tryFailover()
    {
        QFETCH(QString, method);
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(int, retries);
        QFETCH(bool, skip);
        QFETCH(bool, moved);
        QFETCH(bool, resent);
        if (skip)
            setEnv({{"SKIP_DOMAIN_FAILOVER", "true"}});
        RequestOptions request;
        request.method = method;
        request.path = QStringLiteral("/movies");
        request.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer t"));
        if (retries)
            request.setExtra(QStringLiteral("domainRetries"), retries);

        const auto again = runTask(ApiFailoverService::tryFailover(request, failure(HttpErrorKind(kind), status),
                                                                   kA + QStringLiteral("/api")));
        QCOMPARE(again.has_value(), resent);
        QCOMPARE(directory().isUnhealthy(kA), moved);
        if (moved) {
            QCOMPARE(directory().unhealthyUntil(kA), std::optional<QDateTime>(m_clock->now().addSecs(30)));
            QCOMPARE(m_store->store().read(QStringLiteral("active_api_base_url")).toString(), kB);
            QCOMPARE(m_calls, (QStringList{"v2", "legacy", "party", "support"}));
            QCOMPARE(locator().get<DomainDiagnostics>().recent().size(), 1);
        } else {
            QVERIFY(!m_store->store().contains(QStringLiteral("active_api_base_url")));
            QVERIFY(m_calls.isEmpty());
        }
        if (resent) {
            QCOMPARE(again->baseUrl, kB + QStringLiteral("/api"));
            QCOMPARE(again->extra(QStringLiteral("domainRetries")).toInt(), retries + 1);
            QCOMPARE(again->headers.value(QStringLiteral("Authorization")), QStringLiteral("Bearer t"));
            // The marks are shared with the failed request.
            QCOMPARE(request.extra(QStringLiteral("domainRetries")).toInt(), retries + 1);
        }
    }

    void noOtherBaseLeavesTheFailure()
    {
        setEnv({{"API_FALLBACK_URLS", ""}});
        const auto again = runTask(ApiFailoverService::tryFailover(
            RequestOptions(), failure(HttpErrorKind::connectionError), kA + QStringLiteral("/api")));
        QVERIFY(!again);
        QVERIFY(directory().isUnhealthy(kA));
        QVERIFY(m_calls.isEmpty());
    }

    void applyActiveApiBaseOrderAndErrors()
    {
        m_store->store().write(QStringLiteral("active_api_base_url"), kB);
        runTask(applyActiveApiBase());
        QCOMPARE(m_calls, (QStringList{"v2", "legacy", "party", "support"}));
        QCOMPARE(m_store->store().read(QStringLiteral("api_base_url")).toString(), kB);

        // Legacy mode leaves the v2 client alone; a socket failure is
        // swallowed, a client failure is not.
        setEnv({{"USE_V2_API", "false"}});
        m_calls.clear();
        setFollower<PartySocketRebase>([]() -> QCoro::Task<> {
            throw std::runtime_error("socket down");
            co_return;
        });
        runTask(applyActiveApiBase());
        QCOMPARE(m_calls, (QStringList{"legacy", "support"}));
        setFollower<LegacyClientRebase>([]() -> QCoro::Task<> {
            throw std::runtime_error("store full");
            co_return;
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(applyActiveApiBase()));
    }

    void unsignedConfigurationIsNeverStoredAsTheActiveBase()
    {
        m_store->store().write(QStringLiteral("config"),
                               QStringLiteral("{\"config\":{\"baseUrl\":\"https://mirror.example\"}}"));
        runTask(applyActiveApiBase());
        QVERIFY(!m_store->store().contains(QStringLiteral("active_api_base_url")));
        QVERIFY(!m_store->store().contains(QStringLiteral("api_base_url")));
        // The clients still follow; their own allow-list refuses the host.
        QCOMPARE(m_calls.size(), 4);
    }

    void appChannelReloadsOnlyWhenAskedOrChanged()
    {
        int reloads = 0;
        locator().put<BoundContentReload>(std::make_shared<CountingReload>(&reloads));
        setFollower<V2ClientRebase>([]() -> QCoro::Task<> {
            throw std::runtime_error("no v2 client");
            co_return;
        });
        locator().put<AppChannelConfig>(std::make_shared<AppChannelConfig>(QStringLiteral("store")));
        runTask(failover().applyAppChannel());
        QCOMPARE(reloads, 0);
        QCOMPARE(failover().plainFailoverClient().headers().value(QStringLiteral("x-app-channel")),
                 QStringLiteral("store"));
        runTask(failover().applyAppChannel());
        QCOMPARE(reloads, 0);
        runTask(failover().applyAppChannel(true));
        QCOMPARE(reloads, 1);

        m_store->store().write(QStringLiteral("store_access_runtime_channel"), QStringLiteral("full"));
        runTask(failover().applyAppChannel());
        QCOMPARE(reloads, 2);
        QCOMPARE(failover().lastAppliedChannel(), std::optional<QString>(QStringLiteral("full")));

        m_store->store().write(QStringLiteral("is_robot_user"), true);
        runTask(failover().applyAppChannel());
        QCOMPARE(failover().plainFailoverClient().headers().value(QStringLiteral("x-robot-user")),
                 QStringLiteral("1"));
        m_store->store().remove(QStringLiteral("is_robot_user"));
        runTask(failover().applyAppChannel());
        QVERIFY(!failover().plainFailoverClient().headers().contains(QStringLiteral("x-robot-user")));
        QCOMPARE(reloads, 2);
    }
};

QTEST_GUILESS_MAIN(TestApiFailoverService)
#include "tst_api_failover_service.moc"
