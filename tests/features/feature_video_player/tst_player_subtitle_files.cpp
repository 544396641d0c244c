/*
 * Checks how an external subtitle file travels from bytes on disk to the player engine: decoding,
 * loading, reloading from the picker, refusing unusable files and recognising subtitle names. A
 * fake engine records its calls and the subtitle text it is given, and recorded messages show what
 * the viewer is told. The loader gets no settings controller as an argument, so tests that inspect
 * the resulting settings first register a VideoSettingsController and read its state afterwards.
 * init and cleanup surround every data row, so no row sees the calls or messages of another.
 */
#include "app/core/services/seams_messages.h"
#include "app/features/feature_video_player/domain/subtitle_spam_filter.h"
#include "app/features/feature_video_player/presentation/player_picker_data.h"
#include "app/features/feature_video_player/presentation/player_subtitle_files.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "platform/key_value_store.h"
#include "tests/support/fake_player_engine.h"
#include "tests/support/run_task.h"
#include "tests/support/test_services.h"
#include "toolkit/controller_registry.h"
#include "tests/support/player_test_doubles.h"
#include "test_paths.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
// The load and reload tests look for this line in the text the engine received. Finding it proves
// that the fixture's Windows-1256 bytes were decoded properly, which a mere count of calls would
// not show.
const QString persianLine = QStringLiteral("سلام، حال شما چطور است؟");
const QString fixture = QStringLiteral(LUNAVEO_FIXTURES_DIR "/subtitles/persian_cp1256.srt");
} // namespace

class TestPlayerSubtitleFiles : public QObject
{
    Q_OBJECT

    std::shared_ptr<RecordedMessages> m_messages;
    std::unique_ptr<FakePlayerEngine> m_engine;
    QTemporaryDir m_dir;

    // The local QFile closes when the function returns, which flushes the bytes, so the caller can
    // open the returned path at once. A failed open aborts the run, because a missing file would
    // otherwise look like the "missing" case.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the test file");
        file.write(bytes);
        return path;
    }

private Q_SLOTS:
    void init()
    {
        startPlayerTestWorld();
        locator().put<SubtitleSpamFilter>(std::make_shared<SubtitleSpamFilter>());
        m_messages = putSeam<UserMessages>(std::make_shared<RecordedMessages>());
        m_engine = std::make_unique<FakePlayerEngine>();
    }
    // Controllers go before the engine, so a controller that is being torn down never outlives the
    // engine it may have been used with.
    void cleanup()
    {
        ControllerRegistry::instance().clear();
        m_engine.reset();
    }

    // Each encoding decodes its own code page; auto reads UTF-8 (without the
    // byte-order mark) and falls back to Windows-1256 for anything else.
    void decoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<SubtitleEncoding>("encoding");
        QTest::addColumn<QString>("text");
        const QString word = QStringLiteral("گفتگو چه");
        QTest::newRow("auto utf-8") << word.toUtf8() << SubtitleEncoding::auto_ << word;
        QTest::newRow("auto utf-8 with mark") << QByteArray("\xEF\xBB\xBF") + word.toUtf8() << SubtitleEncoding::auto_
                                              << word;
        // These bytes are not valid UTF-8: 0x90 is a continuation byte and cannot start a
        // character. Auto therefore falls back to Windows-1256, where 90 DD CA 90 E6 spells the
        // first word and 8D E5 the second.
        QTest::newRow("auto windows-1256") << QByteArray("\x90\xDD\xCA\x90\xE6 \x8D\xE5") << SubtitleEncoding::auto_
                                           << word;
        QTest::newRow("windows1256") << QByteArray("\x90\xDD\xCA\x90\xE6 \x8D\xE5") << SubtitleEncoding::windows1256
                                     << word;
        QTest::newRow("persian") << QByteArray("\x90\xDD\xCA\x90\xE6 \x8D\xE5") << SubtitleEncoding::persian << word;
        // ISO-8859-6: "سلام" is D3 E4 C7 E5.
        QTest::newRow("arabic") << QByteArray("\xD3\xE4\xC7\xE5") << SubtitleEncoding::arabic << QStringLiteral("سلام");
        // The literal is split because "\xFFb" would be read as one longer hex escape. An encoding
        // chosen by hand has no fallback: the bad byte becomes U+FFFD and its neighbours survive,
        // whereas auto would have switched code page.
        QTest::newRow("utf8 malformed") << QByteArray("a\xFF" "b") << SubtitleEncoding::utf8
                                        << QStringLiteral("a\uFFFDb");
    }
    void decoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(SubtitleEncoding, encoding);
        QFETCH(QString, text);
        QCOMPARE(decodeSubtitleBytes(bytes, encoding), text);
    }

    // A Persian .srt saved in Windows-1256 reaches the engine as Persian
    // text under the automatic encoding and becomes the chosen track.
    void windows1256FileLoads()
    {
        auto *settings = ControllerRegistry::instance().put(new VideoSettingsController);
        runTask(loadExternalSubtitleFile(m_engine.get(), fixture, QStringLiteral("persian_cp1256.srt")));
        QCOMPARE(m_messages->shown, QStringList{QStringLiteral("زیرنویس: زیرنویس با موفقیت اضافه شد")});
        // The three checks on "100" belong together: the engine was told to select that track, the
        // decoded text was supplied under the same id, and the settings name it as the current
        // track.
        QVERIFY(m_engine->calls().contains(QStringLiteral("sid 100")));
        QVERIFY(m_engine->dataSubtitleText(QStringLiteral("100")).contains(persianLine));
        QCOMPARE(settings->externalSubtitleName, std::optional<QString>(QStringLiteral("persian_cp1256.srt")));
        QCOMPARE(settings->currentSubtitleTrack->id, QStringLiteral("100"));
        QVERIFY(settings->subtitleEnabled);
    }

    // The subtitle picker's "__external__" loads the file again as
    // auto-detected text; without a loaded file the viewer hears so.
    void externalReload()
    {
        auto *settings = ControllerRegistry::instance().put(new VideoSettingsController);
        runTask(reloadExternalSubtitle(settings, m_engine.get()));
        QCOMPARE(m_messages->shown, QStringList{QStringLiteral("زیرنویس: زیرنویس خارجی انتخاب نشده")});
        QVERIFY(m_engine->calls().isEmpty());

        // Emptying the list lets the later comparison cover just the messages of the second
        // attempt.
        m_messages->shown.clear();
        settings->setExternalSubtitle(QStringLiteral("persian_cp1256.srt"), fixture);
        // UTF-8 is the wrong encoding for this fixture. If the reload kept it, the Persian line
        // would come out malformed, so finding the line and seeing auto_ at the end both prove
        // that the choice was reset.
        settings->setSubtitleEncoding(SubtitleEncoding::utf8);
        chooseSubtitle(*settings, m_engine.get(), QStringLiteral("__external__"));
        // chooseSubtitle hands back no task to run to its end, so the messages are polled until
        // the reload has finished.
        QTRY_COMPARE(m_messages->shown, (QStringList{QStringLiteral("زیرنویس: زیرنویس با موفقیت اضافه شد"),
                                                     QStringLiteral("زیرنویس: زیرنویس مجدداً بارگذاری شد")}));
        QVERIFY(m_engine->dataSubtitleText(settings->currentSubtitleTrack->id).contains(persianLine));
        QCOMPARE(settings->subtitleEncoding, SubtitleEncoding::auto_);
    }

    // Files that must not reach the engine: blank lines only, and a file
    // that cannot be read.
    void refusedFiles_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank lines") << true << QStringLiteral("زیرنویس: فایل زیرنویس خالی است");
        QTest::newRow("missing") << false << QStringLiteral("زیرنویس: زیرنویس بارگذاری نشد. encoding را بررسی کنید.");
    }
    void refusedFiles()
    {
        QFETCH(bool, exists);
        QFETCH(QString, message);
        // The blank file mixes a bare newline, spaces and a CRLF, so it has bytes but no text. The
        // path of the other row is never created, which makes the read itself fail and gives a
        // different message.
        const QString path = exists ? writeFile(QStringLiteral("blank.srt"), "\n  \r\n\n") : m_dir.filePath("none.srt");
        runTask(loadExternalSubtitleFile(m_engine.get(), path, QStringLiteral("x.srt")));
        QCOMPARE(m_messages->shown, QStringList{message});
        QVERIFY(m_engine->calls().isEmpty());
    }

    // The extension is taken from the last path component and compared without regard to case. A
    // folder named "a.srt" does not make "b" a subtitle, and a file called "srt" has no dot and so
    // no extension.
    void dropExtensions_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("capital SRT") << "/home/a/Film.SRT" << true;
        QTest::newRow("vtt") << "/a/b.vtt" << true;
        QTest::newRow("ass") << "/a/b.ass" << true;
        QTest::newRow("ssa") << "/a/b.Ssa" << true;
        QTest::newRow("sub") << "/a/b.sub" << true;
        QTest::newRow("txt") << "/a/b.txt" << false;
        QTest::newRow("no extension") << "/a/srt" << false;
        QTest::newRow("dot in a folder") << "/a.srt/b" << false;
    }
    void dropExtensions()
    {
        QFETCH(QString, path);
        QFETCH(bool, accepted);
        QCOMPARE(isSubtitleFileName(path), accepted);
    }
};

QTEST_GUILESS_MAIN(TestPlayerSubtitleFiles)
#include "tst_player_subtitle_files.moc"
