/*
 * Checks the pieces a support message is drawn from: typed-out words, relative times, linked text
 * and attachment addresses. The typewriter is an object driven by ticks, so its tests move a
 * FakeClock by hand and count signals; the rest are static functions compared with tables of
 * inputs and results. Each test makes its own clock before anything that depends on the time.
 */
#include "app/features/feature_support/presentation/support_text.h"
#include "app/core/utils/utils.h"
#include "tests/support/fake_clock.h"

#include <QSignalSpy>
#include <QTest>

// What a support bubble draws of a message: the typed-out words, the time
// label and the text with its links.
class TestSupportText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A long word is typed in pieces of four, one a tick, with spaces
    // between them while it types; completion follows one tick after the
    // last piece.
    void typewriterLongWord()
    {
        // Declared first so that it is in place before the typewriter exists and, as locals are
        // destroyed in reverse order, outlives it.
        FakeClock clock;
        SupportTypewriter typewriter;
        QSignalSpy steps(&typewriter, &SupportTypewriter::progressed);
        QSignalSpy done(&typewriter, &SupportTypewriter::completed);
        // Thirty characters make eight pieces: seven of four and a last one, "23".
        const QString word = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123");
        typewriter.setText(word);
        typewriter.start();
        // The first piece appears with start() itself, before any tick.
        QCOMPARE(typewriter.shownText(), QStringLiteral("abcd"));
        // A tick is 45 ms, so six of them add pieces two to seven: 7 x 4 = 28 characters shown.
        clock.advance(45 * 6);
        QCOMPARE(typewriter.shownText(), QStringLiteral("abcd efgh ijkl mnop qrst uvwx yz01"));
        clock.advance(45);
        // Spaces are removed before comparing, so the check holds whether or not the finished word
        // still has them.
        QCOMPARE(typewriter.shownText().remove(' '), word);
        // One step from start() and seven from ticks. Typing is already over here, yet completed
        // has not been emitted; it needs the next tick.
        QCOMPARE(steps.count(), 8);
        QVERIFY(!typewriter.typing());
        QCOMPARE(done.count(), 0);
        clock.advance(45);
        QCOMPARE(done.count(), 1);
        // Ten more tick lengths show that completion is not repeated.
        clock.advance(450);
        QCOMPARE(done.count(), 1);
    }

    void typewriterWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("24 characters at once") << QString(24, 'x') << QStringList{QString(24, 'x')};
        QTest::newRow("line breaks become single spaces") << " سلام\n\nدنیا  خوب " << QStringList{"سلام", "دنیا", "خوب"};
        // Only whitespace gives an empty list, not a list with one empty word.
        QTest::newRow("blank") << " \n " << QStringList{};
        // Thirty characters alone are typed in fours, as the test above shows; with a second word
        // beside them they stay in one piece.
        QTest::newRow("two long words stay whole") << QString(30, 'a') + " b" << QStringList{QString(30, 'a'), "b"};
    }
    void typewriterWords()
    {
        QFETCH(QString, text);
        QTEST(SupportTextRules::typewriterWords(text), "words");
    }

    // A text of one word shows at once and completes without a tick.
    void typewriterSingleWord()
    {
        FakeClock clock;
        SupportTypewriter typewriter;
        // The spy has to be connected before start(), because a single word completes inside that
        // call.
        QSignalSpy done(&typewriter, &SupportTypewriter::completed);
        typewriter.setText(QString(24, 'y'));
        typewriter.start();
        QCOMPARE(typewriter.shownText(), QString(24, 'y'));
        QCOMPARE(done.count(), 1);
        // No tick may be left scheduled once the text is complete.
        QCOMPARE(clock.pendingDelays(), 0);
    }

    void timeAgo_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("label");
        // Units are rounded down: 90 minutes read as 1 hour and 29 days as 4 weeks (29 / 7 = 4.1).
        // Days give way to weeks by day 8, weeks to months by day 45. A time in the future reads
        // the same as one less than a minute old.
        QTest::newRow("59 s") << qint64(59) << "همین الان";
        QTest::newRow("61 s") << qint64(61) << "1 دقیقه پیش";
        QTest::newRow("90 min") << qint64(90 * 60) << "1 ساعت پیش";
        QTest::newRow("25 h") << qint64(25 * 3600) << "1 روز پیش";
        QTest::newRow("8 d") << qint64(8 * 86400) << "1 هفته پیش";
        QTest::newRow("29 d") << qint64(29 * 86400) << "4 هفته پیش";
        QTest::newRow("45 d") << qint64(45 * 86400) << "1 ماه پیش";
        QTest::newRow("400 d") << qint64(400 * 86400) << "1 سال پیش";
        QTest::newRow("future") << qint64(-3600) << "همین الان";
    }
    void timeAgo()
    {
        QFETCH(qint64, secondsAgo);
        FakeClock clock;
        QTEST(Utils::timeAgo(clock.now().addSecs(-secondsAgo)), "label");
    }

    // Server times carry their zone, the user's own copies the local time
    // without one; an unreadable time shows no label.
    void timeLabels()
    {
        FakeClock clock;
        QCOMPARE(SupportTextRules::timeLabel(clock.now().toUTC().addSecs(-120).toString(Qt::ISODateWithMs)),
                 QStringLiteral("2 دقیقه پیش"));
        // This format writes no zone, so the text must be read back as local time; reading it as
        // UTC would shift the label by the machine's offset.
        QCOMPARE(SupportTextRules::timeLabel(clock.now().toLocalTime().addSecs(-7200).toString("yyyy-MM-ddTHH:mm:ss.zzz")),
                 QStringLiteral("2 ساعت پیش"));
        // An empty time counts as "just now", unlike text that cannot be parsed, which gives an
        // empty label.
        QCOMPARE(SupportTextRules::timeLabel(QString()), QStringLiteral("همین الان"));
        QCOMPARE(SupportTextRules::timeLabel(QStringLiteral("yesterday")), QString());
    }

    void markup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        // One arg() call replaces both %1 marks, so the address and the visible text are expected
        // to be identical, escapes included.
        const QString link = QStringLiteral("<a href=\"%1\" style=\"color:#fff;text-decoration:underline\">%1</a>");
        QTest::newRow("markup shown as it is") << "<b>پررنگ</b> & \"x\"" << "&lt;b&gt;پررنگ&lt;/b&gt; &amp; &quot;x&quot;";
        // The full stop stays outside the link, and the & between the parameters is escaped in the
        // href as well as in the text.
        QTest::newRow("https link, sentence dot left out")
            << "ببینید https://help.example/a?b=1&c=2." << "ببینید " + link.arg("https://help.example/a?b=1&amp;c=2") + ".";
        QTest::newRow("javascript is text") << "javascript:alert(1)" << "javascript:alert(1)";
        QTest::newRow("the app's own scheme is text") << "lunaveo://party/join?x=1" << "lunaveo://party/join?x=1";
        QTest::newRow("file is text") << "file:///etc/passwd" << "file:///etc/passwd";
        // The link ends before the quote, which is then escaped as ordinary text, so what follows
        // it cannot become an attribute of the tag.
        QTest::newRow("a quote cannot leave the attribute")
            << "http://a.example/\"onmouseover=x" << link.arg("http://a.example/") + "&quot;onmouseover=x";
        QTest::newRow("line breaks kept") << "یک\nدو" << "یک<br>دو";
    }
    void markup()
    {
        QFETCH(QString, text);
        QTEST(SupportTextRules::markup(text, QStringLiteral("#fff")), "html");
    }

    void openableLinksAndAddresses()
    {
        QVERIFY(SupportTextRules::isOpenableLink("https://help.example/x"));
        // The scheme is compared without regard to case.
        QVERIFY(SupportTextRules::isOpenableLink("HTTP://help.example"));
        QVERIFY(!SupportTextRules::isOpenableLink("javascript:alert(1)"));
        QVERIFY(!SupportTextRules::isOpenableLink("lunaveo://support"));
        QVERIFY(!SupportTextRules::isOpenableLink("file:///tmp/a"));
        // The space and the slash are percent-encoded, which keeps the whole id in one path
        // segment.
        QCOMPARE(SupportTextRules::attachmentUrl("http://h:1", "att 1/.."), QStringLiteral("http://h:1/api/support/attachments/att%201%2F.."));
        // Encoding leaves dots alone, so an id of "." or ".." would be resolved as a step in the
        // path; these ids and the empty one get no address at all.
        QCOMPARE(SupportTextRules::attachmentUrl("http://h:1", ".."), QString());
        QCOMPARE(SupportTextRules::attachmentUrl("http://h:1", "."), QString());
        QCOMPARE(SupportTextRules::attachmentUrl("http://h:1", ""), QString());
    }
};

QTEST_GUILESS_MAIN(TestSupportText)
#include "tst_support_text.moc"
