/*
 * Calls the support use case against the sandbox server and checks both ends of a call: the result
 * or failure text that comes back, and the query the server logged for it. A session is started
 * and signed in before each test and stopped after it. Tests that need the legacy script switch
 * over from that state. Log entries are read by index from zero, so a test counts on no earlier
 * request to the same path.
 */
#include "app/features/feature_support/data/support_repository.h"
#include "app/features/feature_support/domain/support_use_case.h"
#include "app/core/services/local_store.h"
#include "tests/support/sandbox_session.h"

#include <QTest>

// The support chat's data layer against the sandbox, read off its request
// log.
class TestItSupportData : public QObject
{
    Q_OBJECT
    SandboxApi api;

    static SupportUseCase &support() { return locator().get<SupportUseCase>(); }

private Q_SLOTS:
    // A failure here makes Qt Test skip the test functions, so a sandbox that did not start is
    // reported once with its own error.
    void initTestCase() { QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error())); }
    void init()
    {
        api.start();
        api.signIn();
    }
    void cleanup() { api.stop(); }

    // The first page never names an anchor; older pages do.
    void pagesAndAnchors()
    {
        // An anchor is passed with page 0 on purpose: the first logged query must hold only the
        // limit.
        const DataState<MessageClassModel> first = runTask(support().getMessages(0, QStringLiteral("sm_9003")));
        QVERIFY(first.isSuccess());
        QCOMPARE(first.value().data->size(), 50);
        QCOMPARE(first.value().data->last().id, QStringLiteral("sm_9003"));
        QCOMPARE(first.value().data->last().from, QStringLiteral("from_user"));
        // The page runs oldest first, with sm_9003 last, so its first id is the anchor for the
        // next older page.
        const QString oldest = *first.value().data->first().id;
        QVERIFY(runTask(support().getMessages(1, oldest)).isSuccess());
        const QJsonArray asked = api.requests("/api/support/tickets/active/messages");
        QCOMPARE(queryOf(asked.at(0).toObject()), QJsonObject({{"limit", "50"}}));
        QCOMPARE(queryOf(asked.at(1).toObject()), QJsonObject({{"limit", "50"}, {"before_id", oldest}}));
    }

    // The legacy script gets exactly its parameters, in the query for both
    // verbs, and no "version".
    void legacyQueries()
    {
        api.useLegacyApi(true);
        runTask(localStoreWrite("user_tag", "tag-77"));
        runTask(localStoreWrite("user_noti", "push-9"));
        // The anchor passed here must not reach the script, which pages by number: the logged
        // query has page=2 and no before_id.
        const DataState<MessageClassModel> page = runTask(support().getMessages(2, QStringLiteral("sm_9003")));
        QVERIFY2(page.isSuccess(), qPrintable(failureOf(page)));
        QCOMPARE(page.value().data->size(), 20);
        QVERIFY(runTask(support().sendMessage(QStringLiteral("سلام"))).isSuccess());

        const QJsonArray asked = api.requests("/v10/orvanta/support.php");
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.at(0).toObject().value("method").toString(), QStringLiteral("GET"));
        // The stored user_tag travels as user_token in both requests, while user_noti goes only
        // with the send.
        QCOMPARE(queryOf(asked.at(0).toObject()), QJsonObject({{"user_token", "tag-77"}, {"type", "get"}, {"page", "2"}}));
        QCOMPARE(asked.at(1).toObject().value("method").toString(), QStringLiteral("POST"));
        QCOMPARE(queryOf(asked.at(1).toObject()),
                 QJsonObject({{"type", "send"}, {"msg", "سلام"}, {"user_token", "tag-77"}, {"user_noti", "push-9"}, {"from", "from_user"}}));
    }

    // A thrown failure reads "error on internet" and its text, bare for a
    // sent text; a legacy status outside 200..299 is such a failure, and its
    // text never carries the script's query.
    void failureTexts()
    {
        // Fetching a page and sending a text use the same path, so this one answer makes both
        // calls fail.
        api.sandbox().setAnswer(dropped("/api/support/tickets/active/messages"));
        QCOMPARE(failureOf(runTask(support().sendMessage(QStringLiteral("x")))), QStringLiteral("error on internet"));
        // The trailing space in the prefix matters: it shows that more text follows, unlike the
        // bare message of the send.
        QVERIFY(failureOf(runTask(support().getMessages(0, std::nullopt))).startsWith(QStringLiteral("error on internet ")));

        api.useLegacyApi(true);
        // A recognisable tag, because it goes out in the query as user_token and can then be
        // searched for in the failure text.
        runTask(localStoreWrite("user_tag", "secret-tag"));
        api.sandbox().setAnswer(QJsonObject{{"path", "/v10/orvanta/support.php"}, {"status", 503}, {"json", QJsonObject{{"message", "busy"}}}});
        const QString failure = failureOf(runTask(support().getMessages(0, std::nullopt)));
        QVERIFY2(failure.startsWith(QStringLiteral("error on internet ")), qPrintable(failure));
        QVERIFY2(failure.contains(QStringLiteral("503")), qPrintable(failure));
        QVERIFY2(!failure.contains(QStringLiteral("secret-tag")), qPrintable(failure));
    }
};

QTEST_GUILESS_MAIN(TestItSupportData)
#include "tst_it_support_data.moc"
