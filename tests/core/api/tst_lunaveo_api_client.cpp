/*
 * Exercises the API client from the preparation of a request to its answer or failure, with a
 * scripted transport in place of the network. Each test starts with fresh settings, store,
 * services, transport and client, then swaps in the part it needs: a keychain that hangs or
 * throws, a failover that records its calls, or a clock moved by hand. Most checks look at two
 * sides, the error the caller gets and the requests the transport saw, since a refused or
 * unprepared request must send nothing. Some tests end the client while its request is still
 * waiting, so calls there are started without being awaited and their outcome is kept in shared
 * state.
 */
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_catalog_service.h"
#include "app/core/api/v2_session.h"
#include "app/core/services/secure_storage_service.h"
#include "platform/dotenv.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_keychain.h"
#include "tests/support/fake_transport.h"
#include "tests/support/http_failures.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QTest>

#include <functional>
#include <memory>

namespace {
// A keychain whose reads never answer, as a locked system keychain that
// waits for a password prompt.
class HangingKeychain : public Keychain
{
public:
    // Suspends on a signal that nothing in this class emits, so a caller waits until its own time
    // limit ends the wait. Writes and removals finish at once, which leaves reading as the one
    // step that blocks.
    QCoro::Task<std::optional<QString>> read(QString) override
    {
        co_await m_never.next();
        co_return std::nullopt;
    }
    QCoro::Task<> write(QString, QString) override { co_return; }
    QCoro::Task<> remove(QString) override { co_return; }

private:
    detail::CompletionSignal m_never;
};

// A keychain whose failure is not one the secure store knows how to absorb.
class BrokenKeychain : public Keychain
{
public:
    // An empty type that does not derive from std::exception, so a handler for the standard
    // exceptions does not match it.
    struct Failure
    {
    };
    QCoro::Task<std::optional<QString>> read(QString) override
    {
        // The co_return below is never reached, but it makes this function a coroutine. The
        // exception is therefore kept in the task and thrown when the task is awaited; in a plain
        // function it would leave read() at the call.
        throw Failure();
        co_return std::nullopt;
    }
    QCoro::Task<> write(QString, QString) override { co_return; }
    QCoro::Task<> remove(QString) override { co_return; }
};

// Serves both directions: the test sets moveTo before the request to choose the hook's answer, and
// the hook fills in the other fields for the test to read afterwards. It is shared, so it outlives
// whichever side ends first.
struct FailoverCall
{
    int calls = 0;
    QString clientBaseUrl;
    HttpErrorKind kind = HttpErrorKind::unknown;
    QString moveTo;
};

// A free coroutine with all its arguments by value, so its frame owns what it uses and holds no
// pointer to the failover object, which the registry may replace.
QCoro::Task<std::optional<RequestOptions>> failoverTo(std::shared_ptr<FailoverCall> seen, RequestOptions request,
                                                      HttpException error, QString clientBaseUrl)
{
    ++seen->calls;
    seen->clientBaseUrl = clientBaseUrl;
    seen->kind = error.kind();
    // An empty moveTo means there is no other base: the hook declines and the first failure
    // stands. The call has been recorded by then, so declined calls count too.
    if (seen->moveTo.isEmpty())
        co_return std::nullopt;
    // Just the base changes; path, method and the rest of the request go out again as they were.
    request.baseUrl = seen->moveTo;
    co_return request;
}

class RecordingFailover : public RequestFailover
{
public:
    explicit RecordingFailover(std::shared_ptr<FailoverCall> seen) : m_seen(std::move(seen)) {}
    QCoro::Task<std::optional<RequestOptions>> tryFailover(RequestOptions request, HttpException error,
                                                           QString clientBaseUrl) override
    {
        // Not a coroutine itself: it starts failoverTo() with its own reference to the record and
        // passes the task on, so the task does not depend on this object staying alive.
        return failoverTo(m_seen, std::move(request), std::move(error), std::move(clientBaseUrl));
    }

private:
    std::shared_ptr<FailoverCall> m_seen;
};

} // namespace

// Qt Test runs init() and cleanup() around each test and each data row, so every one of them
// begins with an empty request log and a newly initialised client.
class TestLunaveoApiClient : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempKeyValueStore> m_store;
    // Kept beside the registered default so that tests can script answers and read back the
    // requests that were sent.
    std::shared_ptr<FakeTransport> m_transport;
    std::shared_ptr<FakeKeychain> m_keychain;

    // Looks the client up on each call, because startClient() and some tests replace the
    // registered one; a stored reference could point to a client that has ended.
    LunaveoApiClient &client() { return locator().get<LunaveoApiClient>(); }

    // A new client in the registry, initialised on the current settings.
    void startClient(std::shared_ptr<LunaveoApiClient> fresh = std::make_shared<LunaveoApiClient>())
    {
        // The client is registered first and initialised second, so init() runs on the very object
        // that client() returns afterwards.
        locator().put<LunaveoApiClient>(std::move(fresh));
        runTask(client().init());
    }

private Q_SLOTS:
    void init()
    {
        auto &env = DotEnv::instance();
        env.clear();
        env.set(QStringLiteral("USE_LOCAL_API"), QStringLiteral("true"));
        env.set(QStringLiteral("DEBUG_API_BASE_URL"), QStringLiteral("http://127.0.0.1:3001"));
        m_store = std::make_unique<TempKeyValueStore>();
        m_keychain = installCoreServices();
        m_transport = std::make_shared<FakeTransport>();
        HttpClient::setDefaultTransport(m_transport);
        startClient();
    }
    void cleanup()
    {
        // The registry is emptied before the store goes, so services end while the store they were
        // set up with still exists.
        HttpClient::setDefaultTransport(nullptr);
        locator().reset();
        m_store.reset();
        DotEnv::instance().clear();
    }

    // Two hundred title look-ups at once through the host's six connections:
    // twenty answered 5 s late, four with 500, three refused and three never
    // answered. Every other call gets its title however long it waited for a
    // connection, and each failing one fails as itself, never as a missing
    // title.
    void titleLookupsUnderLoad()
    {
        // Created before the calls start, so that their delays and time limits run on it: the
        // five-second and one-hour waits below cost no real time.
        FakeClock clock;
        HttpClient::setDefaultTransport(std::make_shared<HostQueueTransport>(m_transport));
        // No other base to move to: a failure stays that failure.
        putSeam<RequestFailover>(std::make_shared<RecordingFailover>(std::make_shared<FailoverCall>()));
        constexpr int calls = 200;
        // The kind of each call's answer by its number: "late", "500",
        // "refused", "hung", else healthy.
        const auto kindOf = [](int i) -> QString {
            // Among 0 to 199 this picks 3, 13 and so on up to 193, twenty calls. The next rules
            // pick 7, 57, 107 and 157, then 11, 78 and 145, then 44, 111 and 178. No number falls
            // under two rules, so the order of the tests does not matter and 170 calls stay
            // healthy. Changing the call count or a divisor changes the totals expected at the
            // end.
            if (i % 10 == 3)
                return QStringLiteral("late");
            if (i % 50 == 7)
                return QStringLiteral("500");
            if (i % 67 == 11)
                return QStringLiteral("refused");
            if (i % 67 == 44)
                return QStringLiteral("hung");
            return QString();
        };
        for (int i = 0; i < calls; ++i) {
            const QString slug = QStringLiteral("film-%1").arg(i);
            // The slug carries the call's number and comes back as the title's id, so an answer
            // handed to the wrong call would be noticed.
            FakeAnswer answer = FakeAnswer::json(200, QJsonObject{{"id", slug}, {"slug", slug}, {"title", slug}});
            const QString kind = kindOf(i);
            if (kind == QLatin1String("late")) {
                // Only the delay is changed, the good body stays: a late call has to succeed.
                answer.headDelayMs = 5000;
            } else if (kind == QLatin1String("500")) {
                answer = FakeAnswer::json(500, QJsonObject{{"message", "boom"}});
            } else if (kind == QLatin1String("refused")) {
                answer = FakeAnswer::failing(HttpErrorKind::connectionError, QStringLiteral("Connection refused"));
            } else if (kind == QLatin1String("hung")) {
                // One hour is far beyond the 120 seconds the loop below allows, so such a call can
                // settle in time only through the client's own receive limit.
                answer.headDelayMs = 3600000;
            }
            m_transport->on(QStringLiteral("GET"), QStringLiteral("/api/movies/") + slug, answer);
        }

        // What each call ended with: the title's id, "absent", or the error.
        auto outcomes = std::make_shared<QStringList>();
        auto pending = std::make_shared<int>(calls);
        for (int i = 0; i < calls; ++i)
            outcomes->append(QString());
        for (int i = 0; i < calls; ++i) {
            // The lambda captures nothing and takes everything as parameters. Parameters are
            // copied into the coroutine's frame, while captures would live in the lambda object, a
            // temporary that is gone at the end of this statement though the coroutine is still
            // suspended.
            [](QCoro::Task<std::optional<Video>> lookup, std::shared_ptr<QStringList> out, int index,
               std::shared_ptr<int> left) -> QCoro::Task<> {
                QString outcome;
                try {
                    const std::optional<Video> title = co_await std::move(lookup);
                    // An empty result means the title does not exist. It is kept apart from an
                    // error, so a failure passed off as a missing title would show up as "absent".
                    outcome = title ? title->id.value_or(QStringLiteral("(no id)")) : QStringLiteral("absent");
                } catch (const HttpException &error) {
                    // Failures without an HTTP answer have no status and are written with 0, as in
                    // "connectionError 0".
                    outcome = QStringLiteral("%1 %2").arg(httpErrorKindName(error.kind())).arg(error.statusCode().value_or(0));
                }
                (*out)[index] = outcome;
                // Reached after an answer and after an HttpException. Any other exception would
                // skip it, and the count checked after the loop would then not be zero.
                --*left;
            }(locator().get<V2CatalogService>().fetchPublicMovie(QStringLiteral("film-%1").arg(i)), outcomes, i,
              pending);
        }
        const qint64 start = clock.nowMs();
        // Time moves in steps of 100 ms because a call that waits for a connection starts its own
        // timers only once another call has finished; one big jump could pass before those exist.
        // The 120-second bound, 1200 steps at most, keeps a stuck call from looping forever.
        while (*pending > 0 && clock.nowMs() - start < 120000)
            clock.advance(100);
        QCOMPARE(*pending, 0);

        QMap<QString, int> failures;
        for (int i = 0; i < calls; ++i) {
            const QString kind = kindOf(i);
            const QString outcome = outcomes->at(i);
            // Healthy and late calls must bring their own title. The rest are counted under their
            // kind and outcome together, such as "500: badResponse 500".
            if (kind.isEmpty() || kind == QLatin1String("late"))
                QCOMPARE(outcome, QStringLiteral("film-%1").arg(i));
            else
                ++failures[kind + QStringLiteral(": ") + outcome];
        }
        // The whole map is compared, so a single call that ended differently from its kind would
        // add a key and fail the test.
        QCOMPARE(failures, (QMap<QString, int>{{"500: badResponse 500", 4},
                                                {"refused: connectionError 0", 3},
                                                {"hung: receiveTimeout 0", 3}}));
    }

    void verbsBeforeInitFailWithoutSending()
    {
        // A separate client that never had init() called; the one from the fixture is already
        // initialised and would not show the failure.
        LunaveoApiClient fresh;
        const QString expected = QStringLiteral("LunaveoApiClient not initialized. Call init() first.");
        // Each verb is wrapped so that it starts inside the try block of the loop. This way the
        // failure is caught whether it is thrown at the call or when the task is awaited.
        const std::function<QCoro::Task<HttpResponse>()> verbs[] = {
            [&fresh] { return fresh.get(QStringLiteral("/movies")); },
            [&fresh] { return fresh.post(QStringLiteral("/watch-history"), QJsonObject{{"a", 1}}); },
            [&fresh] { return fresh.put(QStringLiteral("/profiles/1"), QJsonObject()); },
            [&fresh] { return fresh.patch(QStringLiteral("/profiles/1"), QJsonObject()); },
            [&fresh] { return fresh.del(QStringLiteral("/watchlist/1")); },
        };
        for (const auto &verb : verbs) {
            try {
                runTask(verb());
                QFAIL("the verb did not fail");
            } catch (const LunaveoApiClientNotInitialized &error) {
                QCOMPARE(QString::fromUtf8(error.what()), expected);
            }
        }
        // Access to the inner HTTP client is guarded in the same way, and here the exception comes
        // from a plain call, without a task.
        QVERIFY_THROWS_EXCEPTION(LunaveoApiClientNotInitialized, fresh.httpClient());
        QVERIFY(m_transport->requests().isEmpty());
    }

    void destinationCheck_data()
    {
        // The rows show that a known host and https are both needed; either alone is refused.
        // Plain http passes for the loopback address, and then only in local mode.
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("localMode");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("foreign host over https") << "https://media.example.net" << true << false;
        QTest::newRow("service host over plain http") << "http://api-v2.orvanta.test" << true << false;
        QTest::newRow("loopback over http outside local mode") << "http://127.0.0.1:3001" << false << false;
        QTest::newRow("loopback over http in local mode") << "http://127.0.0.1:3001" << true << true;
        QTest::newRow("service host over https") << "https://api-v2.orvanta.test" << false << true;
    }
    // A refused destination fails as the refusal, never as a time-out, and
    // nothing is sent.
    void destinationCheck()
    {
        QFETCH(QString, base);
        QFETCH(bool, localMode);
        QFETCH(bool, allowed);
        // Local mode talks to the debug base, otherwise the configured one.
        DotEnv::instance().set(QStringLiteral("API_BASE_URL"), base);
        // Both settings get the same base, so the address tested does not depend on the mode.
        // Outside local mode the two local settings are removed again, which leaves API_BASE_URL
        // as the source.
        DotEnv::instance().set(QStringLiteral("DEBUG_API_BASE_URL"), base);
        if (!localMode) {
            DotEnv::instance().unset(QStringLiteral("USE_LOCAL_API"));
            DotEnv::instance().unset(QStringLiteral("DEBUG_API_BASE_URL"));
        }
        // The client from init() was set up on the old settings, so the new base needs a new
        // client.
        startClient();
        m_transport->on(QStringLiteral("GET"), QStringLiteral("/api/movies"), FakeAnswer::json(200, QJsonObject()));

        const auto error = failureOf(client().get(QStringLiteral("/movies")));
        if (allowed) {
            QVERIFY(!error);
            QCOMPARE(m_transport->requests().size(), 1);
            return;
        }
        QVERIFY(error);
        QCOMPARE(error->message(), QStringLiteral("Blocked insecure v2 api request to disallowed host/scheme: ") + base
                                       + QStringLiteral("/api/movies"));
        QVERIFY(m_transport->requests().isEmpty());
    }

    void preparationIsCapped()
    {
        FakeClock clock;
        // The keychain is swapped before the call, because reading the token is part of preparing
        // a request and this is where the preparation gets stuck.
        locator().get<SecureStorageService>().setKeychain(std::make_shared<HangingKeychain>());
        auto call = client().get(QStringLiteral("/movies"));
        // Lets queued work run, so the preparation is under way before the clock moves. The clock
        // then advances by exactly the cap, which must be enough to end the wait.
        QCoreApplication::processEvents();
        clock.advance(LunaveoApiClient::preparationCapMs);

        const auto error = failureOf(std::move(call));
        QVERIFY(error);
        // The cap is reported as a connection time-out with its own message, so a caller can tell
        // it from a slow server by the text.
        QCOMPARE(error->kind(), HttpErrorKind::connectionTimeout);
        QCOMPARE(error->message(), QStringLiteral("Request preparation timed out"));
        QVERIFY(m_transport->requests().isEmpty());
    }

    // Any other failure while the request is prepared reaches the caller as
    // itself, not as a time-out, and is never failed over.
    void preparationFailureKeepsItsCause()
    {
        auto seen = std::make_shared<FailoverCall>();
        // The recorder would decline to move the request, but it would still count the call, so
        // the zero at the end proves that the hook was not asked.
        putSeam<RequestFailover>(std::make_shared<RecordingFailover>(seen));
        locator().get<SecureStorageService>().setKeychain(std::make_shared<BrokenKeychain>());
        const auto error = failureOf(client().get(QStringLiteral("/movies")));
        QVERIFY(error);
        // The thrown type is foreign to the HTTP layer, and the caller still gets an
        // HttpException, of the unknown kind.
        QCOMPARE(error->kind(), HttpErrorKind::unknown);
        QVERIFY(error->message() != LunaveoApiClient::preparationTimeoutMessage);
        QVERIFY(m_transport->requests().isEmpty());
        QCOMPARE(seen->calls, 0);
    }

    void failoverHookDecidesTheResend_data()
    {
        // An empty moveTo makes the hook decline; any other text is the base to which the request
        // is sent again.
        QTest::addColumn<QString>("moveTo");
        QTest::newRow("another base: resent there") << "http://127.0.0.1:3002/api";
        QTest::newRow("no other base: first failure") << "";
    }
    void failoverHookDecidesTheResend()
    {
        QFETCH(QString, moveTo);
        auto seen = std::make_shared<FailoverCall>();
        seen->moveTo = moveTo;
        putSeam<RequestFailover>(std::make_shared<RecordingFailover>(seen));
        // The first answer fails and the second is used only if the request is sent again. Without
        // a resend it stays in the queue, and the request count of 1 confirms that.
        m_transport->enqueue(FakeAnswer::failing(HttpErrorKind::connectionError, QStringLiteral("Connection refused")));
        m_transport->enqueue(FakeAnswer::json(200, QJsonObject{{"ok", true}}));

        const auto error = failureOf(client().get(QStringLiteral("/movies")));
        QCOMPARE(seen->calls, 1);
        // The hook is told the base of the client with /api included, so the base it returns has
        // to include that part as well.
        QCOMPARE(seen->clientBaseUrl, QStringLiteral("http://127.0.0.1:3001/api"));
        QCOMPARE(seen->kind, HttpErrorKind::connectionError);
        if (moveTo.isEmpty()) {
            QVERIFY(error);
            QCOMPARE(error->kind(), HttpErrorKind::connectionError);
            QCOMPARE(m_transport->requests().size(), 1);
        } else {
            QVERIFY(!error);
            QCOMPARE(m_transport->requests().size(), 2);
            // The path /movies is put behind the new base, and the request counts as the second
            // one: a resend does not replace the first in the log.
            QCOMPARE(m_transport->requests().at(1).url.toString(), QStringLiteral("http://127.0.0.1:3002/api/movies"));
        }
    }

    // The client ends while a request waits for its token from the keychain:
    // the request goes on as it was, without the ended client's headers.
    void clientEndingWhileTheTokenIsReadLeavesTheRequestAlone()
    {
        m_transport->on(QString(), QStringLiteral("/api/movies"), FakeAnswer::json(200, QJsonObject()));
        // The token is really there, so a missing Authorization header later can be put down to
        // the ended client and not to an empty keychain.
        m_keychain->items.insert(SecureStorageService::authTokenKey, QStringLiteral("token-1"));
        auto outcome = std::make_shared<std::optional<int>>();
        // The request is started here and left running; runTask() would wait for its end and leave
        // no moment at which to replace the client.
        [](QCoro::Task<HttpResponse> request, std::shared_ptr<std::optional<int>> out) -> QCoro::Task<> {
            const HttpResponse response = co_await std::move(request);
            *out = response.statusCode;
        }(client().get(QStringLiteral("/movies")), outcome);
        // Makes sure that the request is still waiting. If it had already finished, replacing the
        // client would prove nothing.
        QVERIFY(!outcome->has_value());
        // Takes the old client out of the registry. The new one is not initialised, and the
        // waiting request must finish without its help.
        locator().put<LunaveoApiClient>(std::make_shared<LunaveoApiClient>());
        QTRY_COMPARE(*outcome, std::optional<int>(200));
        const HttpHeaders sent = m_transport->requests().at(0).headers;
        QVERIFY(!sent.contains(QStringLiteral("Authorization")));
        QVERIFY(!sent.contains(QStringLiteral("X-App-Version")));
    }

    // The client ends (the registry is reset) while a request is under way;
    // the request's failure then reaches its caller without touching the
    // ended client.
    void requestOutlivingItsClientFailsCleanly()
    {
        auto seen = std::make_shared<FailoverCall>();
        FakeAnswer slow = FakeAnswer::failing(HttpErrorKind::connectionError, QStringLiteral("Connection refused"));
        // The delay holds the request in its connecting phase, which gives the test time to reset
        // the registry. It runs on the fake clock, so nothing happens before the clock is
        // advanced.
        slow.connectDelayMs = 50;
        m_transport->enqueue(slow);
        FakeClock clock;
        auto outcome = std::make_shared<std::optional<QString>>();
        [](QCoro::Task<HttpResponse> request, std::shared_ptr<std::optional<QString>> out) -> QCoro::Task<> {
            try {
                co_await std::move(request);
                *out = QStringLiteral("answered");
            } catch (const HttpException &error) {
                *out = httpErrorKindName(error.kind());
            }
        }(client().get(QStringLiteral("/movies")), outcome);
        locator().reset();
        // A failover that a later registry offers is not the ended client's.
        putSeam<RequestFailover>(std::make_shared<RecordingFailover>(seen));
        clock.advance(50);
        QTRY_VERIFY(outcome->has_value());
        QCOMPARE(**outcome, QStringLiteral("connectionError"));
        // A refused connection does reach the hook while the client lives, as
        // failoverHookDecidesTheResend() shows. The zero here therefore comes from the client
        // having ended, not from the kind of error.
        QCOMPARE(seen->calls, 0);
    }

    void noPackageInformationDropsTheAppHeaders()
    {
        // The client is built with a source of package information that has none to give, in place
        // of the default one.
        startClient(std::make_shared<LunaveoApiClient>([]() -> std::optional<PackageInfo> { return std::nullopt; }));
        m_transport->on(QString(), QStringLiteral("/api/movies"), FakeAnswer::json(200, QJsonObject()));
        runTask(client().get(QStringLiteral("/movies")));
        const HttpHeaders sent = m_transport->requests().at(0).headers;
        // This header does not depend on the package information. Its presence shows that the
        // client did add its headers, so the three missing ones below were left out on purpose and
        // not lost with all the others.
        QVERIFY(sent.contains(QStringLiteral("x-app-channel")));
        for (const char *name : {"X-App-Version", "X-App-Build", "X-App-Features"})
            QVERIFY2(!sent.contains(QString::fromLatin1(name)), name);
    }

    void pathRules_data()
    {
        // The rows fix how paths are matched: the query is ignored, and an auth path must match as
        // a whole, so an extra segment after verify-otp no longer counts. Under /me the slash
        // matters: /me/lists belongs to a profile, /me does not. Being under /auth is not enough
        // either, as /auth/me shows.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("auth");
        QTest::addColumn<bool>("profileScoped");
        QTest::newRow("otp with query") << "/auth/verify-otp?x=1" << true << false;
        QTest::newRow("refresh") << "/auth/refresh" << true << false;
        QTest::newRow("current user") << "/auth/me" << false << false;
        QTest::newRow("otp sub-path") << "/auth/verify-otp/extra" << false << false;
        QTest::newRow("continue watching") << "/continue-watching?limit=5" << false << true;
        QTest::newRow("my lists") << "/me/lists" << false << true;
        QTest::newRow("me without slash") << "/me" << false << false;
        QTest::newRow("layouts root") << "/layouts" << false << false;
        QTest::newRow("plans") << "/plans" << false << false;
    }
    void pathRules()
    {
        QFETCH(QString, path);
        QFETCH(bool, auth);
        QFETCH(bool, profileScoped);
        // Both rules are plain functions of the path, so they are called directly without sending
        // a request.
        QCOMPARE(isAuthEndpointPath(path), auth);
        QCOMPARE(isProfileScopedPath(path), profileScoped);
    }
};

// Runs without a GUI but still creates a QCoreApplication, which the event processing and the QTRY
// checks above need.
QTEST_GUILESS_MAIN(TestLunaveoApiClient)
#include "tst_lunaveo_api_client.moc"
