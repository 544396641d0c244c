/*
 * Pins down the rules of the phone sign-in page: which numbers and codes are sent, which line a
 * failure shows, and where the page goes next. The real controller and OTPUseCase run over
 * ScriptedRepository, which notes the send and verify requests and answers as the test told it, so
 * these need no server. Time comes from a FakeClock, so held answers arrive and error lines are
 * emptied only when a test advances it. init() builds the whole set-up afresh for each test and
 * data row, and cleanup() takes it down in reverse.
 */
#include "app/core/routes/app_routes.h"
#include "app/core/services/local_store.h"
#include "app/core/services/profile_setup_guard.h"
#include "app/features/feature_login_screen/domain/otp_use_case.h"
#include "app/features/feature_login_screen/presentation/login_screen_controller.h"
#include "app/core/utils/persian_to_english_formatter.h"
#include "platform/dotenv.h"
#include "tests/support/fake_clock.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"
#include "toolkit/router.h"

#include <QTest>

#include <memory>

namespace {
// The sign-in operations as a test scripts them: each request is written
// down; an answer may be held until the clock passes `holdMs`.
class ScriptedRepository : public OTPRepository
{
public:
    // Written before any hold or failure, so a request counts as soon as it starts. Entries read
    // "send 09123456789" or "verify 24680 09121234567".
    QStringList calls;
    // Left empty, the send succeeds; a test sets it only to script something else. A set answer
    // stays in force for later sends until it is reset.
    std::optional<DataState<OTPModel>> sendAnswer;
    std::optional<DataState<OTPModel>> verifyAnswer;
    bool throwOnVerify = false;
    // Milliseconds of the fake clock, not real ones: a held answer comes only after a test
    // advances the clock that far. Zero answers without waiting.
    qint64 holdMs = 0;

    QCoro::Task<DataState<OTPModel>> sendCode(QString phone) override
    {
        calls << QStringLiteral("send ") + phone;
        if (holdMs > 0)
            co_await Clock::instance().delay(holdMs);
        co_return sendAnswer.value_or(success());
    }
    QCoro::Task<DataState<OTPModel>> verifyCode(QString code, QString phone) override
    {
        calls << QStringLiteral("verify %1 %2").arg(code, phone);
        if (holdMs > 0)
            co_await Clock::instance().delay(holdMs);
        // Thrown inside the coroutine, so it reaches the caller when the task is awaited, not at
        // the call. This stands for a failure that comes as an exception in place of a DataFailed.
        if (throwOnVerify)
            throw std::runtime_error("use case broke");
        co_return verifyAnswer.value_or(verified());
    }
    QCoro::Task<DataState<UserLoginModel>> login(UserLoginParams) override
    {
        co_return DataFailed(QStringLiteral("not used here"));
    }
    QCoro::Task<DataState<RequestDeviceModel>> checkDeviceStatus(CheckDeviceStatusParams) override
    {
        co_return DataFailed(QStringLiteral("not used here"));
    }

    static DataState<OTPModel> success() { return DataSuccess<OTPModel>{OTPModel{QStringLiteral("success"), QStringLiteral("OTP sent")}}; }
    static DataState<OTPModel> verified()
    {
        return DataSuccess<OTPModel>{OTPModel{QStringLiteral("success"), QStringLiteral("Code verified successfully")}};
    }
};

// Ends in a blank, and the text put after it begins with one. With 120 between them the line reads
// normally; without a number two blanks meet.
const QString kMaxAttempts = QStringLiteral("شما به حد اکثریت ارسال پیام رسیدید؛ لطفا ");
} // namespace

// The phone sign-in page's controller over a scripted repository.
class TestLoginScreenController : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempKeyValueStore> m_store;
    // Has to exist before the controller, whose timers run on it, and outlive it; hence its early
    // place in init() and its late one in cleanup().
    std::unique_ptr<FakeClock> m_clock;
    std::shared_ptr<ScriptedRepository> m_repository;
    std::unique_ptr<LoginScreenController> m_controller;

    LoginScreenController &controller() { return *m_controller; }

    // Brings the page to the code entry through a real send instead of setting the step. The noted
    // send is then removed, so the calls a test reads afterwards begin with its own.
    void inCodeStep()
    {
        controller().setPhone(QStringLiteral("09121234567"));
        runTask(controller().sendCode());
        QCOMPARE(controller().step(), 1);
        m_repository->calls.clear();
    }

private Q_SLOTS:
    void initTestCase() { registerAppRoutes(Router::instance()); }
    void init()
    {
        m_store = std::make_unique<TempKeyValueStore>();
        m_clock = std::make_unique<FakeClock>();
        DotEnv::instance().setValues({{QStringLiteral("USE_V2_API"), QStringLiteral("true")}});
        installCoreServices();
        m_repository = std::make_shared<ScriptedRepository>();
        // Registered after the core services and before the controller, so the controller's
        // sign-in calls end in the scripted repository.
        locator().put<OTPUseCase>(std::make_shared<OTPUseCase>(m_repository));
        Router::instance().resetForTest();
        // A plain page goes below the login page: close() returns to it, and the completion screen
        // must leave it in the stack.
        Router::instance().offAll(QStringLiteral("/"));
        Router::instance().toNamed(AppRoutes::loginScreen);
        m_controller = std::make_unique<LoginScreenController>();
        m_controller->setPage(Router::instance().currentEntry());
    }
    void cleanup()
    {
        // The reverse of init(): the controller goes first, while its page, services and clock are
        // still there.
        m_controller.reset();
        Router::instance().resetForTest();
        locator().reset();
        DotEnv::instance().clear();
        m_clock.reset();
        m_store.reset();
    }

    // What the phone field holds after the send, and what was sent.
    void phoneNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("sent");

        // Several spellings reduce to one form: ten digits from 9 get a leading 0, and +98 or 98
        // gives way to 0, so 989123456789 becomes 09123456789.
        QTest::newRow("ten digits from 9") << "9123456789" << "09123456789" << "09123456789";
        QTest::newRow("+98") << "+989123456789" << "09123456789" << "09123456789";
        QTest::newRow("98, twelve") << "989123456789" << "09123456789" << "09123456789";
        QTest::newRow("09, eleven") << " 09353456789 " << "09353456789" << "09353456789";
        // The 0098 form is let through but not rewritten: both the field and the request keep all
        // fourteen digits.
        QTest::newRow("0098") << "00989123456789" << "00989123456789" << "00989123456789";
        QTest::newRow("08") << "08123456789" << "08123456789" << "";
        QTest::newRow("09, ten") << "0912345678" << "0912345678" << "";
        QTest::newRow("0, ten") << "0123456789" << "0123456789" << "";
        // Eleven digits from 09 are not enough; the digit after them counts too: 094 is refused
        // while 091 and 093 pass.
        QTest::newRow("094") << "09423456789" << "09423456789" << "";
        QTest::newRow("empty") << "" << "" << "";
    }
    void phoneNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(QString, sent);

        controller().setPhone(typed);
        runTask(controller().sendCode());
        QCOMPARE(controller().phone(), field);
        // An empty "sent" marks a refused number: nothing reaches the repository, the step stays 0
        // and the field keeps what was typed.
        if (sent.isEmpty()) {
            QVERIFY(m_repository->calls.isEmpty());
            QCOMPARE(controller().errorText(), LoginScreenController::invalidPhoneText);
            QCOMPARE(controller().status(), PageStatus::error);
            QCOMPARE(controller().step(), 0);
        } else {
            QCOMPARE(m_repository->calls, QStringList{QStringLiteral("send ") + sent});
            QCOMPARE(controller().step(), 1);
            QCOMPARE(controller().status(), PageStatus::success);
        }
    }

    // Both fields filter what is typed or pasted, keeping the cursor.
    void digitFilter_data()
    {
        QTest::addColumn<QString>("edited");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("newCursor");

        QTest::newRow("Persian") << QStringLiteral("۰۹۱۲۳") << 5 << "09123" << 5;
        QTest::newRow("Arabic-Indic") << QStringLiteral("٠٩١٢٣") << 3 << "09123" << 3;
        // The plus sign and the letter, both before the cursor, are dropped, so the cursor moves
        // from 7 to 5. In the next row the dropped sign is after the cursor, and 2 stays.
        QTest::newRow("plus and letters") << "+98a912" << 7 << "98912" << 5;
        QTest::newRow("cursor before a dropped sign") << "12-34" << 2 << "1234" << 2;
        QTest::newRow("ASCII") << "0912" << 4 << "0912" << 4;
    }
    void digitFilter()
    {
        QFETCH(QString, edited);
        QFETCH(int, cursor);
        QFETCH(QString, text);
        QFETCH(int, newCursor);

        const QVariantMap result = PersianToEnglishFormatter::filterEdit(edited, cursor);
        QCOMPARE(result.value(QStringLiteral("text")).toString(), text);
        QCOMPARE(result.value(QStringLiteral("cursor")).toInt(), newCursor);
        QCOMPARE(PersianToEnglishFormatter::toEnglishDigits(QStringLiteral("ک۱٢x")), QStringLiteral("ک12x"));
    }

    void sendFailures_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("line");

        QTest::newRow("error sending") << "Error sending code to the operator" << "خطا در ارسال کد";
        QTest::newRow("maximum, 120")
            << "You have reached maximum attempts, try again in 120 seconds"
            << kMaxAttempts + "120" + " ثانیه دیگر تلاش نمایید";
        QTest::newRow("maximum, no number") << "You have reached maximum attempts"
                                           << kMaxAttempts + " ثانیه دیگر تلاش نمایید";
        // The number counts only with whitespace on both sides, so "(120s)" gives none and the
        // line has no seconds.
        QTest::newRow("maximum, number not between blanks")
            << "You have reached maximum attempts (120s)" << kMaxAttempts + " ثانیه دیگر تلاش نمایید";
        QTest::newRow("please wait") << "Please wait 60 seconds" << "لطفا  60 صبر کنید";
        // The waiting line needs the message to begin with "Please wait"; further in, the same
        // words fall back to the general line.
        QTest::newRow("wait in the middle") << "You must Please wait 60 seconds" << "خطا در ارسال کد";
        QTest::newRow("v2 failure text") << "خطا در ارسال کد" << "خطا در ارسال کد";
        QTest::newRow("transport") << "HttpException [connectionError]: refused" << "خطا در ارسال کد";
    }
    void sendFailures()
    {
        QFETCH(QString, message);
        QFETCH(QString, line);

        m_repository->sendAnswer = DataFailed(message);
        controller().setPhone(QStringLiteral("09121234567"));
        runTask(controller().sendCode());
        QCOMPARE(controller().errorText(), line);
        QCOMPARE(controller().step(), 0);
        QCOMPARE(controller().status(), PageStatus::error);
    }

    // The rows are tried in order; the first that fits wins.
    void verifyFailures_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("line");

        const QString expired = LoginScreenController::expiredText;
        const QString wrong = LoginScreenController::wrongCodeText;
        const QString connection = LoginScreenController::connectionText;
        const QString generic = LoginScreenController::verifyFailedText;
        QTest::newRow("expired code") << "OTP_EXPIRED Code expired" << expired;
        // Both the expiry and the time-out would fit; the expiry is tried first and wins.
        QTest::newRow("expiry before timeout") << "OTP_EXPIRED Timeout while checking" << expired;
        QTest::newRow("legacy expired") << "Code expired" << expired;
        QTest::newRow("invalid code") << "OTP_INVALID Invalid code" << wrong;
        QTest::newRow("legacy invalid") << "Invalid code" << wrong;
        QTest::newRow("device limit") << "DEVICE_LIMIT_REACHED Device limit reached"
                                      << LoginScreenController::deviceLimitText;
        QTest::newRow("time-out") << "HttpException [receiveTimeout]: no answer in time" << connection;
        // A transport failure with status 500 counts as a connection problem, one with 404 does
        // not. Nor do the same words without the transport prefix, as in the row after next.
        QTest::newRow("500 without message")
            << "HttpException [badResponse]: The server answered with status 500 (status code of 500)" << connection;
        QTest::newRow("404 without message")
            << "HttpException [badResponse]: The server answered with status 404 (status code of 404)" << generic;
        QTest::newRow("server text naming a status") << "status code of 500" << generic;
        QTest::newRow("503 without code") << "سرور موقتاً در دسترس نیست. چند ثانیه بعد دوباره تلاش کنید." << generic;
        QTest::newRow("case matters") << "otp_expired" << generic;
        QTest::newRow("empty") << "" << generic;
    }
    void verifyFailures()
    {
        QFETCH(QString, message);
        QFETCH(QString, line);

        inCodeStep();
        m_repository->verifyAnswer = DataFailed(message);
        runTask(controller().verifyCode(QStringLiteral("24680"), controller().phone()));
        QCOMPARE(controller().errorText(), line);
        QCOMPARE(controller().step(), 1);
        QCOMPARE(controller().status(), PageStatus::error);
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::loginScreen);
    }

    void verifyAnswersThatAreNoSuccess()
    {
        inCodeStep();
        // The request itself succeeds here, yet its status field is not "success", so the code
        // does not count as verified.
        m_repository->verifyAnswer = DataSuccess<OTPModel>{OTPModel{QStringLiteral("error"), QStringLiteral("no")}};
        runTask(controller().verifyCode(QStringLiteral("24680"), controller().phone()));
        QCOMPARE(controller().errorText(), LoginScreenController::notVerifiedText);

        m_repository->verifyAnswer.reset();
        m_repository->throwOnVerify = true;
        runTask(controller().verifyCode(QStringLiteral("24680"), controller().phone()));
        QCOMPARE(controller().errorText(), LoginScreenController::verifyFailedText);
        QCOMPARE(controller().status(), PageStatus::error);
        QCOMPARE(controller().step(), 1);
    }

    // Blanks are trimmed before counting, and five digits are the minimum: " 1234  " has seven
    // characters but only four digits and is refused.
    void codeLengths_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("sent");
        QTest::newRow("four digits") << "1234" << "";
        QTest::newRow("four and blanks") << " 1234  " << "";
        QTest::newRow("five digits") << "12345" << "12345";
        QTest::newRow("six, trimmed") << " 246801 " << "246801";
    }
    void codeLengths()
    {
        QFETCH(QString, code);
        QFETCH(QString, sent);

        inCodeStep();
        runTask(controller().verifyCode(code, QStringLiteral("9121234567")));
        if (sent.isEmpty()) {
            QVERIFY(m_repository->calls.isEmpty());
            QCOMPARE(controller().errorText(), LoginScreenController::shortCodeText);
            QCOMPARE(controller().status(), PageStatus::error);
        } else {
            // The number is normalised for the request, not written back.
            QCOMPARE(m_repository->calls, QStringList{QStringLiteral("verify %1 09121234567").arg(sent)});
        }
    }

    // A verified code records the pending sign-in and replaces the login page
    // by the completion screen with the phone as its argument.
    void verifiedCodeOpensTheCompletion()
    {
        controller().setPhone(QStringLiteral("9121234567"));
        runTask(controller().sendCode());
        runTask(controller().verifyCode(QStringLiteral("24680"), controller().phone()));

        QCOMPARE(controller().status(), PageStatus::success);
        QCOMPARE(localStoreRead(QStringLiteral("profile_setup_completed")), QVariant(false));
        QCOMPARE(localStoreAsText(QStringLiteral("pending_sign_in_identity")), QStringLiteral("09121234567"));
        QCOMPARE(localStoreAsText(QStringLiteral("pending_sign_in_method")), QStringLiteral("phone_number"));
        const Router &router = Router::instance();
        QCOMPARE(router.currentRoute(), QStringLiteral("/SignInProfileScreen"));
        QCOMPARE(router.depth(), 2); // the page below the login page stays
        const QVariant arguments = router.stack().last().arguments;
        // The type is checked before the value is read, since value() on another type could just
        // give an empty default.
        QCOMPARE(arguments.metaType(), QMetaType::fromType<SignInParams>());
        const SignInParams params = arguments.value<SignInParams>();
        QCOMPARE(params.phone, QStringLiteral("09121234567"));
        // A phone sign-in fills just the phone; the store above holds the same number as the
        // pending identity, but params.identity stays empty.
        QVERIFY(params.identity.isEmpty() && params.displayName.isEmpty() && params.googleId.isEmpty());
        QVERIFY(!params.useGoogle && !params.useApple);
    }

    // The sixth cell while a request runs starts nothing; the action button
    // in step 1 verifies and never sends.
    void codeFieldAndButtonWhileLoading()
    {
        inCodeStep();
        m_repository->holdMs = 1000;
        m_repository->verifyAnswer = DataFailed(QStringLiteral("Invalid code"));
        // No task is handed to runTask() here, so the test waits for the status instead. The
        // answer is then held until the clock moves, which keeps the controller loading.
        controller().codeCompleted(QStringLiteral("111111"));
        QTRY_COMPARE(controller().status(), PageStatus::loading);
        controller().codeCompleted(QStringLiteral("222222"));
        controller().submit(QStringLiteral("333333"));
        m_clock->advance(1000);
        QTRY_COMPARE(controller().status(), PageStatus::error);
        QCOMPARE(m_repository->calls, QStringList{QStringLiteral("verify 111111 09121234567")});

        // With no hold the answer comes without the clock moving; this also shows that a finished
        // failure lets the next code through.
        m_repository->holdMs = 0;
        controller().submit(QStringLiteral("444444"));
        QTRY_COMPARE(m_repository->calls.size(), 2);
        QCOMPARE(m_repository->calls.last(), QStringLiteral("verify 444444 09121234567"));
        QCOMPARE(controller().step(), 1);
    }

    void backRules()
    {
        inCodeStep();
        // Made after the first send and kept to the end, so the single emission expected below
        // covers both ways back to the phone step.
        QSignalSpy cleared(&controller(), &LoginScreenController::codeCleared);
        // False means the page handled the back step itself by returning to step 0, with the phone
        // kept; true at step 0 leaves the page to be closed.
        QVERIFY(!controller().backRequested());
        QCOMPARE(controller().step(), 0);
        QCOMPARE(controller().phone(), QStringLiteral("09121234567"));
        QVERIFY(controller().backRequested());

        inCodeStep();
        controller().changeNumber();
        QCOMPARE(controller().step(), 0);
        QCOMPARE(cleared.size(), 1);

        controller().close();
        QCOMPARE(Router::instance().currentRoute(), QStringLiteral("/"));
    }

    // Each error line is emptied 3 s after its own call, even over a later one.
    void errorLineTimers()
    {
        // Times from here: "first" is due at 3000 ms and "second", shown at 1000, at 4000. At 2999
        // "second" is still there; at 3000 the first timer empties it. "third" appears at 3000 and
        // goes at 4000 by the second timer, not at 6000.
        controller().showError(QStringLiteral("first"));
        m_clock->advance(1000);
        controller().showError(QStringLiteral("second"));
        QCOMPARE(controller().errorText(), QStringLiteral("second"));
        m_clock->advance(1999);
        QCOMPARE(controller().errorText(), QStringLiteral("second"));
        m_clock->advance(1);
        QCOMPARE(controller().errorText(), QString());
        controller().showError(QStringLiteral("third"));
        m_clock->advance(1000); // the second call's time
        QCOMPARE(controller().errorText(), QString());
    }

    void waitValues_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("wait");
        QTest::newRow("between blanks") << "try again in 45 seconds" << "45";
        QTest::newRow("first run") << "wait 3 or 45 seconds" << "3";
        QTest::newRow("line break around") << "in\n120\nseconds" << "120";
        // Nothing follows the number, so the blank needed after it is missing and the result is
        // empty.
        QTest::newRow("at the end") << "in 120" << "";
        QTest::newRow("none") << "no number" << "";
    }
    void waitValues()
    {
        QFETCH(QString, message);
        QFETCH(QString, wait);
        QCOMPARE(LoginScreenController::extractWaitSeconds(message), wait);
    }
};

QTEST_MAIN(TestLoginScreenController)
#include "tst_login_screen_controller.moc"
