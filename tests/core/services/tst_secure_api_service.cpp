/*
 * Checks how request paths are joined to a base address, which headers the interceptor adds to a
 * request, and what it clears after a failed one. init() builds a new store, fake keychain and set
 * of services for each test, so the assertions can look straight into the places the services
 * write to. The USE_V2_API setting picks the mode and has to be set before the call under test.
 * After a 401 that mode decides between dropping only the user tag and auth values and dropping
 * the whole session.
 */
#include "app/core/api/v2_session.h"
#include "app/core/services/auth_interceptor.h"
#include "app/core/services/secure_api_service.h"
#include "app/core/services/secure_storage_service.h"
#include "platform/dotenv.h"
#include "tests/support/fake_keychain.h"
#include "platform/package_info.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"

#include <QTest>

#include <stdexcept>

namespace {
// The response carries nothing but its status, so what the interceptor does with it can depend on
// the 401 alone.
HttpException unauthorized()
{
    HttpResponse response;
    response.statusCode = 401;
    return HttpException::badResponse(response);
}
}

class TestSecureApiService : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempKeyValueStore> m_store;
    // Shared with the installed services, so a test can seed or inspect items without going
    // through the storage service.
    std::shared_ptr<FakeKeychain> m_keychain;
    // Borrowed from the locator and fetched anew by init(). It must not be used once cleanup() has
    // reset the locator.
    SecureStorageService *m_storage = nullptr;

    // Seeds the keychain and the store directly, so the tests do not depend on the service's own
    // write path.
    void storeSession()
    {
        // This assignment replaces the whole content of the keychain, so a repeated call ends with
        // the same four items. Anything else a test needs in the keychain has to be put there
        // afterwards.
        m_keychain->items = {{SecureStorageService::authTokenKey, "access"},
                             {SecureStorageService::refreshTokenKey, "refresh"},
                             {SecureStorageService::userTagKey, "tag-7"},
                             {SecureStorageService::userAuthKey, "auth-7"}};
        m_store->store().write(QStringLiteral("v2_session_present"), true);
        // An old fallback copy of the user tag. Clearing the tag has to reach this one as well as
        // the keychain item.
        m_store->store().write(SecureStorageService::userTagFallback, QStringLiteral("v2:old:tag"));
    }

private Q_SLOTS:
    void init()
    {
        // The temporary store comes before the services, so whatever they read or write while
        // being set up stays inside it.
        m_store = std::make_unique<TempKeyValueStore>();
        m_keychain = installCoreServices();
        m_storage = &locator().get<SecureStorageService>();
        // The settings are shared by the whole process, and a mode chosen by an earlier test would
        // otherwise carry over.
        DotEnv::instance().clear();
    }
    void cleanup()
    {
        // The services go first, while the store they work on still exists.
        locator().reset();
        m_store.reset();
        // Undoes the version override of headersOfALegacyRequest(), which would otherwise last
        // into later tests.
        PackageInfo::resetForTest();
    }

    void legacyPaths_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("url");
        const QString legacyVideo = QStringLiteral("https://a.test/v10/orvanta/video.php");
        QTest::newRow("script name") << false << "video.php" << "video.php" << legacyVideo;
        // The spaces around the path are trimmed and the legacy root is cut off, so this spelling
        // and its two neighbours end at the same URL.
        QTest::newRow("full legacy path") << false << " /v10/orvanta/video.php " << "video.php" << legacyVideo;
        QTest::newRow("leading slash") << false << "/video.php" << "video.php" << legacyVideo;
        // Only the root is cut. The subdirectory and the query string have to survive.
        QTest::newRow("nested") << false << "/v10/orvanta/sub/x.php?a=1" << "sub/x.php?a=1"
                                << "https://a.test/v10/orvanta/sub/x.php?a=1";
        // legacyRelativePath() removes the leading slash, so the join sees a relative script and
        // adds the legacy root even in v2 mode. Without that step "/api/..." goes to the host
        // root, as the table of joinBaseAndPath() shows.
        QTest::newRow("api path stays under the legacy root") << true << "/api/health" << "api/health"
                                                              << "https://a.test/v10/orvanta/api/health";
    }
    void legacyPaths()
    {
        QFETCH(bool, v2);
        QFETCH(QString, path);
        QFETCH(QString, relative);
        QFETCH(QString, url);
        DotEnv::instance().setValues({{"USE_V2_API", v2 ? "true" : "false"}});
        QCOMPARE(legacyRelativePath(path), relative);
        // The leading :: is needed because the test slot of the same name hides the free function
        // inside this class.
        QCOMPARE(::joinBaseAndPath(QStringLiteral("https://a.test/"), legacyRelativePath(path)), url);
    }

    void joinBaseAndPath_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url");
        QTest::newRow("relative script") << false << "https://a.test" << "home.php"
                                         << "https://a.test/v10/orvanta/home.php";
        QTest::newRow("one trailing slash dropped") << false << "https://a.test//" << "home.php"
                                                    << "https://a.test//v10/orvanta/home.php";
        // The path already starts with the legacy root, which must not be added a second time.
        QTest::newRow("absolute path") << false << "https://a.test/" << "/v10/orvanta/home.php"
                                       << "https://a.test/v10/orvanta/home.php";
        QTest::newRow("api path in v2 mode") << true << "https://a.test" << "/api/app/update-check"
                                             << "https://a.test/api/app/update-check";
        // Same outcome as in v2 mode: a path under /api/ is joined to the host directly, whatever
        // the mode.
        QTest::newRow("api path in legacy mode") << false << "https://a.test" << "/api/x" << "https://a.test/api/x";
    }
    void joinBaseAndPath()
    {
        QFETCH(bool, v2);
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QString, url);
        DotEnv::instance().setValues({{"USE_V2_API", v2 ? "true" : "false"}});
        QCOMPARE(::joinBaseAndPath(base, path), url);
    }

    void absoluteUrlsAreRefused()
    {
        // The second entry has a leading space and an upper-case scheme, so the test for an
        // absolute URL has to trim and ignore case. It also uses the host of the other tests: a
        // matching host does not make an absolute URL acceptable.
        for (const QString &path : {QStringLiteral("https://evil.example/x.php"), QStringLiteral(" HTTP://a.test/")}) {
            try {
                legacyRelativePath(path);
                QFAIL("an absolute URL was accepted");
            } catch (const std::invalid_argument &error) {
                // The message has to name the expected form of the path, so a different
                // invalid_argument would not pass for this refusal.
                QVERIFY(QString::fromUtf8(error.what()).contains(QStringLiteral("مسیر نسبی /v10/orvanta/")));
            }
        }
    }

    void headersOfALegacyRequest()
    {
        storeSession();
        m_store->store().write(QStringLiteral("user_tag"), QStringLiteral("tag-7"));
        m_store->store().write(QStringLiteral("is_robot_user"), true);
        // Works on a copy of the current info, so the fields not set here keep their values. The
        // override has to be in place before the request is built.
        PackageInfo info = PackageInfo::current();
        info.version = QStringLiteral("3.2.1");
        info.buildNumber = QStringLiteral("321");
        PackageInfo::overrideForTest(info);

        AuthInterceptor auth(m_storage);
        // The request starts out empty, so each header found below was added by the interceptor.
        const RequestOptions request = runTask(auth.onRequest(RequestOptions()));
        QCOMPARE(request.headers.value(QStringLiteral("X-Auth-Token")), QStringLiteral("access"));
        QCOMPARE(request.headers.value(QStringLiteral("Authorization")), QStringLiteral("Bearer access"));
        QCOMPARE(request.headers.value(QStringLiteral("X-User-Tag")), QStringLiteral("tag-7"));
        QCOMPARE(request.headers.value(QStringLiteral("X-App-Version")), QStringLiteral("3.2.1"));
        QCOMPARE(request.headers.value(QStringLiteral("X-App-Build")), QStringLiteral("321"));
        QCOMPARE(request.headers.value(QStringLiteral("x-app-channel")), QStringLiteral("full"));
        // The boolean from the store goes out as the text "1".
        QCOMPARE(request.headers.value(QStringLiteral("x-robot-user")), QStringLiteral("1"));
        QCOMPARE(request.headers.value(QStringLiteral("X-Platform")), QStringLiteral("macOS"));
    }

    void anonymousRequestCarriesNoCredentials()
    {
        // storeSession() is not called, so there is no token or tag to send.
        AuthInterceptor auth(m_storage);
        const RequestOptions request = runTask(auth.onRequest(RequestOptions()));
        QVERIFY(!request.headers.contains(QStringLiteral("Authorization")));
        QVERIFY(!request.headers.contains(QStringLiteral("X-User-Tag")));
        // The platform header does not depend on a session.
        QCOMPARE(request.headers.value(QStringLiteral("X-Platform")), QStringLiteral("macOS"));
    }

    void unauthorizedInV2ModeKeepsTheV2Session()
    {
        DotEnv::instance().setValues({{"USE_V2_API", "true"}});
        storeSession();
        // Comes after storeSession(), whose assignment would wipe any item this call puts into the
        // keychain.
        runTask(locator().get<V2Session>().setProfilePin(QStringLiteral("pin"), QStringLiteral("p1"), std::nullopt));
        AuthInterceptor auth(m_storage);
        const ErrorVerdict verdict = runTask(auth.onError(unauthorized(), HttpClient()));
        // The error is passed on with its status unchanged, so the caller still learns of the 401.
        QCOMPARE(verdict.action(), ErrorVerdict::Action::next);
        QCOMPARE(verdict.error()->statusCode(), std::optional<int>(401));
        // The tag and auth values go, from the keychain and from the fallback alike. The tokens
        // checked further down belong to the v2 session and have to stay.
        QVERIFY(!m_keychain->items.contains(SecureStorageService::userTagKey));
        QVERIFY(!m_keychain->items.contains(SecureStorageService::userAuthKey));
        QVERIFY(!m_store->store().contains(SecureStorageService::userTagFallback));
        QCOMPARE(m_keychain->items.value(SecureStorageService::authTokenKey), QStringLiteral("access"));
        QCOMPARE(m_keychain->items.value(SecureStorageService::refreshTokenKey), QStringLiteral("refresh"));
        QVERIFY(m_store->store().read(QStringLiteral("v2_session_present")).toBool());
        QCOMPARE(locator().get<V2Session>().profilePinToken(), std::optional<QString>(QStringLiteral("pin")));
    }

    void unauthorizedInLegacyModeSignsOut()
    {
        DotEnv::instance().setValues({{"USE_V2_API", "false"}});
        storeSession();
        runTask(locator().get<V2Session>().setProfilePin(QStringLiteral("pin"), QStringLiteral("p1"), std::nullopt));
        AuthInterceptor auth(m_storage);
        runTask(auth.onError(unauthorized(), HttpClient()));
        // In legacy mode nothing of the session survives a 401: the tokens, the session flag and
        // the profile PIN go too.
        QVERIFY(m_keychain->items.isEmpty());
        QVERIFY(!m_store->store().contains(QStringLiteral("v2_session_present")));
        QCOMPARE(locator().get<V2Session>().profilePinToken(), std::nullopt);

        // Other failures change nothing.
        storeSession();
        HttpResponse serverError;
        serverError.statusCode = 500;
        runTask(auth.onError(HttpException::badResponse(serverError), HttpClient()));
        // Four is what storeSession() puts in. A 500 says nothing about the credentials, so none
        // may be dropped.
        QCOMPARE(m_keychain->items.size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestSecureApiService)
#include "tst_secure_api_service.moc"
