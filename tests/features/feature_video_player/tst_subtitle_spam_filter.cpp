/*
 * Checks the subtitle spam filter from single patterns up to whole documents and files, and the
 * registry that fetches newer patterns from the server. The filter starts with its built-in
 * patterns, and applyServerPatterns adds a versioned set and possibly another replacement text.
 * The registry compares the fetched version with the stored one, saves accepted rules in a
 * key-value container and applies them to the filter it was given. Requests go to a fake transport
 * and storage is held in memory, so every row starts with no saved version and no recorded
 * request.
 */
#include "app/features/feature_video_player/domain/subtitle_spam_filter.h"
#include "app/features/feature_video_player/presentation/player_subtitle_files.h"
#include "platform/dotenv.h"
#include "platform/key_value_store.h"
#include "platform/http_client.h"
#include "tests/support/fake_transport.h"
#include "tests/support/run_task.h"
#include "tests/support/test_services.h"

#include <QJsonArray>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

class TestSubtitleSpamFilter : public QObject
{
    Q_OBJECT

    std::shared_ptr<FakeTransport> m_transport;

    // Version and replacement are raw JSON values so that rows can send what a typed helper would
    // refuse, such as the fractional version 2.7.
    QJsonObject config(const QJsonValue &version, const QJsonArray &patterns, const QJsonValue &replacement = {})
    {
        QJsonObject body{{"version", version}, {"patterns", patterns}};
        if (!replacement.isUndefined())
            body.insert("replacement_text", replacement);
        return body;
    }

private Q_SLOTS:
    void init()
    {
        KeyValueStore::instance().resetForTest();
        KeyValueStore::instance().initInMemory();
        // Named containers are reset separately from the main store. Otherwise a version saved by
        // one row would make the next row's lower version look outdated.
        KeyValueStore::resetContainersForTest();
        m_transport = std::make_shared<FakeTransport>();
        // The transport is replaced before the core services are installed, so that they find the
        // fake one and no request leaves the process.
        HttpClient::setDefaultTransport(m_transport);
        DotEnv::instance().setValues({{"USE_V2_API", "true"},
                                      {"USE_LOCAL_API", "true"},
                                      {"DEBUG_API_BASE_URL", "http://127.0.0.1:3000"}});
        installCoreServices();
    }
    void cleanup()
    {
        HttpClient::setDefaultTransport(nullptr);
        DotEnv::instance().clear();
        locator().reset();
    }

    // Patterns that do not compile are dropped from the compiled list. Equal sizes therefore prove
    // that each built-in source is valid, which the first count alone would not show.
    void builtInList()
    {
        QCOMPARE(SubtitleSpamFilter::defaultPatternSources().size(), 34);
        QCOMPARE(SubtitleSpamFilter::compilePatterns(SubtitleSpamFilter::defaultPatternSources()).size(), 34);
    }

    // Whole documents: structure kept, spam replaced.
    void documents_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blank lines only") << "\n \n\n" << "\n \n\n";
        // CRLF survives between the lines inside a block, but the separator between blocks is
        // rewritten: two blank CRLF lines become one blank line, and the file ends in a plain
        // newline.
        QTest::newRow("clean SRT, CRLF")
            << "1\r\n00:00:01,000 --> 00:00:02,000\r\nسلام\r\n\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\nخداحافظ\r\n"
            << "1\r\n00:00:01,000 --> 00:00:02,000\r\nسلام\n\n2\r\n00:00:03,000 --> 00:00:04,000\r\nخداحافظ\n";
        QTest::newRow("BOM and WEBVTT") << "\uFEFFWEBVTT www.\n\n00:01.000 --> 00:02.000\nhi\n"
                                        << "WEBVTT www.\n\n00:01.000 --> 00:02.000\nhi\n";
        // NOTE is recognised as a whole word. A block starting with NOTEBOOK is ordinary text, so
        // the credit phrase in it is replaced.
        QTest::newRow("NOTE passes, NOTEBOOK does not")
            << "NOTE subtitle by x\n\nNOTEBOOK subtitle by x\n" << "NOTE subtitle by x\n\nNOTEBOOK Lunaveo x\n";
        // Just the matched marker is replaced, not the whole address, so the rest of the host name
        // follows the replacement with no space between.
        QTest::newRow("web marker only") << "1\n00:00:01,000 --> 00:00:02,000\nبرو به www.example.com\n"
                                         << "1\n00:00:01,000 --> 00:00:02,000\nبرو به Lunaveoexample.com\n";
        QTest::newRow("credit words") << "subtitle by Sara\n" << "Lunaveo Sara\n";
        QTest::newRow("leading spaces survive") << "1\n  sync by Ali\n" << "1\n  Lunaveo Ali\n";
    }
    void documents()
    {
        QFETCH(QString, input);
        QFETCH(QString, output);
        // A fresh filter without server rules, so the expected outputs use the built-in
        // replacement text.
        SubtitleSpamFilter filter;
        QCOMPARE(filter.cleanDocument(input), output);
    }

    // Single lines: a name broken up is caught in the normalised form and the
    // line replaced whole; spans merge when they overlap; replacements that
    // touch collapse into one; a word after a replacement keeps its space.
    void lines_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::newRow("name with dots") << "f.i.l.m.d.a.r.a.n" << "Lunaveo";
        QTest::newRow("name with ZWNJ")
            << QString::fromUtf8("فیلم\u200cدار\u200cان") << "Lunaveo";
        QTest::newRow("Arabic kaf and yeh") << QString::fromUtf8("\u0643\u0627\u0648\u0634 \u0645\u0648\u0648\u064A") << "Lunaveo";
        // Several patterns hit this address and their spans overlap. Merging them gives one
        // replacement for the whole stretch, where separate replacements would repeat the word or
        // cut into each other.
        QTest::newRow("overlapping spans") << "see www.filmdaran.site now" << "see Lunaveo now";
        QTest::newRow("touching spans") << "https://www.x" << "Lunaveox";
        // The three spaces before the first name shrink to one, and both credits are replaced
        // independently because ordinary words stand between them.
        QTest::newRow("word after replacement") << "subtitle by   Reza and sync by Ali" << "Lunaveo Reza and Lunaveo Ali";
        QTest::newRow("clean") << "hello there" << "hello there";
        QTest::newRow("capitals spaced out") << "F I L M D A R A N" << "Lunaveo";
    }
    void lines()
    {
        QFETCH(QString, input);
        QFETCH(QString, output);
        SubtitleSpamFilter filter;
        QCOMPARE(filter.sanitize(input), output);
    }

    // Pattern sources follow ECMAScript rules, which differ from those of QRegularExpression's
    // PCRE engine, so compilePatterns must translate them. These rows pin the differences:
    // escapes, what counts as white space, digits or a line end, and where "$" matches.
    void ecmaScriptTranslation_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("\\u escape") << "\\u0641\\u06cc" << QString::fromUtf8("فی") << true;
        QTest::newRow("\\s takes NBSP") << "a\\sb" << QString::fromUtf8("a\u00A0b") << true;
        QTest::newRow("\\s takes BOM") << "a\\sb" << QString::fromUtf8("a\uFEFFb") << true;
        QTest::newRow("\\S refuses NBSP") << "a\\Sb" << QString::fromUtf8("a\u00A0b") << false;
        // U+2028 is a line terminator in ECMAScript, so the dot must not match it, while the
        // zero-width non-joiner in the next row is an ordinary character.
        QTest::newRow("dot refuses line separator") << "a.b" << QString::fromUtf8("a\u2028b") << false;
        QTest::newRow("dot takes ZWNJ") << "a.b" << QString::fromUtf8("a\u200Cb") << true;
        QTest::newRow("\\d is ASCII") << "\\d" << QString::fromUtf8("۵") << false;
        QTest::newRow("\\s in a class") << "a[\\s-]b" << QString::fromUtf8("a\u3000b") << true;
        QTest::newRow("case-insensitive") << "SYNC" << "sync" << true;
        // By default PCRE lets "$" match before a final newline, so an untranslated pattern would
        // match here.
        QTest::newRow("$ only at the end") << "a$" << "a\n" << false;
    }
    void ecmaScriptTranslation()
    {
        QFETCH(QString, source);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        const QList<QRegularExpression> compiled = SubtitleSpamFilter::compilePatterns({source});
        QCOMPARE(compiled.size(), 1);
        QCOMPARE(compiled.first().match(text).hasMatch(), matches);
    }

    // A pattern that backtracks without end counts as no match on a long
    // line (the test would never end otherwise); the others still work.
    void catastrophicServerPattern()
    {
        SubtitleSpamFilter filter;
        // "(" does not compile and is skipped without harming its neighbour, so the count is 34
        // built-in patterns plus 1, which is 35. With no replacement given, the default text stays
        // in use.
        filter.applyServerPatterns({QStringLiteral("(a|aa)+$"), QStringLiteral("(")}, std::nullopt, 1);
        QCOMPARE(filter.patternCount(), 35);
        // A run of "a" can be split into single and double letters in exponentially many ways, and
        // the final "!" makes every one of them fail at "$". The matcher has to give up, and the
        // line comes back unchanged.
        const QString line = QString(5000, QLatin1Char('a')) + QLatin1Char('!');
        QCOMPARE(filter.sanitize(line), line);
        // The same pattern works on a short line, so it was not discarded, and the next check
        // shows that built-in patterns still run beside it.
        QCOMPARE(filter.sanitize(QStringLiteral("aa")), QStringLiteral("Lunaveo"));
        QCOMPARE(filter.sanitize(QStringLiteral("sync by")), QStringLiteral("Lunaveo"));
    }

    // Server patterns that cannot share one joined expression still match:
    // a back-reference, and two groups of one name.
    void patternsOutsideTheJoinedExpression_data()
    {
        QTest::addColumn<QStringList>("patterns");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("cleaned");
        // Joined after another group, \1 would name that group.
        const QStringList backReference{QStringLiteral("(p)r"), QStringLiteral("(z)\\1q")};
        // PCRE refuses an expression that defines one group name twice unless told otherwise, so
        // joining these two would lose both.
        const QStringList sameName{QStringLiteral("(?<n>jk)m"), QStringLiteral("(?<n>xy)w")};
        // Group 1 captures "z", \1 demands a second "z" and then "q" follows, so "zzq" matches. In
        // the next row "y" stands where the repeated letter must be, so "zyq" does not.
        QTest::newRow("back-reference") << backReference << "see zzq here" << "see Lunaveo here";
        QTest::newRow("back-reference, no match") << backReference << "see zyq here" << "see zyq here";
        QTest::newRow("one name twice, first") << sameName << "ab jkm" << "ab Lunaveo";
        QTest::newRow("one name twice, second") << sameName << "xyw cd" << "Lunaveo cd";
        QTest::newRow("built-in still there") << sameName << "sync by x" << "Lunaveo x";
    }
    void patternsOutsideTheJoinedExpression()
    {
        QFETCH(QStringList, patterns);
        QFETCH(QString, line);
        QFETCH(QString, cleaned);
        SubtitleSpamFilter filter;
        filter.applyServerPatterns(patterns, std::nullopt, 1);
        QCOMPARE(filter.sanitize(line), cleaned);
        // Runs the same line through the document path as a cue, so that cleaning whole files
        // cannot treat these patterns differently from single lines.
        QCOMPARE(filter.cleanDocument(QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\n") + line + "\n"),
                 QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\n") + cleaned + "\n");
    }

    // A file the player loads is cleaned off the UI thread by the filter's
    // rules as they stand, the server's patterns and replacement included.
    void fileIsCleanedWithTheAppliedRules()
    {
        auto filter = std::make_shared<SubtitleSpamFilter>();
        filter->applyServerPatterns({QStringLiteral("kanal\\s*sabz")}, QStringLiteral("X"), 2);
        // readCleanSubtitleText takes no filter argument. It uses the one registered here, so the
        // rules applied above must show in its result.
        locator().put<SubtitleSpamFilter>(filter);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("film.srt"));
        const QString text = QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\nسلام از Kanal Sabz\n\n"
                                            "2\n00:00:03,000 --> 00:00:04,000\nwww.example.com\n");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        // Closed explicitly because the file object lives on: buffered bytes have to be on disk
        // before the loader opens the same path.
        file.close();
        const QString cleaned = runTask(readCleanSubtitleText(path, SubtitleEncoding::auto_));
        QCOMPARE(cleaned, filter->cleanDocument(text));
        QCOMPARE(cleaned, QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\nسلام از X\n\n"
                                         "2\n00:00:03,000 --> 00:00:04,000\nXexample.com\n"));
        // A file that cannot be read is reported as an exception that comes out when the task is
        // run, not as empty text.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 runTask(readCleanSubtitleText(dir.filePath(QStringLiteral("none.srt")),
                                                               SubtitleEncoding::auto_)));
    }

    void applyRules()
    {
        SubtitleSpamFilter filter;
        // Two patterns raise the count by just one, from 34 to 35, because "www\." is already
        // among the built-in ones. The replacement is trimmed to "X".
        filter.applyServerPatterns({QStringLiteral("www\\."), QStringLiteral(" extra ")}, QStringLiteral("  X  "), 5);
        QCOMPARE(filter.patternCount(), 35);
        QCOMPARE(filter.replacementText(), QStringLiteral("X"));
        // Version 3 is below the applied 5, so the whole call is ignored, its replacement "Y"
        // included.
        filter.applyServerPatterns({QStringLiteral("other")}, QStringLiteral("Y"), 3);
        QCOMPARE(filter.appliedVersion(), 5);
        QCOMPARE(filter.replacementText(), QStringLiteral("X"));
        // A blank replacement keeps the current "X" instead of erasing matches. The count stays at
        // 35 because server patterns do not pile up from one call to the next.
        filter.applyServerPatterns({QStringLiteral("other")}, QStringLiteral("   "), 5);
        QCOMPARE(filter.replacementText(), QStringLiteral("X"));
        QCOMPARE(filter.patternCount(), 35);
    }

    // The server document against the stored version.
    void serverSync_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("storedVersion");
        // An applied value of 0 marks a body that must be ignored. The filter is then expected to
        // end at the stored version.
        QTest::addColumn<int>("applied");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("replacement");
        QTest::newRow("3 under 5 ignored") << config(3, {"abc"}) << 5 << 0 << QStringList{"old"} << "";
        QTest::newRow("2.7 is 2") << config(2.7, {"abc"}) << 0 << 2 << QStringList{"abc"} << "";
        QTest::newRow("equal re-applied") << config(5, {"abc"}) << 5 << 5 << QStringList{"abc"} << "";
        // The blank entry is dropped and the number 5 is kept as the text "5", so mixed JSON types
        // do not spoil the rest of the list.
        QTest::newRow("blank and number") << config(1, {" ", "abc", 5}) << 0 << 1 << QStringList{"abc", "5"} << "";
        QTest::newRow("blank replacement") << config(1, {"abc"}, "   ") << 0 << 1 << QStringList{"abc"} << "";
        QTest::newRow("replacement trimmed") << config(1, {"abc"}, " Z ") << 0 << 1 << QStringList{"abc"} << "Z";
        // With no usable pattern left the document is rejected despite its high version, and
        // nothing is stored. Saving 9 would otherwise block every later update below it.
        QTest::newRow("no pattern") << config(9, {" "}) << 0 << 0 << QStringList{} << "";
    }
    void serverSync()
    {
        QFETCH(QJsonObject, body);
        QFETCH(int, storedVersion);
        QFETCH(int, applied);
        QFETCH(QStringList, stored);
        QFETCH(QString, replacement);
        KeyValueStore &box = KeyValueStore::container(SubtitleSpamFilterRegistry::containerName);
        // Seeded before the registry is created, as if an earlier run had saved these rules. A
        // stored version of 0 means that the container stays empty.
        if (storedVersion > 0) {
            box.write("version", storedVersion);
            box.write("patterns", QStringList{"old"});
        }
        m_transport->on("GET", "/api/playback/client-config", FakeAnswer::json(200, body));
        auto filter = std::make_shared<SubtitleSpamFilter>();
        SubtitleSpamFilterRegistry registry(filter);
        runTask(registry.syncFromServer());
        // For "3 under 5" this expects 5: the server body is refused, but the stored rules still
        // reach the filter.
        QCOMPARE(filter->appliedVersion(), applied == 0 ? storedVersion : applied);
        QCOMPARE(box.read("patterns").toStringList(), stored);
        QCOMPARE(box.read("replacement_text").toString(), replacement);
        if (!replacement.isEmpty())
            QCOMPARE(filter->replacementText(), replacement);
    }

    // One fetch at a time, in v2 mode only, and none once version 1 or more
    // is applied.
    void ensureSyncedRunsOnceAndStops()
    {
        FakeAnswer slow = FakeAnswer::json(200, config(1, {"abc"}));
        // The delayed answer keeps the first fetch unfinished while the second call arrives. With
        // an instant answer the overlap might not occur.
        slow.headDelayMs = 50;
        m_transport->on("GET", "/api/playback/client-config", slow);
        auto filter = std::make_shared<SubtitleSpamFilter>();
        SubtitleSpamFilterRegistry registry(filter);
        // Both calls are started before either is run to its end, so the second must notice the
        // fetch under way. The third comes after version 1 is applied and must not fetch again.
        auto first = registry.ensureSynced();
        auto second = registry.ensureSynced();
        runTask(std::move(first));
        runTask(std::move(second));
        runTask(registry.ensureSynced());
        int fetches = 0;
        // Adds 1 for each request to the config path and 0 for others, so unrelated traffic cannot
        // disturb the count.
        for (const RecordedRequest &r : m_transport->requests())
            fetches += r.path().endsWith(QLatin1String("client-config"));
        QCOMPARE(fetches, 1);
        QCOMPARE(filter->appliedVersion(), 1);
    }

    // Rules saved earlier are left alone as well: the container holds version 4, yet the filter
    // stays at 0 and no request is sent.
    void legacyModeNeverSyncs()
    {
        DotEnv::instance().setValues({{"USE_V2_API", "false"}});
        KeyValueStore::container(SubtitleSpamFilterRegistry::containerName).write("version", 4);
        KeyValueStore::container(SubtitleSpamFilterRegistry::containerName).write("patterns", QStringList{"abc"});
        auto filter = std::make_shared<SubtitleSpamFilter>();
        SubtitleSpamFilterRegistry registry(filter);
        runTask(registry.ensureSynced());
        QCOMPARE(filter->appliedVersion(), 0);
        QVERIFY(m_transport->requests().isEmpty());
    }
};

QTEST_MAIN(TestSubtitleSpamFilter)
#include "tst_subtitle_spam_filter.moc"
