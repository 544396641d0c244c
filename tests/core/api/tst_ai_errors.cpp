/*
 * Checks how AiStreamError::fromEvent reads the message, status and code of an error event, and
 * how ApiException turns its status and message into text. The events come from a JSON fixture,
 * picked by the name column, and the other columns hold the values expected from them.
 */
#include "app/core/api/ai_stream_error.h"
#include "app/core/api/api_exception.h"

#include "tests/support/record_test_support.h"

#include <QTest>

using namespace RecordTest;

class TestAiErrors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void streamError_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status"); // -1: absent
        QTest::addColumn<QString>("code"); // null: absent

        QTest::newRow("text status, camelCase code") << "text_status_and_camel_code" << "خطای سرور" << 429
                                                     << "AI_TOKENS_EXHAUSTED";
        QTest::newRow("integer status") << "integer_status" << "Subscription required" << 403 << "SUBSCRIPTION_REQUIRED";
        QTest::newRow("error_code before errorCode") << "snake_code_first" << "خطای سرور" << -1 << "A";
        // The empty message is a value to compare, while QString() is null and marks an absent
        // code. The check uses isNull(), since isEmpty() would not tell the two apart.
        QTest::newRow("status not a number, empty message") << "status_not_a_number" << "" << -1 << QString();
        // A fractional text gives no status at all, rather than one cut down to a whole number.
        QTest::newRow("status text with a fraction") << "status_fraction_text" << "خطای سرور" << -1 << QString();
        QTest::newRow("numbers as text") << "numeric_code" << "7" << -1 << "42";
        QTest::newRow("bare") << "bare" << "خطای سرور" << -1 << QString();
    }

    void streamError()
    {
        QFETCH(QString, name);
        QFETCH(int, status);
        QFETCH(QString, code);
        const auto error = AiStreamError::fromEvent(
            fixture(QStringLiteral("ai_stream_errors.json"), QStringLiteral("stream_error"), name));
        QTEST(error.message, "message");
        // Turns the column's marker into the optional to compare with: 429 expects a status of
        // 429, and -1 expects nullopt, not zero.
        QCOMPARE(error.status, status < 0 ? std::nullopt : std::optional<int>(status));
        QCOMPARE(error.errorCode, code.isNull() ? std::nullopt : std::optional<QString>(code));
    }

    void apiExceptionText()
    {
        const ApiException error(402, QStringLiteral("credit_finished"));
        QCOMPARE(error.statusCode(), 402);
        QCOMPARE(error.toString(), QStringLiteral("ApiException(402): credit_finished"));
        try {
            throw ApiException(500, QStringLiteral("پاسخ ناقص از سرور دریافت شد"));
        } catch (const std::exception &caught) {
            // Caught as std::exception, the text is available through what() alone, which must
            // hold UTF-8 for the Persian message to come back unchanged.
            QCOMPARE(QString::fromUtf8(caught.what()), QStringLiteral("ApiException(500): پاسخ ناقص از سرور دریافت شد"));
        }
    }
};

QTEST_GUILESS_MAIN(TestAiErrors)
#include "tst_ai_errors.moc"
