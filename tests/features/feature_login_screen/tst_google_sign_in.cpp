/*
 * Drives the Google browser sign-in without a browser or a network: a recording launcher keeps the
 * URL that would be opened, a fake clock moves the time-out, and the tests hand in the redirect
 * themselves. A flow started with startTask runs up to its redirect wait, and completeCallback,
 * the link dispatcher, a newer wait or the clock then ends it. That wait and the DotEnv settings
 * are static state shared by the tests, so cleanup clears both. The remaining tests feed tables of
 * errors to the functions that choose the text for the user, where the order of the checks
 * decides.
 */
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/resources/alert_mode.h"
#include "app/core/services/deep_link_service.h"
#include "app/features/feature_login_screen/google/google_sign_in_macos_oauth.h"
#include "app/features/feature_login_screen/google/google_sign_in_web_button.h"
#include "platform/dotenv.h"
#include "platform/http_exception.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recording_launcher.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"
#include "toolkit/overlay_host.h"

#include <QJsonDocument>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace {
QString googleSnackMessage() { return locator().get<OverlayHost>().snackProperties().value("message").toString(); }

QString thrownText(const std::exception_ptr &error) { return describeException(error); }

// JWT parts are base64url without padding, so the trailing = signs are dropped here and
// decodeJwtPayload has to cope with their absence.
QByteArray base64UrlOf(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// An invalid data value gives a failure without any response, as when the server was not reached;
// a valid one, even a map whose message is null, gives a response. Its status is 400 whatever the
// row says, so a text such as HTTP 422 is just the exception's message.
HttpException googleHttpFailure(HttpErrorKind kind, const QString &message, const QVariant &data = QVariant())
{
    std::optional<HttpResponse> response;
    if (data.isValid()) {
        HttpResponse answer;
        answer.statusCode = 400;
        answer.data = data;
        response = answer;
    }
    return HttpException(kind, message, RequestOptions(), response);
}
} // namespace

// The browser sign-in's own pieces, without a provider: the PKCE helpers,
// the single redirect wait, the claims, the authorization request, the
// redirect's way through the link dispatcher and the failure texts.
class TestGoogleSignIn : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempKeyValueStore> m_store;
    std::unique_ptr<FakeClock> m_clock;
    std::shared_ptr<RecordingLauncher> m_launcher;

private Q_SLOTS:
    void init()
    {
        // The store is made before the services and, in cleanup, dropped after them, so it
        // outlives whatever uses it.
        m_store = std::make_unique<TempKeyValueStore>();
        installCoreServices();
        locator().put<OverlayHost>(std::make_shared<OverlayHost>());
        m_launcher = putSeam<UrlLauncher>(std::make_shared<RecordingLauncher>());
        m_clock = std::make_unique<FakeClock>();
        // The settings live in one process-wide object; without this a client id or scheme from
        // another test would change the defaults seen here.
        DotEnv::instance().clear();
    }
    void cleanup()
    {
        // A wait left open by a failed check would reach into the next test. It is cancelled
        // first, while the clock and the services its flow may still touch exist.
        GoogleSignInMacosOAuth::cancelPendingCallback();
        m_clock.reset();
        DotEnv::instance().clear();
        locator().reset();
        m_store.reset();
    }

    // A fixed pair from the standard checks the hash and the encoding together: a hex digest or a
    // padded result would not match.
    void codeChallengeIsS256OfTheVerifier()
    {
        // RFC 7636, appendix B.
        QCOMPARE(GoogleSignInMacosOAuth::codeChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
                 QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    }

    void randomUrlSafeStringDrawsFromTheUnreservedSet_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("state") << 32;
        QTest::newRow("verifier") << 64;
        // 32 or 64 characters cannot show a set of 66, so this long row exists for the check at
        // the end of the test.
        QTest::newRow("long") << 4096;
    }
    void randomUrlSafeStringDrawsFromTheUnreservedSet()
    {
        QFETCH(int, length);
        const QString first = GoogleSignInMacosOAuth::randomUrlSafeString(length);
        QCOMPARE(first.size(), length);
        static const QRegularExpression unreserved(QStringLiteral("^[A-Za-z0-9._~-]*$"));
        QVERIFY2(unreserved.match(first).hasMatch(), qPrintable(first));
        // Two even draws of 32 characters out of 66 agree with a chance of 1 in 66 to the power
        // 32, so equal strings mean a generator that repeats itself.
        QVERIFY(first != GoogleSignInMacosOAuth::randomUrlSafeString(length));
        // An even draw of 4096 gives about 62 of each character; the chance that one is missing is
        // far below one in a billion, so this does not fail at random.
        if (length >= 4096) {
            // Every one of the 66 characters turns up in a long draw.
            QCOMPARE(QSet<QChar>(first.begin(), first.end()).size(), 66);
        }
    }

    void decodeJwtPayload_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("claims");
        const QByteArray head = base64UrlOf(R"({"alg":"HS256"})");
        // 16 bytes: its base64url form leaves a remainder of 2 and needs "==".
        const QByteArray padded = R"({"email":"a@b"})" " ";
        // Guards the test data: 16 bytes become 22 characters, and 22 % 4 is 2. Were the JSON cut
        // to 15 bytes, it would make 20 characters and the row would no longer test the padding.
        QCOMPARE(base64UrlOf(padded).size() % 4, 2);
        // Without a dot there is no payload part; the answer is an empty map, not an exception.
        QTest::newRow("one part") << QStringLiteral("sandbox-one-part-token") << QString() << 0;
        QTest::newRow("needs ==") << QString::fromLatin1(head + '.' + base64UrlOf(padded) + ".sig") << "a@b" << 1;
        QTest::newRow("two parts, no signature")
            << QString::fromLatin1(head + '.' + base64UrlOf(R"({"email":"x@y","sub":"7"})")) << "x@y" << 2;
        QTest::newRow("a list") << QString::fromLatin1(head + '.' + base64UrlOf("[1,2]") + ".s") << QString() << 0;
        QTest::newRow("not base64") << QStringLiteral("a.!!!.c") << QString() << 0;
        QTest::newRow("not JSON") << QString::fromLatin1(head + '.' + base64UrlOf("hello") + ".s") << QString() << 0;
    }
    void decodeJwtPayload()
    {
        QFETCH(QString, token);
        QFETCH(QString, email);
        QFETCH(int, claims);
        const QVariantMap decoded = GoogleSignInMacosOAuth::decodeJwtPayload(token);
        QCOMPARE(decoded.size(), claims);
        QCOMPARE(decoded.value(QStringLiteral("email")).toString(), email);
    }

    // One wait in the whole app: a new one ends the old with the
    // cancellation, and a redirect finishes the wait once.
    void aSecondWaitFailsTheFirst()
    {
        GoogleSignInMacosOAuth::cancelPendingCallback(); // none pending: nothing happens
        QVERIFY(!GoogleSignInMacosOAuth::isAwaitingCallback());
        // A redirect that arrives before any wait is dropped and not kept: the wait started next
        // is still open after it.
        GoogleSignInMacosOAuth::completeCallback(QUrl(QStringLiteral("lunaveo:/oauth2callback?code=early")));

        const auto first = startTask(GoogleSignInMacosOAuth::awaitCallback());
        QVERIFY(!first->done);
        QVERIFY(GoogleSignInMacosOAuth::isAwaitingCallback());
        const auto second = startTask(GoogleSignInMacosOAuth::awaitCallback());
        // The first wait ends inside the call that starts the second, before any event loop runs,
        // so the two do not overlap.
        QVERIFY(first->done);
        QCOMPARE(thrownText(first->error), GoogleSignInMacosOAuth::cancelledText);
        QVERIFY(!second->done);

        const QUrl redirect(QStringLiteral("lunaveo:/oauth2callback?code=c1&state=s1"));
        GoogleSignInMacosOAuth::completeCallback(redirect);
        // The wait is over after the first redirect, so this late one changes nothing; the result
        // stays the one with c1.
        GoogleSignInMacosOAuth::completeCallback(QUrl(QStringLiteral("lunaveo:/oauth2callback?code=late")));
        QVERIFY(second->done);
        QCOMPARE(second->take(), redirect);
        QVERIFY(!GoogleSignInMacosOAuth::isAwaitingCallback());
    }

    // The request the browser opens: the endpoint with its parameters in
    // the flow's order, a fresh state and the verifier's challenge.
    void theAuthorizationUrl()
    {
        // Set before signIn starts, as the flow builds its URL within that call; the test reads it
        // right afterwards without turning the event loop.
        DotEnv::instance().set(QStringLiteral("GOOGLE_OAUTH_CLIENT_ID"), QStringLiteral("client-7.apps.test"));
        DotEnv::instance().set(QStringLiteral("GOOGLE_OAUTH_AUTHORIZATION_ENDPOINT"),
                               QStringLiteral("https://accounts.example.test/o/oauth2/v2/auth"));
        const auto flow = startTask(GoogleSignInMacosOAuth::signIn());
        QCOMPARE(m_launcher->launched.size(), 1);
        const QUrl opened = m_launcher->launched.first();
        QCOMPARE(opened.adjusted(QUrl::RemoveQuery).toString(),
                 QStringLiteral("https://accounts.example.test/o/oauth2/v2/auth"));
        const QUrlQuery query(opened);
        QStringList keys;
        for (const auto &item : query.queryItems())
            keys << item.first;
        QCOMPARE(keys, QStringList({"client_id", "redirect_uri", "response_type", "scope", "code_challenge",
                                    "code_challenge_method", "state", "prompt"}));
        // Full decoding turns %3A and %2F back into : and /, and %20 into a space, so the values
        // compare with plain text.
        const auto value = [&query](const char *key) {
            return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
        };
        QCOMPARE(value("client_id"), QStringLiteral("client-7.apps.test"));
        QCOMPARE(value("redirect_uri"), QStringLiteral("lunaveo:/oauth2callback"));
        QCOMPARE(value("response_type"), QStringLiteral("code"));
        QCOMPARE(value("scope"), QStringLiteral("openid email profile"));
        // SHA-256 gives 32 bytes, which are 43 base64url characters once the single = is dropped;
        // with padding it would be 44.
        QCOMPARE(value("code_challenge").size(), 43);
        QVERIFY(!value("code_challenge").contains(QLatin1Char('=')));
        QCOMPARE(value("code_challenge_method"), QStringLiteral("S256"));
        QCOMPARE(value("state").size(), 32);
        QCOMPARE(value("prompt"), QStringLiteral("select_account"));
        // The query is sent encoded: the redirect URI's ":" and "/" too.
        QVERIFY2(opened.toString(QUrl::FullyEncoded).contains(QLatin1String("redirect_uri=lunaveo%3A%2Foauth2callback")),
                 qPrintable(opened.toString(QUrl::FullyEncoded)));

        // The user declines on Google's page.
        QUrl declined(QStringLiteral("lunaveo:/oauth2callback"));
        // The state is drawn anew for each flow, so it is read back from the opened URL and cannot
        // be a fixed text.
        declined.setQuery(QStringLiteral("error=access_denied&state=") + value("state"));
        QVERIFY(DeepLinkService::dispatch(declined));
        QVERIFY(flow->done);
        // Declining is not an error: the flow ends normally with an empty result, while a browser
        // that fails to open raises an exception.
        QVERIFY(!flow->take().has_value());
    }

    void anEndpointOverPlainHttpIsRefusedOutsideLocalMode()
    {
        // The token endpoint is needed after the redirect, yet a plain http address for it stops
        // signIn at the start: no browser opens and no wait remains.
        DotEnv::instance().set(QStringLiteral("GOOGLE_OAUTH_TOKEN_ENDPOINT"), QStringLiteral("http://tokens.example.test/token"));
        const auto flow = startTask(GoogleSignInMacosOAuth::signIn());
        QVERIFY(flow->done);
        QVERIFY(thrownText(flow->error).startsWith(QLatin1String("Blocked insecure Google OAuth endpoint")));
        QVERIFY(m_launcher->launched.isEmpty());
        QVERIFY(!GoogleSignInMacosOAuth::isAwaitingCallback());
    }

    void aBrowserThatDoesNotOpenFailsTheFlow()
    {
        class RefusingLauncher : public RecordingLauncher
        {
        public:
            bool launch(const QUrl &) override { return false; }
        };
        putSeam<UrlLauncher>(std::make_shared<RefusingLauncher>());
        const auto flow = startTask(GoogleSignInMacosOAuth::signIn());
        QVERIFY(flow->done);
        QCOMPARE(thrownText(flow->error), GoogleSignInMacosOAuth::browserFailedText);
        QVERIFY(!GoogleSignInMacosOAuth::isAwaitingCallback());
    }

    // No redirect within 300 s counts as a cancel by the user; the button is
    // usable again.
    void theWaitEndsAfter300Seconds()
    {
        GoogleSignInWebButtonController button;
        button.press();
        QVERIFY(button.signingIn());
        button.press(); // a second press while one runs starts nothing
        QCOMPARE(m_launcher->launched.size(), 1);
        // One millisecond short of the limit the button must still be busy, and the next
        // millisecond ends it; the pair pins the limit exactly. For 300 s that is 299999 and
        // 300000 ms.
        m_clock->advance(GoogleSignInMacosOAuth::callbackTimeoutMs - 1);
        QVERIFY(button.signingIn());
        m_clock->advance(1);
        QVERIFY(!button.signingIn());
        QVERIFY(!GoogleSignInMacosOAuth::isAwaitingCallback());
        QCOMPARE(googleSnackMessage(), QStringLiteral("لغو ورود توسط کاربر"));
        QCOMPARE(locator().get<OverlayHost>().snackProperties().value("mode").toInt(), int(AlertMode::warning));
    }

    void isGoogleSignInRedirect_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("redirect");
        // One slash after the scheme means no host, and the path is /oauth2callback; an empty
        // first column stands for the default scheme.
        QTest::newRow("the redirect") << QString() << "lunaveo:/oauth2callback?code=a&state=b" << true;
        QTest::newRow("upper-case scheme") << QString() << "LUNAVEO:/oauth2callback" << true;
        // With two slashes the word becomes the host and the path is empty, so it does not match.
        QTest::newRow("as a host") << QString() << "lunaveo://oauth2callback?code=a" << false;
        QTest::newRow("trailing slash") << QString() << "lunaveo:/oauth2callback/" << false;
        QTest::newRow("another path") << QString() << "lunaveo:/payment/return?code=a" << false;
        QTest::newRow("web scheme") << QString() << "https://127.0.0.1/oauth2callback" << false;
        QTest::newRow("configured scheme") << "com.example.desktop" << "com.example.desktop:/oauth2callback" << true;
        // A configured scheme replaces the default and is not added to it.
        QTest::newRow("the default, once another is set") << "com.example.desktop" << "lunaveo:/oauth2callback"
                                                            << false;
    }
    void isGoogleSignInRedirect()
    {
        QFETCH(QString, scheme);
        QFETCH(QString, link);
        QFETCH(bool, redirect);
        if (!scheme.isEmpty())
            DotEnv::instance().set(QStringLiteral("GOOGLE_OAUTH_REDIRECT_SCHEME"), scheme);
        // The :: is needed because this slot has the same name as the free function and would hide
        // it.
        QCOMPARE(::isGoogleSignInRedirect(QUrl(link)), redirect);
    }

    // With no sign-in waiting, the redirect is an ordinary link that no step
    // takes; while one waits, the dispatcher hands it over.
    void theDispatcherTakesTheRedirectOnlyWhileAWaitIsPending()
    {
        const QUrl redirect(QStringLiteral("lunaveo:/oauth2callback?code=c&state=s"));
        QVERIFY(!DeepLinkService::dispatch(redirect));
        const auto wait = startTask(GoogleSignInMacosOAuth::awaitCallback());
        // A link with another path is not handed over even now, and the wait stays open for the
        // right one.
        QVERIFY(!DeepLinkService::dispatch(QUrl(QStringLiteral("lunaveo:/oauth2callback/other"))));
        QVERIFY(!wait->done);
        QVERIFY(DeepLinkService::dispatch(redirect));
        QVERIFY(wait->done);
        QCOMPARE(wait->take(), redirect);
    }

    void googleSignInErrorMessageOfAPlatformError_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("text");
        const QString keychain =
            QStringLiteral("خطا در Keychain گوگل روی macOS. اپ را کامل ببندید و دوباره بیلد کنید.\nجزئیات: ");
        // Keychain trouble is recognised by message, code or details and comes before the Android
        // case, so the 10 in this message does not lead to the Android text. The result ends with
        // the message, or with the code when there is no message.
        QTest::newRow("keychain, by the message") << "sign_in_failed" << "OSStatus -34018 (10)" << "" << keychain + "OSStatus -34018 (10)";
        QTest::newRow("keychain, by the code") << "errSecMissingEntitlement" << "" << "" << keychain + "errSecMissingEntitlement";
        // The details settle the case but are not shown: the text ends with the code x.
        QTest::newRow("keychain, by the details") << "x" << "" << "Keychain locked" << keychain + "x";
        QTest::newRow("android setup") << "sign_in_failed" << "ApiException: 10" << ""
                                       << "تنظیمات OAuth اندروید اشتباه است (SHA-1 یا Client ID). Firebase Console را بررسی کنید.";
        QTest::newRow("cancel code") << "sign_in_canceled" << "" << "" << "لغو ورود توسط کاربر";
        QTest::newRow("canceled in the message") << "sign_in_failed" << "User canceled" << "" << "لغو ورود توسط کاربر";
        QTest::newRow("a message") << "sign_in_failed" << "ApiException: 7" << "" << "خطا در ورود با گوگل: ApiException: 7";
        // Without a message the code is shown in brackets, in lower case.
        QTest::newRow("the code alone") << "WEIRD_Code" << "" << "" << "خطا در ورود با گوگل (weird_code)";
    }
    void googleSignInErrorMessageOfAPlatformError()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, details);
        QFETCH(QString, text);
        QCOMPARE(googleSignInErrorMessage(std::make_exception_ptr(GooglePlatformError(code, message, details))), text);
    }

    void googleSignInErrorMessageOfAnyOtherError_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("text");
        // These texts are found by words in the error, and one error can hold two of them; the
        // first check that fits wins, here popup before network.
        QTest::newRow("popup blocked, before network") << "popup_blocked_by_browser network" << "پاپ‌آپ مسدود شده است. لطفاً پاپ‌آپ‌ها را فعال کنید";
        QTest::newRow("popup closed") << "popup_closed_by_user" << "لغو ورود توسط کاربر";
        QTest::newRow("network, before permission") << "Network PERMISSION_DENIED" << "خطا در اتصال به شبکه";
        QTest::newRow("oauth") << "invalid OAuth client" << "خطا در تنظیمات OAuth. لطفاً دوباره تلاش کنید";
        // The flow's own Persian text is not passed on to the user; it fits none of the special
        // cases and gets the general text.
        QTest::newRow("the flow's own text") << "ورود گوگل لغو شد" << "خطا در ورود با گوگل";
        QTest::newRow("people api") << "PERMISSION_DENIED: People API has not been used"
                                    << "People API فعال نیست. لطفاً آن را در Google Cloud Console فعال کنید";
    }
    void googleSignInErrorMessageOfAnyOtherError()
    {
        QFETCH(QString, error);
        QFETCH(QString, text);
        QCOMPARE(googleSignInErrorMessage(std::make_exception_ptr(std::runtime_error(error.toStdString()))), text);
    }

    void googleBackendErrorText_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("text");
        const QString notReady = QStringLiteral("برنامه هنوز آماده نشده. چند ثانیه صبر کنید و دوباره تلاش کنید.");
        QTest::newRow("client not made") << describeException(std::make_exception_ptr(LunaveoApiClientNotInitialized()))
                                         << notReady;
        QTest::newRow("not made, before blocked") << "LunaveoApiClient not initialized; Blocked insecure" << notReady;
        QTest::newRow("blocked") << "Blocked insecure request to disallowed host/scheme: http://x"
                                 << "آدرس سرور API نامعتبر است. اپ را یک‌بار ببندید و دوباره باز کنید.";
        QTest::newRow("disallowed host") << "disallowed host" << "آدرس سرور API نامعتبر است. اپ را یک‌بار ببندید و دوباره باز کنید.";
        QTest::newRow("anything else") << "boom" << "خطا در ورود با گوگل";
    }
    void googleBackendErrorText()
    {
        QFETCH(QString, error);
        QFETCH(QString, text);
        QCOMPARE(::googleBackendErrorText(error), text);
    }

    void googleBackendHttpErrorText_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QVariant>("data");
        QTest::addColumn<QString>("text");
        const QString unreachable = QStringLiteral("اتصال به سرور برقرار نشد. اینترنت یا فیلترشکن را بررسی کنید.");
        const int bad = int(HttpErrorKind::badResponse);
        // List entries are turned into text and joined by line breaks, so the number 2 becomes the
        // second line.
        QTest::newRow("message list") << bad << "HTTP 422"
                                      << QVariant(QVariantMap{{"message", QVariantList{"یک", 2}}}) << "یک\n2";
        QTest::newRow("message text") << bad << "HTTP 401" << QVariant(QVariantMap{{"message", "رد شد"}}) << "رد شد";
        QTest::newRow("message number") << bad << "HTTP 400" << QVariant(QVariantMap{{"message", 42}}) << "42";
        // A null message counts as none although there is a response, so the kind of failure
        // decides.
        QTest::newRow("message null, timed out") << int(HttpErrorKind::receiveTimeout) << "slow"
                                                 << QVariant(QVariantMap{{"message", QVariant()}}) << unreachable;
        QTest::newRow("refused") << int(HttpErrorKind::connectionError) << "refused" << QVariant() << unreachable;
        QTest::newRow("connect time-out") << int(HttpErrorKind::connectionTimeout) << "slow" << QVariant() << unreachable;
        QTest::newRow("send time-out") << int(HttpErrorKind::sendTimeout) << "slow" << QVariant() << unreachable;
        // The body is a plain string and has no message field, so the exception's own message is
        // used, trimmed.
        QTest::newRow("own message") << bad << "  HTTP 500  " << QVariant(QStringLiteral("<html>")) << "HTTP 500";
        QTest::newRow("nothing") << int(HttpErrorKind::unknown) << "   " << QVariant() << "خطا در ورود با گوگل";
    }
    void googleBackendHttpErrorText()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QVariant, data);
        QFETCH(QString, text);
        QCOMPARE(::googleBackendHttpErrorText(googleHttpFailure(HttpErrorKind(kind), message, data)), text);
    }
};

QTEST_MAIN(TestGoogleSignIn)
#include "tst_google_sign_in.moc"
