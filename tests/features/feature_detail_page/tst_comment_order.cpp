#include "app/features/feature_detail_page/domain/comment_order.h"

#include <QTest>

#include <algorithm>

namespace {
// Comments written "id@time" ("-" for an absent time).
QList<CommentDataModel> commentsOf(const QStringList &items)
{
    QList<CommentDataModel> out;
    for (const QString &item : items) {
        CommentDataModel comment;
        const QStringList parts = item.split(QLatin1Char('@'));
        comment.id = parts.at(0);
        if (parts.size() > 1 && parts.at(1) != QLatin1String("-"))
            comment.time = parts.at(1);
        out.append(comment);
    }
    return out;
}

QStringList commentIds(const QList<CommentDataModel> &comments)
{
    QStringList out;
    for (const CommentDataModel &c : comments)
        out << c.id.value_or(QString());
    return out;
}
} // namespace

class TestCommentOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void order_data()
    {
        QTest::addColumn<QStringList>("comments");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QStringList>("ids");

        const QStringList allTimed{"1@2026-01-02T10:00:00", "2@2026-03-01T08:00:00", "3@2025-12-31T23:59:00"};
        QTest::newRow("timed newest") << allTimed << "newest" << QStringList{"2", "1", "3"};
        QTest::newRow("timed oldest") << allTimed << "oldest" << QStringList{"3", "1", "2"};
        // Without any readable time the numeric id decides; text ids are 0.
        const QStringList untimed{"7@-", "12@yesterday", "x@-", "9@-"};
        QTest::newRow("untimed newest") << untimed << "newest" << QStringList{"12", "9", "7", "x"};
        QTest::newRow("untimed oldest") << untimed << "oldest" << QStringList{"x", "7", "9", "12"};
        // A mixture: the comments with a time come first under "newest".
        const QStringList mixed{"50@-", "2@2026-01-01T00:00:00", "40@bad", "1@2026-02-01T00:00:00"};
        QTest::newRow("mixed newest") << mixed << "newest" << QStringList{"1", "2", "50", "40"};
        QTest::newRow("mixed oldest") << mixed << "oldest" << QStringList{"40", "50", "2", "1"};
        // Equal keys keep the server's order.
        QTest::newRow("ties stable") << QStringList{"a@-", "b@-", "c@-"} << "newest" << QStringList{"a", "b", "c"};
    }
    void order()
    {
        QFETCH(QStringList, comments);
        QFETCH(QString, order);
        QFETCH(QStringList, ids);
        const auto wanted = commentOrderFromWord(order);
        QVERIFY(wanted);
        QCOMPARE(commentIds(sortedComments(commentsOf(comments), *wanted)), ids);
    }

    // The mixed list comes out the same whatever order the server sent it in:
    // the order is total, so no permutation changes the result.
    void mixedOrderIsTotal()
    {
        QStringList items{"50@-", "2@2026-01-01T00:00:00", "40@bad", "1@2026-02-01T00:00:00", "3@-"};
        std::sort(items.begin(), items.end());
        const QStringList expected = commentIds(sortedComments(commentsOf(items), CommentOrder::newest));
        do {
            QCOMPARE(commentIds(sortedComments(commentsOf(items), CommentOrder::newest)), expected);
        } while (std::next_permutation(items.begin(), items.end()));
    }

    void unknownWord() { QVERIFY(!commentOrderFromWord(QStringLiteral("Newest"))); }
};

QTEST_GUILESS_MAIN(TestCommentOrder)
#include "tst_comment_order.moc"
