/*
 * Runs the sign-in use case against the sandbox server and compares what comes back with what the
 * sandbox recorded and what ended up in the local store. A test picks the server generation,
 * arranges a failure or a canned answer if it needs one, and only then makes the call. The request
 * is read back afterwards and taken apart with the small form and query helpers. The last two
 * tests need no request at all: they feed bodies straight into the static readers that turn a
 * server answer into a map, a message and an error code.
 */
#include "app/core/api/v2_session.h"
#include "app/core/services/local_store.h"
#include "app/core/services/secure_storage_service.h"
#include "app/features/feature_login_screen/domain/otp_use_case.h"
#include "platform/dotenv.h"
#include "tests/support/sandbox_session.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {
// The sandbox accepts kCode for this phone unless a failure is switched on; the wrong-code rows
// use "11111" instead.
const QString kPhone = QStringLiteral("09121234567");
const QString kCode = QStringLiteral("24680");
const QString kPhoneScript = QStringLiteral("/v10/orvanta/phone.php");
const QString kLoginScript = QStringLiteral("/v10/orvanta/login_v2.php");

OTPUseCase &useCase() { return locator().get<OTPUseCase>(); }

// The keys of a form or query text, in the order sent.
QStringList keysOf(const QString &encoded)
{
    // The tests compare this list as a whole, so a missing, extra, repeated or reordered field
    // fails even when the values are right.
    QStringList keys;
    for (const auto &[key, value] : QUrlQuery(encoded).queryItems(QUrl::FullyDecoded))
        keys << key;
    return keys;
}
QString valueIn(const QString &encoded, const QString &key)
{
    // An absent key and an empty value both give an empty string here; use keysOf to tell them
    // apart. With a repeated key the first value counts.
    return QUrlQuery(encoded).queryItemValue(key, QUrl::FullyDecoded);
}
QString rawQueryOf(const QJsonObject &request)
{
    // The recorded target is the path with its query: "/a?b=1" gives "b=1", and a target without a
    // question mark gives a null string.
    const QString target = request.value(QStringLiteral("target")).toString();
    const qsizetype mark = target.indexOf(QLatin1Char('?'));
    return mark < 0 ? QString() : target.mid(mark + 1);
}
QString formTextOf(const QJsonObject &request)
{
    // A missing or differently shaped body falls through as an empty string, so the mistake shows
    // up in the caller's comparison and not here.
    return request.value(QStringLiteral("body")).toObject().value(QStringLiteral("text")).toString();
}

UserLoginParams loginParams(const QString &fullName)
{
    // profilePic stays unset, which keeps the legacy log-in a plain form; the picture tests fill
    // it in themselves. The tag given here is what legacy sends, while the v2 log-in ends up
    // storing the server's own id.
    UserLoginParams params;
    params.fullName = fullName;
    params.userAuth = QString();
    params.signInMethod = QStringLiteral("phone_number");
    params.userTag = QStringLiteral("TAG20abcdefghijklmno");
    params.notificationToken = QStringLiteral("none");
    return params;
}

// The same fields in the same order are expected in both legacy shapes: in the form body without a
// picture, and in the query with one.
const QStringList kLoginFields = {"device_name", "device_id", "user_tag", "version", "full_name", "user_auth",
                                  "google_id", "google_token", "sign_in_method", "with_profile_pic",
                                  "notification_token"};
} // namespace

// The sign-in data layer against the sandbox, in both server generations.
class TestItSignInData : public QObject
{
    Q_OBJECT

    SandboxApi api;

    const Sandbox &sandbox() const { return api.sandbox(); }

    void useLegacy(bool legacy) { api.useLegacyApi(legacy); }
    // Switches on a v2 failure. It applies to the verify step unless the endpoint is given as
    // "request", which is the send step.
    void failOtp(const QString &mode, const QString &endpoint = QStringLiteral("verify"))
    {
        sandbox().control(QStringLiteral("POST"), QStringLiteral("auth/otp-failure"),
                          QJsonObject{{"mode", mode}, {"endpoint", endpoint}});
    }
    // Legacy sends and verifies through the same script, so there is no endpoint to choose: the
    // failure's name alone decides which step is hit.
    void failLegacyPhone(const QString &name)
    {
        sandbox().control(QStringLiteral("POST"), QStringLiteral("legacy-auth/phone"), QJsonObject{{"fail", name}});
    }

private Q_SLOTS:
    // A failed check here makes Qt Test skip all the test functions, so a sandbox that did not
    // start is reported once, with its own error text.
    void initTestCase() { QVERIFY2(sandbox().isRunning(), qPrintable(sandbox().error())); }
    void init()
    {
        api.start();
        // Each test and each data row begins on v2, whatever the one before it chose.
        useLegacy(false);
    }
    void cleanup()
    {
        // Qt Test calls this after a failed check too, so the next row still gets a new start.
        api.stop();
    }

    // verifyCode_data reuses these rows, so a row added here runs in both tests.
    void sendCode_data()
    {
        QTest::addColumn<bool>("legacy");
        QTest::newRow("v2") << false;
        QTest::newRow("legacy") << true;
    }
    void sendCode()
    {
        QFETCH(bool, legacy);
        useLegacy(legacy);
        const DataState<OTPModel> answer = runTask(useCase().sendCode(kPhone));
        QVERIFY2(answer.isSuccess(), qPrintable(failureOf(answer)));
        QCOMPARE(answer.data()->status, QStringLiteral("success"));
        if (legacy) {
            const QString form = formTextOf(api.onlyRequest(kPhoneScript));
            QCOMPARE(keysOf(form), (QStringList{"type", "phone", "version"}));
            QCOMPARE(valueIn(form, "type"), QStringLiteral("submit"));
            QCOMPARE(valueIn(form, "phone"), kPhone);
            // Only presence is required, so a new version number does not break the test.
            QVERIFY(!valueIn(form, "version").isEmpty());
        } else {
            QCOMPARE(jsonBodyOf(api.onlyRequest("/api/auth/request-otp"))["phone"].toString(), kPhone);
        }
    }

    // v2 stores the session and marks the pending set-up; legacy stores
    // nothing.
    void verifyCode_data() { sendCode_data(); }
    void verifyCode()
    {
        QFETCH(bool, legacy);
        useLegacy(legacy);
        const DataState<OTPModel> answer = runTask(useCase().verifyCode(kCode, kPhone));
        QVERIFY2(answer.isSuccess(), qPrintable(failureOf(answer)));
        QCOMPARE(answer.data()->message, QStringLiteral("Code verified successfully"));
        // One expectation serves both rows: !legacy is true for v2, where the session and both
        // keys must exist, and false for legacy, where none may. For "logined" only its presence
        // is checked, not its value.
        QCOMPARE(locator().get<V2Session>().hasSession(), !legacy);
        QCOMPARE(localStoreRead(QStringLiteral("pending_sign_in_identity")).isValid(), !legacy);
        QCOMPARE(localStoreRead(QStringLiteral("logined")).isValid(), !legacy);
        if (!legacy) {
            // The stored value must be an explicit false; a key that was never written would fail
            // this comparison.
            QCOMPARE(localStoreRead(QStringLiteral("profile_setup_completed")), QVariant(false));
            QCOMPARE(localStoreAsText(QStringLiteral("pending_sign_in_identity")), kPhone);
        } else {
            QCOMPARE(valueIn(formTextOf(api.onlyRequest(kPhoneScript)), "code"), kCode);
        }
    }

    // The failure texts the login screen matches.
    void failures_data()
    {
        // A row fills at most one of send and verify. An empty send means that verify is the step
        // called, so those rows need a code; with both empty, the wrong code itself causes the
        // refusal.
        QTest::addColumn<bool>("legacy");
        QTest::addColumn<QString>("send");   // a failure switched on for the send, or empty
        QTest::addColumn<QString>("verify"); // for the verify
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");

        // In the v2 rows with an error code, the text begins with that code and a space; legacy
        // gives the bare text, as in "OTP_EXPIRED Code expired" against "Code expired".
        QTest::newRow("v2 expired") << false << "" << "expired" << kCode << "OTP_EXPIRED Code expired";
        QTest::newRow("v2 invalid") << false << "" << "invalid" << kCode << "OTP_INVALID Invalid code";
        QTest::newRow("v2 device limit") << false << "" << "device_limit" << kCode
                                         << "DEVICE_LIMIT_REACHED Device limit reached";
        QTest::newRow("v2 503 with a message")
            << false << "" << "unavailable" << kCode << "سرور موقتاً در دسترس نیست. چند ثانیه بعد دوباره تلاش کنید.";
        QTest::newRow("v2 wrong code, sandbox's own code") << false << "" << "" << "11111"
                                                          << "OTP_INVALID کد وارد شده صحیح نیست";
        // The same "unavailable" mode shows the server's sentence on verify, but on send the
        // client's own description.
        QTest::newRow("v2 send 503") << false << "unavailable" << "" << "" << "HttpException [badResponse]";
        QTest::newRow("legacy send error") << true << "send_error" << "" << "" << "Error sending code";
        QTest::newRow("legacy maximum")
            << true << "max_attempts" << "" << "" << "You have reached maximum attempts, try again in 120 seconds";
        QTest::newRow("legacy please wait") << true << "please_wait" << "" << "" << "Please wait 60 seconds before asking again";
        QTest::newRow("legacy expired") << true << "" << "expired" << kCode << "Code expired";
        QTest::newRow("legacy device") << true << "" << "device_limit" << kCode << "Device limit reached";
        QTest::newRow("legacy wrong code") << true << "" << "" << "11111" << "Invalid code";
    }
    void failures()
    {
        QFETCH(bool, legacy);
        QFETCH(QString, send);
        QFETCH(QString, verify);
        QFETCH(QString, code);
        QFETCH(QString, message);
        useLegacy(legacy);
        // For "v2 send 503" this is "unavailable", set on the "request" endpoint, and sendCode is
        // called. For the wrong-code rows it is empty, nothing is switched on, and verifyCode runs
        // with "11111".
        const QString failure = send.isEmpty() ? verify : send;
        if (!failure.isEmpty()) {
            if (legacy)
                failLegacyPhone(failure);
            else
                failOtp(failure, send.isEmpty() ? QStringLiteral("verify") : QStringLiteral("request"));
        }
        const DataState<OTPModel> answer =
            send.isEmpty() ? runTask(useCase().verifyCode(code, kPhone)) : runTask(useCase().sendCode(kPhone));
        QVERIFY(answer.isFailed());
        // A prefix is enough, so a row may name just the start of a longer description. An empty
        // message would match anything, so every row needs a text.
        QVERIFY2(failureOf(answer).startsWith(message), qPrintable(failureOf(answer)));
        QVERIFY(!locator().get<V2Session>().hasSession());
    }

    // A 500 with an empty body: the client's own description, with its status.
    void verifyServerErrorWithoutBody()
    {
        failOtp(QStringLiteral("server_error"));
        const QString message = failureOf(runTask(useCase().verifyCode(kCode, kPhone)));
        QVERIFY2(message.startsWith(QStringLiteral("HttpException [badResponse]")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("status code of 500")), qPrintable(message));
    }

    // An answer that never comes ends with the client's receive time-out,
    // named so the login screen shows its connection line; nothing is stored.
    void verifyStalledAnswer()
    {
        failOtp(QStringLiteral("stall"));
        const DataState<OTPModel> answer = runTask(useCase().verifyCode(kCode, kPhone));
        QVERIFY(answer.isFailed());
        QVERIFY2(failureOf(answer).contains(QStringLiteral("receiveTimeout")), qPrintable(failureOf(answer)));
        QVERIFY(!locator().get<V2Session>().hasSession());
        QVERIFY(!localStoreRead(QStringLiteral("pending_sign_in_identity")).isValid());
    }

    // One script, three outcomes: a page that is not JSON gives the fixed text for an unreadable
    // answer, a 500 with a message gives that message on send, and the same 500 on verify gives
    // only the status phrase.
    void legacyUnreadableAnswer()
    {
        useLegacy(true);
        sandbox().setAnswer(QJsonObject{{"path", kPhoneScript}, {"kind", "html"}});
        QCOMPARE(failureOf(runTask(useCase().sendCode(kPhone))), QStringLiteral("پاسخ نامعتبر از سرور"));
        sandbox().setAnswer(QJsonObject{{"path", kPhoneScript}, {"status", 500}, {"json", QJsonObject{{"message", "Server down"}}}});
        QCOMPARE(failureOf(runTask(useCase().sendCode(kPhone))), QStringLiteral("Server down"));
        // A failed verify names the status only.
        sandbox().setAnswer(QJsonObject{{"path", kPhoneScript}, {"status", 500}, {"json", QJsonObject{{"message", "Server down"}}}});
        QCOMPARE(failureOf(runTask(useCase().verifyCode(kCode, kPhone))), QStringLiteral("Internal Server Error"));
    }

    // The v2 log-in renames the profile, reads the account and stores it.
    void v2Login()
    {
        // The v2 log-in needs an existing session; without one it fails as in v2LoginFailures.
        api.signIn();
        const DataState<UserLoginModel> answer = runTask(useCase().login(loginParams(QStringLiteral("سارا رضایی"))));
        QVERIFY2(answer.isSuccess(), qPrintable(failureOf(answer)));
        QCOMPARE(jsonBodyOf(api.onlyRequest("/api/profiles/pf_1001"))["name"].toString(), QStringLiteral("سارا رضایی"));
        // This is the account id from the server, not the "TAG20..." value passed in the
        // parameters.
        QCOMPARE(localStoreAsText(QStringLiteral("user_tag")), QStringLiteral("usr_demo_1001"));
        QCOMPARE(localStoreAsText(QStringLiteral("fullName")), QStringLiteral("سارا رضایی"));
        QCOMPARE(localStoreAsText(QStringLiteral("user_status")), QStringLiteral("premium"));
        QCOMPARE(localStoreRead(QStringLiteral("is_premium")), QVariant(true));
        QCOMPARE(localStoreRead(QStringLiteral("logined")), QVariant(true));
        QCOMPARE(localStoreRead(QStringLiteral("user_logined")), QVariant(true));
        // The parameters carry no user_auth, so this address can only have come from the account
        // that was read.
        QCOMPARE(localStoreAsText(QStringLiteral("user_auth")), QStringLiteral("demo.viewer@orvanta.test"));
        QVERIFY(!localStoreAsText(QStringLiteral("time_out_premium")).isEmpty());
        // The tag must be in secure storage as well as in the local store. An absent value becomes
        // an empty string and fails the comparison below.
        const std::optional<QString> tag = runTask(locator().get<SecureStorageService>().readSecure(
            SecureStorageService::userTagFallback, SecureStorageService::userTagKey));
        QCOMPARE(tag.value_or(QString()), QStringLiteral("usr_demo_1001"));
    }

    // A user without an e-mail leaves "user_auth" as it was.
    void v2LoginWithoutEmail()
    {
        api.signIn();
        // The canned account holds nothing but an id, so the log-in must also succeed with every
        // other field missing.
        sandbox().setAnswer(QJsonObject{{"path", "/api/auth/me"},
                                        {"json", QJsonObject{{"user", QJsonObject{{"id", "usr_demo_1001"}}}}}});
        QVERIFY(runTask(useCase().login(loginParams(QString()))).isSuccess());
        // Nothing wrote this key before the log-in, so its absence shows that no empty value was
        // stored in place of the e-mail.
        QVERIFY(!localStoreRead(QStringLiteral("user_auth")).isValid());
        QVERIFY(api.requests("/api/profiles/pf_1001").isEmpty()); // no name, no rename
    }

    void v2LoginFailures()
    {
        // No session: the service's own text.
        const QString signedOut = failureOf(runTask(useCase().login(loginParams(QString()))));
        QCOMPARE(signedOut, QStringLiteral("جلسهٔ ورود منقضی شده. دوباره وارد شوید."));
    }

    // Without a picture the fields travel in the body and the query must stay empty. The returned
    // tag is the server's, although the request carried the one from loginParams.
    void legacyLoginAsForm()
    {
        useLegacy(true);
        const DataState<UserLoginModel> answer = runTask(useCase().login(loginParams(QStringLiteral("سارا"))));
        QVERIFY2(answer.isSuccess(), qPrintable(failureOf(answer)));
        QCOMPARE(answer.data()->userTag, QStringLiteral("ut_legacy_3001"));
        QCOMPARE(answer.data()->fullName, QStringLiteral("سارا"));
        QCOMPARE(answer.data()->downloadMax, QStringLiteral("5"));
        const QJsonObject request = api.onlyRequest(kLoginScript);
        const QString form = formTextOf(request);
        QCOMPARE(keysOf(form), kLoginFields);
        QCOMPARE(valueIn(form, "with_profile_pic"), QStringLiteral("0"));
        QCOMPARE(valueIn(form, "full_name"), QStringLiteral("سارا"));
        QCOMPARE(valueIn(form, "user_tag"), QStringLiteral("TAG20abcdefghijklmno"));
        QVERIFY(rawQueryOf(request).isEmpty());
        // The legacy log-in stores nothing itself.
        QVERIFY(!localStoreRead(QStringLiteral("user_tag")).isValid());
    }

    // With a picture the body holds a single multipart part, the file, and all the log-in fields
    // move to the query.
    void legacyLoginWithPicture()
    {
        useLegacy(true);
        // The directory is deleted with its contents when this object goes out of scope, so it has
        // to outlive the log-in that uses the picture.
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("avatar.jpg"));
        QImage image(8, 8, QImage::Format_RGB32);
        // A new QImage has undefined pixels until it is filled.
        image.fill(Qt::red);
        QVERIFY(image.save(picture));
        UserLoginParams params = loginParams(QStringLiteral("سارا"));
        params.profilePic = picture;
        const DataState<UserLoginModel> answer = runTask(useCase().login(params));
        QVERIFY2(answer.isSuccess(), qPrintable(failureOf(answer)));

        const QJsonObject request = api.onlyRequest(kLoginScript);
        const QJsonArray parts = request["body"]["multipart"].toArray();
        QCOMPARE(parts.size(), 1);
        QCOMPARE(parts[0]["name"].toString(), QStringLiteral("pic"));
        // The bare file name is sent, without the temporary directory's path.
        QCOMPARE(parts[0]["filename"].toString(), QStringLiteral("avatar.jpg"));
        const QString query = rawQueryOf(request);
        QCOMPARE(keysOf(query), kLoginFields);
        QCOMPARE(valueIn(query, "with_profile_pic"), QStringLiteral("1"));
        QCOMPARE(valueIn(query, "full_name"), QStringLiteral("سارا"));
    }

    void legacyLoginFailures()
    {
        useLegacy(true);
        sandbox().setAnswer(QJsonObject{{"path", kLoginScript}, {"kind", "html"}});
        // The expected text ends with a space, and the comparison is exact.
        QCOMPARE(failureOf(runTask(useCase().login(loginParams(QString())))), QStringLiteral("خطا در اینرنت "));
        sandbox().setAnswer(QJsonObject{{"path", kLoginScript}, {"status", 502}, {"body", "bad gateway"}});
        // The capitals matter: the body says "bad gateway", so "Bad Gateway" shows that the status
        // phrase is reported and the body is not.
        QCOMPARE(failureOf(runTask(useCase().login(loginParams(QString())))), QStringLiteral("Bad Gateway"));
        UserLoginParams missing = loginParams(QString());
        // A picture that cannot be found ends in a failed answer with the same text as an
        // unreadable reply, not in an exception.
        missing.profilePic = QStringLiteral("/nonexistent/avatar.jpg");
        QCOMPARE(failureOf(runTask(useCase().login(missing))), QStringLiteral("خطا در اینرنت "));
    }

    void readJsonMap_data()
    {
        // An invalid QVariant in the map column means that the reader must return nothing.
        QTest::addColumn<QVariant>("body");
        QTest::addColumn<QVariant>("map");
        const QVariantMap ok{{"message", "Code expired"}};
        QVariantHash hash;
        hash.insert(QStringLiteral("message"), QStringLiteral("Code expired"));
        QTest::newRow("map") << QVariant(ok) << QVariant(ok);
        QTest::newRow("hash") << QVariant(hash) << QVariant(ok);
        QTest::newRow("JSON text") << QVariant(QStringLiteral(" {\"message\": \"Code expired\"} ")) << QVariant(ok);
        // This is valid JSON, but only an object counts as a map.
        QTest::newRow("list text") << QVariant(QStringLiteral("[1]")) << QVariant();
        QTest::newRow("broken text") << QVariant(QStringLiteral("{\"message\"")) << QVariant();
        QTest::newRow("blank") << QVariant(QStringLiteral("  ")) << QVariant();
        QTest::newRow("number") << QVariant(42) << QVariant();
        QTest::newRow("absent") << QVariant() << QVariant();
    }
    void readJsonMap()
    {
        QFETCH(QVariant, body);
        QFETCH(QVariant, map);
        const std::optional<QVariantMap> read = OTPRepsitoryImpl::readJsonMap(body);
        // QCOMPARE leaves the test on a mismatch, so the contents are compared only when a map was
        // both expected and read.
        QCOMPARE(read.has_value(), map.isValid());
        if (read)
            QCOMPARE(*read, map.toMap());
    }

    // An empty expected string means no usable value; bodyReaders does not distinguish an absent
    // result from an empty one.
    void bodyReaders_data()
    {
        QTest::addColumn<QVariant>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        QTest::newRow("both") << QVariant(QStringLiteral("{\"error_code\":\"OTP_EXPIRED\",\"message\":\" Code expired \"}"))
                              << "Code expired" << "OTP_EXPIRED";
        QTest::newRow("camel code as number") << QVariant(QStringLiteral("{\"errorCode\": 42}")) << "" << "42";
        // A snake_case key that is present but blank settles the matter: the result is empty and
        // "X" is not used as a fallback.
        QTest::newRow("blank snake code hides camel")
            << QVariant(QStringLiteral("{\"error_code\": \"  \", \"errorCode\": \"X\"}")) << "" << "";
        QTest::newRow("not an object") << QVariant(QStringLiteral("Bad Gateway")) << "" << "";
    }
    void bodyReaders()
    {
        QFETCH(QVariant, body);
        QFETCH(QString, message);
        QFETCH(QString, code);
        QCOMPARE(OTPRepsitoryImpl::messageOf(body).value_or(QString()), message);
        QCOMPARE(OTPRepsitoryImpl::errorCodeOf(body).value_or(QString()), code);
    }
};

// The Q_OBJECT class is defined in this source, so its moc file must be included after it, or its
// meta-object would be missing at link time.
QTEST_MAIN(TestItSignInData)
#include "tst_it_sign_in_data.moc"
