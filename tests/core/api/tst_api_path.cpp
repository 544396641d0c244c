/*
 * Checks that apiPath and tryApiPath build the same percent-encoded path from a list of segments.
 * For a segment that cannot stand in a path they part ways: the first throws UnsafePathSegment and
 * the second returns nullopt.
 */
#include "app/core/api/api_path.h"

#include <QTest>

// Ids from links, messages and answers stay one path segment.
class TestApiPath : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void segments_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain slug") << "night-river" << "/movies/night-river";
        QTest::newRow("slash") << "a/b" << "/movies/a%2Fb";
        QTest::newRow("walks up") << "../../auth/refresh" << "/movies/..%2F..%2Fauth%2Frefresh";
        QTest::newRow("query") << "a?x=1" << "/movies/a%3Fx%3D1";
        QTest::newRow("fragment") << "a#frag" << "/movies/a%23frag";
        // The percent sign is encoded too, so %2F becomes %252F. A server that decodes once gets
        // the id a%2Fb back, not a slash.
        QTest::newRow("encoded slash stays literal") << "a%2Fb" << "/movies/a%252Fb";
        QTest::newRow("encoded dots stay literal") << "%2e%2e" << "/movies/%252e%252e";
        QTest::newRow("another host") << "//evil.example" << "/movies/%2F%2Fevil.example";
        QTest::newRow("persian") << QStringLiteral("رود") << "/movies/%D8%B1%D9%88%D8%AF";
    }
    void segments()
    {
        QFETCH(QString, id);
        QFETCH(QString, path);
        QCOMPARE(apiPath({QStringLiteral("movies"), id}), path);
        QCOMPARE(tryApiPath({QStringLiteral("movies"), id}), std::optional<QString>(path));
    }

    void unsafeSegmentsAreRefused_data()
    {
        QTest::addColumn<QString>("id");
        // Encoding cannot help with these ids: a dot has no need of escaping in a URL, so ".."
        // would stay a step upwards, as in /movies/../x, and an empty id would leave /movies//x.
        QTest::newRow("empty") << "";
        QTest::newRow("dot") << ".";
        QTest::newRow("dot dot") << "..";
    }
    void unsafeSegmentsAreRefused()
    {
        QFETCH(QString, id);
        QVERIFY_THROWS_EXCEPTION(UnsafePathSegment, apiPath({QStringLiteral("movies"), id, QStringLiteral("x")}));
        QCOMPARE(tryApiPath({QStringLiteral("movies"), id}), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestApiPath)
#include "tst_api_path.moc"
