/*
 * Runs the snack messages and dialogs against the real overlay host and reads back the properties,
 * ids and durations it holds, with no view drawn. Time comes from a fake clock, so a snack's end
 * is reached by advancing it, and dialogs are answered by closing them on the host with a value.
 * The last tests need no overlay: they check the dialog insets and the pictures that
 * Utils::compressImage() writes to a temporary directory.
 */
#include "app/core/utils/utils.h"
#include "app/core/widgets/app_dialogs.h"
#include "app/core/widgets/dialog_inset_padding.h"
#include "app/core/widgets/my_snack_bar.h"
#include "app/core/routes/app_routes.h"
#include "tests/support/fake_clock.h"
#include "tests/support/run_task.h"
#include "tests/support/test_services.h"
#include "toolkit/overlay_host.h"
#include "toolkit/router.h"
#include "test_paths.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Snack messages, the dialogs of the overlay host, the dialog insets and the
// picture compression before an upload.
class TestSnackAndDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    // Looked up on each call, since cleanup() resets the locator and init() fills it again; a
    // pointer kept from one test to the next could refer to a host that is gone.
    OverlayHost *host() { return locator().find<OverlayHost>(); }

private Q_SLOTS:
    void initTestCase() { registerAppRoutes(Router::instance()); }
    void init()
    {
        // Comes before the services, so that whatever they time is on fake time from the start.
        m_clock = std::make_unique<FakeClock>();
        installCoreServices();
        Router::instance().resetForTest();
        // Gives the router a current screen, which titled messages and the image chooser need
        // before they show anything.
        Router::instance().offAll(AppRoutes::home);
    }
    void cleanup()
    {
        // The services go first, while the clock they may be timed by still exists.
        locator().reset();
        m_clock.reset();
    }

    // Errors and warnings stay for 4000 ms, plain information for 3000 and successes for 2000. The
    // keyword is looked for in the title only.
    void modeComesFromTheTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("mode");
        QTest::addColumn<qint64>("durationMs");
        // The message here would make a success if it were the title; the mode must still be
        // error.
        QTest::newRow("error") << "خطا" << "ثبت شد" << int(AlertMode::error) << qint64(4000);
        QTest::newRow("success") << "با موفقیت ثبت شد" << "" << int(AlertMode::success) << qint64(2000);
        // Spaces around the title and words before the keyword do not hide it.
        QTest::newRow("thanks") << "  از شما تشکر  " << "" << int(AlertMode::success) << qint64(2000);
        QTest::newRow("saved") << "ذخیره شد" << "" << int(AlertMode::success) << qint64(2000);
        QTest::newRow("warning") << "لطفاً صبر کنید" << "" << int(AlertMode::warning) << qint64(4000);
        QTest::newRow("attention") << "توجه" << "" << int(AlertMode::warning) << qint64(4000);
        // The title holds both an error and a success keyword, so the error has to be tested for
        // first.
        QTest::newRow("error before success") << "خطا در ثبت موفق" << "" << int(AlertMode::error) << qint64(4000);
        QTest::newRow("no keyword, whatever the message") << "لینک نامعتبر" << "خطا" << int(AlertMode::info)
                                                           << qint64(3000);
    }
    void modeComesFromTheTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(int, mode);
        QFETCH(qint64, durationMs);
        // modeFor() is checked alone first, so a wrong keyword match is told apart from a wrong
        // hand-over to the host.
        QCOMPARE(int(MySnackBar::modeFor(title)), mode);
        MySnackBar::showMessage(title, message);
        QCOMPARE(host()->snackProperties().value("mode").toInt(), mode);
        QCOMPARE(host()->snackProperties().value("accent").value<QColor>(),
                 SnackAppearance::of(AlertMode(mode)).accent);
        QCOMPARE(host()->snackDurationMs(), durationMs);
        // Gone after its duration, not before.
        m_clock->advance(durationMs - 1);
        // An id of 0 means that no snack is shown. At 3999 of 4000 ms the error is still there,
        // and the last millisecond takes it away.
        QVERIFY(host()->snackId() != 0);
        m_clock->advance(1);
        QCOMPARE(host()->snackId(), 0);
    }

    // One message at a time: the second replaces the first, and the first's
    // timer does not take the second away.
    void secondMessageReplacesTheFirst()
    {
        MySnackBar::showMessage(QStringLiteral("خطا"), QStringLiteral("اول"));
        m_clock->advance(1000);
        MySnackBar::showMessage(QStringLiteral("ثبت شد"), QStringLiteral("دوم"));
        QCOMPARE(host()->snackProperties().value("message").toString(), QStringLiteral("دوم"));
        // The second message is a success and lasts 2000 ms from its own showing at 1000: it is
        // still there at 2500 and gone at 3000, not at the 4000 the first would have reached.
        m_clock->advance(1500);
        QCOMPARE(host()->snackProperties().value("message").toString(), QStringLiteral("دوم"));
        m_clock->advance(500);
        QCOMPARE(host()->snackId(), 0);
    }

    // A label without a callback would be a button that does nothing, so both have to be set
    // before the snack carries an action.
    void actionButtonNeedsLabelAndCallback()
    {
        int runs = 0;
        MySnackBar::Options labelOnly;
        labelOnly.actionLabel = QStringLiteral("بازگرداندن");
        MySnackBar::show(QStringLiteral("پیام"), labelOnly);
        // The label is emptied in the properties too, so the view gets no text to draw a button
        // from.
        QCOMPARE(host()->snackProperties().value("actionLabel").toString(), QString());
        QVERIFY(!host()->snackHasAction());

        MySnackBar::Options both;
        both.actionLabel = QStringLiteral("بازگرداندن");
        both.onAction = [&runs] { ++runs; };
        MySnackBar::show(QStringLiteral("پیام"), both);
        QCOMPARE(host()->snackProperties().value("actionLabel").toString(), QStringLiteral("بازگرداندن"));
        // The action takes the snack away first, then runs.
        host()->triggerSnackAction(host()->snackId());
        QCOMPARE(runs, 1);
        QCOMPARE(host()->snackId(), 0);
    }

    // A message of spaces only counts as blank: the title then moves into the message's place and
    // the title itself is left empty.
    void titledMessage_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<QString>("shownMessage");
        QTest::newRow("with a message") << "به دلایل امنیتی" << "لینک نامعتبر" << "به دلایل امنیتی";
        QTest::newRow("blank message shows the title alone") << "   " << "" << "لینک نامعتبر";
    }
    void titledMessage()
    {
        QFETCH(QString, message);
        QFETCH(QString, shownTitle);
        QFETCH(QString, shownMessage);
        MySnackBar::showTitled(QStringLiteral("لینک نامعتبر"), message);
        QCOMPARE(host()->snackProperties().value("title").toString(), shownTitle);
        QCOMPARE(host()->snackProperties().value("message").toString(), shownMessage);
        // The title holds no keyword, so the mode is info in both rows, even when the title was
        // moved into the message.
        QCOMPARE(host()->snackProperties().value("mode").toInt(), int(AlertMode::info));
    }

    // Before the first screen a titled message has nothing to stand on; the
    // plain form is still shown.
    void titledMessageNeedsAScreen()
    {
        // Undoes the home screen set by init(), leaving the router without a current screen.
        Router::instance().resetForTest();
        MySnackBar::showTitled(QStringLiteral("خطا"), QStringLiteral("پیام"));
        QCOMPARE(host()->snackId(), 0);
        MySnackBar::showMessage(QStringLiteral("خطا"), QStringLiteral("پیام"));
        QVERIFY(host()->snackId() != 0);
    }

    // Code that reports through the UserMessages seam ends up on the same host, with the mode
    // again taken from the title.
    void linkMessagesAreSnackMessages()
    {
        findSeam<UserMessages>()->showMessage(QStringLiteral("خطا"), QStringLiteral("باز کردن لینک انجام نشد."));
        QCOMPARE(host()->snackProperties().value("mode").toInt(), int(AlertMode::error));
    }

    // Only the answer "confirm" runs the callback; an invalid QVariant, the tap outside, is
    // treated like a cancel.
    void confirmationDialog_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<int>("confirmed");
        QTest::newRow("confirm") << QVariant(QStringLiteral("confirm")) << 1;
        QTest::newRow("cancel") << QVariant(QStringLiteral("cancel")) << 0;
        QTest::newRow("tap outside") << QVariant() << 0;
    }
    void confirmationDialog()
    {
        QFETCH(QVariant, answer);
        QFETCH(int, confirmed);
        int runs = 0;
        GeneralDialog::show(QStringLiteral("خروج"), QStringLiteral("مطمئنید؟"), QStringLiteral("خروج"),
                            [&runs] { ++runs; });
        QCOMPARE(host()->dialogViews(), QStringList{GeneralDialog::view});
        QCOMPARE(host()->topDialogProperties().value("confirmLabel").toString(), QStringLiteral("خروج"));
        QVERIFY(findSeam<DialogPresenter>()->isDialogOrSheetOpen());
        // Closing delivers the answer at once: the run count and the open state are compared right
        // after it, with no event loop in between.
        host()->close(host()->topDialogId(), answer);
        QCOMPARE(runs, confirmed);
        QVERIFY(!findSeam<DialogPresenter>()->isDialogOrSheetOpen());
    }

    void loadingDialogEndsWhenHidden()
    {
        // The task stays pending for as long as the dialog is open, so it is started rather than
        // waited for; hide() is what completes it.
        const auto shown = startTask(LoadingUtils::show());
        QCOMPARE(host()->dialogViews(), QStringList{LoadingUtils::view});
        QVERIFY(!shown->done);
        LoadingUtils::hide();
        QVERIFY(shown->done);
        QVERIFY(!host()->hasOpenDialog());
    }

    void imageSourceChooser_data()
    {
        QTest::addColumn<bool>("screen");
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QString>("source");
        QTest::newRow("gallery") << true << QVariant(QStringLiteral("gallery")) << "gallery";
        QTest::newRow("dismissed") << true << QVariant() << "";
        // Without a screen no dialog can open, so the chooser has to complete by itself with no
        // source instead of waiting for an answer.
        QTest::newRow("no screen") << false << QVariant() << "";
    }
    void imageSourceChooser()
    {
        QFETCH(bool, screen);
        QFETCH(QVariant, answer);
        QFETCH(QString, source);
        if (!screen)
            Router::instance().resetForTest();
        const auto chosen = startTask(ImageSourceChooser::show());
        if (screen) {
            // Only the gallery is offered.
            QCOMPARE(host()->dialogViews(), QStringList{ImageSourceChooser::view});
            QCOMPARE(host()->topDialogProperties().value("cameraEnabled").toBool(), false);
            host()->close(host()->topDialogId(), answer);
        }
        QVERIFY(chosen->done);
        // A missing result becomes an empty text, which is how the table writes "nothing chosen".
        QCOMPARE(chosen->take().value_or(QString()), source);
    }

    // The rows fit (width − 560) / 2 with a floor of 24: 700 gives 70 and 1000 gives 220, while
    // 601 gives 20.5 and is raised to 24.
    void dialogInsets_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("side");
        QTest::newRow("600") << 600.0 << 24.0;
        QTest::newRow("601: 20.5 is below the floor") << 601.0 << 24.0;
        QTest::newRow("700") << 700.0 << 70.0;
        QTest::newRow("1000") << 1000.0 << 220.0;
    }
    void dialogInsets()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, side);
        QCOMPARE(dialogInsetPadding(width), QMarginsF(side, 24, side, 24));
        // The second argument sets the top and bottom only; the sides still follow from the width.
        QCOMPARE(dialogInsetPadding(width, 32), QMarginsF(side, 32, side, 32));
    }

    void compressedPictureIsUprightAndBare()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("sideways.jpg"));
        // Works on a copy, because the result is written into the directory of the source, which
        // must not be the fixtures.
        QVERIFY(QFile::copy(QStringLiteral(LUNAVEO_FIXTURES_DIR "/images/sideways.jpg"), source));
        // The result is named after the current time in milliseconds, so a fixed time makes its
        // path known beforehand.
        m_clock->setNow(QDateTime::fromMSecsSinceEpoch(1742558400123));
        const std::optional<QString> out = runTask(Utils::compressImage(source, 80));
        QVERIFY(out);
        QCOMPARE(*out, dir.path() + QStringLiteral("/1742558400123.jpg"));
        QVERIFY(QFile::exists(source));

        // Stored 40 × 20 and marked as turned: written upright.
        QImageReader reader(*out);
        // With the transform on, the reader would turn a marked picture itself and the size would
        // look right even if the pixels had been left sideways.
        reader.setAutoTransform(false);
        const QImage image = reader.read();
        QCOMPARE(image.size(), QSize(20, 40));
        // Nothing but the pixels: no orientation, comment or other metadata.
        QCOMPARE(reader.transformation(), QImageIOHandler::TransformationNone);
        QVERIFY(reader.textKeys().isEmpty());
        QFile written(*out);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        // Searched for in the raw bytes as well, since textKeys() reports only what the image
        // reader has parsed.
        QVERIFY(!bytes.contains("Exif"));
        QVERIFY(!bytes.contains("made for the image tests"));
    }

    // The picture is scaled until it still covers 1920 × 1080, so the larger of the two ratios
    // counts. For 3840 × 1600 they are 0.5 and 0.675, and 3840 × 0.675 = 2592; for 3000 × 4000
    // they are 0.64 and 0.27, and 4000 × 0.64 = 2560. A ratio above 1, as for 800 × 600, leaves
    // the size alone.
    void compressionScaling_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("written");
        QTest::newRow("wide: height reaches 1080") << QSize(3840, 1600) << QSize(2592, 1080);
        QTest::newRow("tall: width reaches 1920") << QSize(3000, 4000) << QSize(1920, 2560);
        QTest::newRow("small: never scaled up") << QSize(800, 600) << QSize(800, 600);
    }
    void compressionScaling()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, written);
        QTemporaryDir dir;
        QImage picture(source, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString file = dir.filePath(QStringLiteral("picture.png"));
        QVERIFY(picture.save(file));
        const std::optional<QString> out = runTask(Utils::compressImage(file));
        QVERIFY(out);
        QCOMPARE(QImage(*out).size(), written);
    }

    void unreadablePictureGivesNothing()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("broken.jpg"));
        QFile broken(file);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        // Closed before the call, so the bytes are on disk when the compression opens the file.
        broken.close();
        QVERIFY(!runTask(Utils::compressImage(file)));
    }
};

QTEST_MAIN(TestSnackAndDialogs)
#include "tst_snack_and_dialogs.moc"
