/*
 * Feeds short JSON texts through the support chat's two record readers and compares the fields
 * that come out. One helper decodes each text to a map, fromJson turns the map into a record, and
 * the data tables pair the text with the expected values. Absent fields are compared through a
 * printable marker. The tests without a table build or copy records directly, to cover
 * attachments, local-only fields and the inputs that throw.
 */
#include "app/features/feature_support/data/models/support_message.h"
#include "app/core/utils/record_json.h"
#include "platform/json_value.h"

#include <QTest>

namespace {
// Text that does not decode to an object becomes an empty map, so a typo in a row's JSON shows up
// as missing fields and not as a decoding error.
QVariantMap supportJson(const char *text)
{
    return JsonValue::decodeObject(QByteArray(text)).value_or(QVariantMap());
}

// The columns hold plain strings, so an absent optional needs a marker; it also keeps "absent"
// apart from "present but empty", which would compare as "".
QString orNone(const std::optional<QString> &value) { return value.value_or(QStringLiteral("(none)")); }
} // namespace

// The support chat's two records as the server's answers read.
class TestSupportRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void messageReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("time");
        // Three substitutions in one row: body fills msg, created_at fills time, and the sender
        // type "agent" is translated to "from_admin".
        QTest::newRow("agent with body and created_at")
            << QByteArray(R"({"id":"sm_1","sender_type":"agent","body":"سلام","created_at":"2025-03-21T10:00:00Z"})")
            << "sm_1" << "سلام" << "from_admin" << "2025-03-21T10:00:00Z";
        QTest::newRow("from wins over sender_type")
            << QByteArray(R"({"id":"a","from":"from_ai","sender_type":"user","msg":"x"})") << "a" << "x" << "from_ai"
            << "(none)";
        QTest::newRow("unknown sender type kept")
            << QByteArray(R"({"id":"b","sender_type":"bot","msg":"y"})") << "b" << "y" << "bot" << "(none)";
        // A JSON null counts as absent, so msg falls through to body, while time is present and
        // wins over created_at ("t", not "c"). The number 42 is read as the text "42".
        QTest::newRow("numeric id, null msg falls to body")
            << QByteArray(R"({"id":42,"msg":null,"body":"متن","sender_type":"system","time":"t","created_at":"c"})")
            << "42" << "متن" << "from_system" << "t";
        QTest::newRow("nothing") << QByteArray("{}") << "(none)" << "(none)" << "(none)" << "(none)";
    }
    void messageReading()
    {
        QFETCH(QByteArray, json);
        const MessageItem item = MessageItem::fromJson(supportJson(json.constData()));
        // QTEST finds the expected value by column name in the current row and needs the same type
        // on both sides, hence the unwrapping through orNone.
        QTEST(orNone(item.id), "id");
        QTEST(orNone(item.msg), "msg");
        QTEST(orNone(item.from), "from");
        QTEST(orNone(item.time), "time");
    }

    // An image attachment needs the kind "image" and an attachment id; the
    // local fields are not written and survive a status change.
    void attachmentsAndCopies()
    {
        const MessageItem image = MessageItem::fromJson(
            supportJson(R"({"id":"i","metadata":{"kind":"image","attachment_id":7}})"));
        QCOMPARE(image.imageAttachmentId(), QStringLiteral("7"));
        const MessageItem file = MessageItem::fromJson(
            supportJson(R"({"id":"f","metadata":{"kind":"file","attachment_id":"x"}})"));
        QCOMPARE(file.imageAttachmentId(), QString());

        MessageItem local;
        local.id = QStringLiteral("local-1");
        local.localImagePath = QStringLiteral("/tmp/a.jpg");
        local.localStatus = SupportLocalSendStatus::sending;
        const MessageItem failed = local.withLocalStatus(SupportLocalSendStatus::failed);
        QCOMPARE(failed.localImagePath, local.localImagePath);
        QVERIFY(failed.isPendingLocal());
        QVERIFY(!local.toJson().contains(QStringLiteral("metadata")));
        // keys() comes back sorted, so the expected list is alphabetical. Of these five only id
        // was set above, which shows that the other keys are written even when no value was given.
        QCOMPARE(local.toJson().keys(), (QStringList{"from", "id", "msg", "time", "user_token"}));
    }

    void classReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("escalated");
        QTest::addColumn<bool>("hasData");
        QTest::addColumn<QString>("suggestion");
        const QString fallback = MessageClassModel::defaultSuggestion();
        // An empty list still counts as data: hasData asks whether the key was there, not whether
        // it held elements.
        QTest::newRow("ticket open") << QByteArray(R"({"ticket":{"status":"open"},"data":[]})") << true << true << fallback;
        QTest::newRow("ticket escalated flag") << QByteArray(R"({"ticket":{"escalated":true}})") << true << false << fallback;
        // Escalation is read from inside "ticket", by an open status or by its own flag; the same
        // flag at the top level changes nothing.
        QTest::newRow("top-level flag alone") << QByteArray(R"({"escalated":true})") << false << false << fallback;
        // An explicit null gives the default suggestion, just as a missing key does in the rows
        // above.
        QTest::newRow("null suggestion") << QByteArray(R"({"human_agent_suggestion_en":null})") << false << false << fallback;
        QTest::newRow("suggestion given") << QByteArray(R"({"human_agent_suggestion_en":"Talk?","data":[{"id":1}]})")
                                          << false << true << "Talk?";
    }
    void classReading()
    {
        QFETCH(QByteArray, json);
        const MessageClassModel model = MessageClassModel::fromJson(supportJson(json.constData()));
        QTEST(model.escalated, "escalated");
        QTEST(model.data.has_value(), "hasData");
        QTEST(model.human_agent_suggestion_en, "suggestion");
    }

    // The default carries its zero-width non-joiner; a "data" element that
    // is not an object fails the whole answer.
    void defaultsAndRefusals()
    {
        QVERIFY(MessageClassModel::defaultSuggestion().contains(QChar(0x200C)));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, MessageClassModel::fromJson(supportJson(R"({"data":[1]})")));
        // A number where the status text belongs is refused with the same exception, not converted
        // to "3".
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, MessageClassModel::fromJson(supportJson(R"({"status":3})")));
    }
};

QTEST_GUILESS_MAIN(TestSupportRecords)
#include "tst_support_records.moc"
