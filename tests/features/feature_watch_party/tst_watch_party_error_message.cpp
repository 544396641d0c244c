/*
 * Checks how a failed request becomes the sentence shown to the user and the code read by the
 * program. A row of messages_data() describes an HTTP failure by status, body and kind; messages()
 * runs once per row, builds the exception and passes it to both functions under test. Errors that
 * are no HTTP failure are checked apart in otherErrors().
 */
#include "app/core/api/v2_service_support.h"
#include "app/features/feature_watch_party/data/watch_party_error_message.h"
#include "platform/http_exception.h"
#include "platform/json_value.h"

#include <QTest>

namespace {
// Builds the error without throwing it, as the functions under test take an exception_ptr. The
// decoded data comes from the same bytes as the raw body, so the two cannot disagree.
std::exception_ptr failedAnswer(int status, const QByteArray &body, HttpErrorKind kind = HttpErrorKind::badResponse)
{
    HttpResponse response;
    response.statusCode = status;
    response.body = body;
    response.data = JsonValue::decodeBody(body);
    return std::make_exception_ptr(HttpException(kind, QStringLiteral("status %1").arg(status), RequestOptions(), response));
}

// Reads an error's text by rethrowing it, the standard way to look into an exception_ptr. An
// exception not derived from std::exception would leave this function.
QString ownText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}
} // namespace

// The sentence a failed party operation shows, and the code the controller
// reads.
class TestWatchPartyErrorMessage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messages_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected"); // "(own)": the error's own text
        QTest::addColumn<QString>("code");
        // The kind travels as an int and is cast back in messages(), so the enum needs no metatype
        // of its own.
        const int bad = int(HttpErrorKind::badResponse);
        QTest::newRow("known code before the server's message")
            << 403 << QByteArray(R"({"error_code":"PIN_INVALID","message":"wrong pin"})") << bad
            << "پروفایل قفل است. ابتدا PIN را وارد کنید." << "PIN_INVALID";
        QTest::newRow("camel-case code") << 409 << QByteArray(R"({"errorCode":"WATCH_PARTY_FULL"})") << bad
                                         << "اتاق پر است." << "WATCH_PARTY_FULL";
        // In lower case the code finds no sentence, so the server's "full" shows; the code is
        // still reported just as received.
        QTest::newRow("code compared exactly") << 409
                                               << QByteArray(R"({"error_code":"watch_party_full","message":"full"})")
                                               << bad << "full" << "watch_party_full";
        // X has no sentence of its own either, and the entries of the list are joined by line
        // breaks.
        QTest::newRow("message as a list") << 400
                                           << QByteArray(R"({"error_code":"X","message":["first","second"]})")
                                           << bad << "first\nsecond" << "X";
        QTest::newRow("500 without code or message") << 500 << QByteArray("{}") << bad
                                                     << "خطای سرور (۵۰۰). لطفاً چند لحظه بعد دوباره تلاش کنید." << "";
        // Status 500 alone does not bring the general server sentence: with this plain text body
        // the error keeps its own text.
        QTest::newRow("500 as plain text") << 500 << QByteArray("Internal Server Error") << bad << "(own)" << "";
        QTest::newRow("502 without code or message") << 502 << QByteArray("{}") << bad << "(own)" << "";
        // The error kind decides here; neither the status 504 nor the body "gateway" reaches the
        // user.
        QTest::newRow("receive time-out") << 504 << QByteArray("gateway") << int(HttpErrorKind::receiveTimeout)
                                          << "اتصال به سرور زمان‌بر شد. دوباره تلاش کنید." << "";
        QTest::newRow("connection error") << 0 << QByteArray() << int(HttpErrorKind::connectionError)
                                          << "خطا در اتصال به سرور." << "";
        // A known code also goes before the general sentence for status 500.
        QTest::newRow("last code of the table") << 500 << QByteArray(R"({"error_code":"INTERNAL_ERROR"})") << bad
                                                << "خطای سرور. اگر تازه به‌روزرسانی کردید، یک‌بار بک‌اند را ری‌استارت کنید."
                                                << "INTERNAL_ERROR";
    }
    void messages()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        QFETCH(QString, code);
        const std::exception_ptr error = failedAnswer(status, body, HttpErrorKind(kind));
        // The marker is replaced by the text read from the same error, so the table need not
        // repeat how HttpException words it.
        QCOMPARE(watchPartyErrorMessage(error), expected == QLatin1String("(own)") ? ownText(error) : expected);
        // An empty column stands for no code, because value_or() turns a missing one into an empty
        // string.
        QCOMPARE(watchPartyErrorCodeOf(error).value_or(QString()), code);
    }

    void otherErrors()
    {
        QCOMPARE(watchPartyErrorMessage(std::make_exception_ptr(ServiceStateError(QStringLiteral("Profile required")))),
                 QStringLiteral("Profile required"));
        QCOMPARE(watchPartyErrorMessage(std::make_exception_ptr(std::runtime_error("boom"))), QStringLiteral("boom"));
        // Asks has_value() directly, which tells a missing code from an empty one.
        QVERIFY(!watchPartyErrorCodeOf(std::make_exception_ptr(std::runtime_error("boom"))).has_value());
    }
};

QTEST_GUILESS_MAIN(TestWatchPartyErrorMessage)
#include "tst_watch_party_error_message.moc"
