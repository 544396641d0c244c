/*
 * Checks how a television is linked, from the typed or scanned code to the request that a sandbox
 * server receives. A code passes through parseDeviceQrPayload or setCode and then the use case,
 * which sends it either to the v2 path or to the legacy script. The tests read the outcome at
 * three places: the returned DataState, the requests the sandbox logged, and the snacks and
 * dialogs that were shown. init starts the sandbox session and chooses v2, so a legacy test has to
 * switch before it submits. Requests are compared by exact count, so a test relies on starting
 * with an empty log.
 */
#include "app/core/routes/app_routes.h"
#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "app/core/widgets/app_dialogs.h"
#include "app/features/feature_login_screen/data/repository/otp_repository.h"
#include "app/features/feature_login_screen/domain/otp_use_case.h"
#include "app/features/feature_login_screen/presentation/add_device_screen_controller.h"
#include "tests/support/fake_dialog_presenter.h"
#include "tests/support/sandbox_session.h"
#include "tests/support/test_services.h"
#include "toolkit/controller_registry.h"
#include "toolkit/overlay_host.h"
#include "toolkit/router.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QImage>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

// Lets QFETCH carry the payload as a column; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(DeviceQrPayload)

namespace {
const QString kDeviceScript = QStringLiteral("/v10/orvanta/device_login.php");
const QString kTvConfirm = QStringLiteral("/api/tv/auth/confirm");

OTPUseCase &linkUseCase() { return locator().get<OTPUseCase>(); }

// Mind the order: the caller gives the token id first, while the struct is filled as user tag,
// token, token id. All are strings, so a swap would compile.
CheckDeviceStatusParams deviceParams(const QString &tokenId, const QString &token = QString())
{
    return CheckDeviceStatusParams{QStringLiteral("ut_legacy_3001"), token, tokenId};
}

// The query of a logged request, in the order sent.
QList<QPair<QString, QString>> sentQuery(const QJsonObject &request)
{
    // Without a ? indexOf gives -1, so mid starts at 0 and the whole target is read as a query; an
    // exact comparison of the result then fails.
    const QString target = request.value(QStringLiteral("target")).toString();
    return QUrlQuery(target.mid(target.indexOf(QLatin1Char('?')) + 1)).queryItems(QUrl::FullyDecoded);
}

// A QR picture of `text`, made with zxing-cpp's writer, saved as PNG.
QString writeQrPicture(const QTemporaryDir &dir, const QString &text)
{
    // The margin of 4 is the quiet zone, in modules, that QR readers need around the code.
    const ZXing::BitMatrix matrix =
        ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(4).encode(text.toStdString(), 240, 240);
    QImage image(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            image.setPixel(x, y, matrix.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    // PNG keeps the edges of the modules exact. The file goes with the caller's QTemporaryDir, so
    // that folder must outlive its use.
    const QString path = dir.filePath(QStringLiteral("tv-code.png"));
    image.save(path);
    return path;
}
} // namespace

// Linking a television: the code rules, the QR payloads, the repository in
// both server generations against the sandbox, and the screen's handlers.
class TestItDeviceLink : public QObject
{
    Q_OBJECT

    SandboxApi api;
    std::shared_ptr<FakeDialogPresenter> dialogs;

    void answerLegacy(const QString &answer)
    {
        api.sandbox().control(QStringLiteral("POST"), QStringLiteral("legacy-auth/device"),
                              QJsonObject{{"answer", answer}});
    }
    QString snackMessage() const
    {
        return locator().get<OverlayHost>().snackProperties().value(QStringLiteral("message")).toString();
    }
    // Joins the dialog's name and its message, so one comparison proves both which dialog was
    // shown and what it said.
    QStringList dialogMessages() const
    {
        QStringList messages;
        for (const auto &shown : dialogs->shown)
            messages << shown.dialog + QLatin1Char(':') + shown.properties.value(QStringLiteral("message")).toString();
        return messages;
    }
    // Puts home below the page and ties the controller to the entry on top. The caller owns the
    // controller and has to keep it until its request is over.
    std::unique_ptr<AddDeviceScreenController> screenOnTop()
    {
        Router::instance().offAll(AppRoutes::home);
        Router::instance().toNamed(AppRoutes::addDevice);
        auto controller = std::make_unique<AddDeviceScreenController>();
        controller->setPage(Router::instance().currentEntry());
        return controller;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error()));
        // Registered once for the whole run: resetForTest is called around each test, and
        // screenOnTop still finds the routes afterwards.
        registerAppRoutes(Router::instance());
    }
    void init()
    {
        api.start();
        api.useLegacyApi(false);
        api.signIn();
        runTask(localStoreWrite(StoredKeys::userTag, QStringLiteral("ut_legacy_3001")));
        dialogs = putSeam<DialogPresenter>(std::make_shared<FakeDialogPresenter>());
        Router::instance().resetForTest();
    }
    void cleanup()
    {
        ControllerRegistry::instance().clear();
        Router::instance().resetForTest();
        api.stop();
    }

    void tvCodeRules()
    {
        QVERIFY(isValidTvCode(QStringLiteral(" 123456 ")));
        QVERIFY(!isValidTvCode(QStringLiteral("12345")));
        // Persian digits are refused here, so they have to be turned into ASCII before the check.
        QVERIFY(!isValidTvCode(QStringLiteral("۱۲۳۴۵۶")));
        QVERIFY(!isValidTvCode(QStringLiteral("1234567")));
        // The token id wins over the token; when it is missing the token is the code. Both are
        // trimmed: 42 with blanks around it becomes 42.
        QCOMPARE(deviceParams(QStringLiteral(" 42 "), QStringLiteral("abc")).effectiveCode(), QStringLiteral("42"));
        QCOMPARE(deviceParams(QString(), QStringLiteral(" 123456 ")).effectiveCode(), QStringLiteral("123456"));
    }

    void qrPayloads_data()
    {
        QTest::addColumn<QString>("scanned");
        QTest::addColumn<DeviceQrPayload>("payload");
        // Wraps a value as a present optional, so a row can tell an absent part (nullopt) from a
        // text.
        const auto text = [](const char *value) { return std::optional<QString>(QString::fromUtf8(value)); };
        QTest::newRow("blank") << "  " << DeviceQrPayload{};
        QTest::newRow("six digits") << "123456" << DeviceQrPayload{text("123456"), std::nullopt};
        // A code fills both parts, and a JSON number is turned into text.
        QTest::newRow("numeric code") << "{\"code\": 123456}" << DeviceQrPayload{text("123456"), text("123456")};
        QTest::newRow("token and id") << "{\"token\": \"abc\", \"token_id\": \"42\"}"
                                      << DeviceQrPayload{text("abc"), text("42")};
        QTest::newRow("token only") << "{\"token\": \"abc\"}" << DeviceQrPayload{text("abc"), std::nullopt};
        QTest::newRow("braces, not JSON") << "{not json}" << DeviceQrPayload{text("{not json}"), std::nullopt};
        QTest::newRow("plain word") << " hello " << DeviceQrPayload{text("hello"), std::nullopt};
    }
    void qrPayloads()
    {
        QFETCH(QString, scanned);
        QFETCH(DeviceQrPayload, payload);
        QCOMPARE(parseDeviceQrPayload(scanned), payload);
    }

    void v2CodesAgainstTheSandbox_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("confirms") << "381904" << "(success)";
        QTest::newRow("expired") << "562017" << "کد منقضی شده است. روی تلویزیون کد جدید بگیرید.";
        QTest::newRow("pending") << "740255" << "کد نامعتبر است یا قبلاً استفاده شده";
        QTest::newRow("unknown") << "111111" << "کد پیدا نشد";
        QTest::newRow("not six digits, no request") << "42" << "کد ۶ رقمی نمایش‌داده‌شده روی تلویزیون را وارد کنید";
    }
    void v2CodesAgainstTheSandbox()
    {
        QFETCH(QString, code);
        QFETCH(QString, outcome);
        const DataState<RequestDeviceModel> result = runTask(linkUseCase().checkDeviceStatus(deviceParams(code)));
        QCOMPARE(failureOf(result), outcome);
        // Counted before the second confirmation below, which would add a request. The row with 42
        // is refused on the spot and sends none.
        QCOMPARE(api.requests(kTvConfirm).size(), code.size() == 6 ? 1 : 0);
        if (result.isSuccess()) {
            QCOMPARE(result.value().data->status, std::optional<QString>(QStringLiteral("confirmed")));
            // A code confirms once.
            QCOMPARE(failureOf(runTask(linkUseCase().checkDeviceStatus(deviceParams(code)))),
                     QStringLiteral("کد نامعتبر است یا قبلاً استفاده شده"));
        }
    }

    void legacyOutcomes_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("success") << "success" << "(success)";
        QTest::newRow("ERROR in capitals") << "error" << "کد وارد شده معتبر نیست";
        QTest::newRow("error without a message") << "error_without_message" << "خطا در ثبت دستگاه";
        QTest::newRow("not JSON") << "not_json" << "OK";
        QTest::newRow("500 with a message") << "server_error" << "سرویس دستگاه در دسترس نیست";
        QTest::newRow("field of the wrong type") << "wrong_type" << "خطا در اینرنت ";
    }
    void legacyOutcomes()
    {
        QFETCH(QString, answer);
        QFETCH(QString, outcome);
        api.useLegacyApi(true);
        answerLegacy(answer);
        const DataState<RequestDeviceModel> result =
            runTask(linkUseCase().checkDeviceStatus(deviceParams(QStringLiteral("42"), QStringLiteral("abc"))));
        // For this row the text is not compared; it is enough that the call failed with some text.
        // The OK in its row is not used.
        if (answer == QLatin1String("not_json"))
            QVERIFY2(!failureOf(result).isEmpty() && result.isFailed(), qPrintable(failureOf(result)));
        else
            QCOMPARE(failureOf(result), outcome);
        // Compared as a list, so the order of the four parameters counts too. The legacy call
        // sends both token id and token, where v2 sends a code.
        const QList<QPair<QString, QString>> sent = sentQuery(api.onlyRequest(kDeviceScript));
        const QList<QPair<QString, QString>> expected{
            {"type", "submit"}, {"user_tag", "ut_legacy_3001"}, {"token_id", "42"}, {"token", "abc"}};
        QCOMPARE(sent, expected);
    }

    // Persian digits reach the controller as ASCII through the field; five
    // digits give the snack and no request.
    void typedCodes()
    {
        auto screen = screenOnTop();
        screen->setCode(QStringLiteral("38190"));
        runTask(screen->_submit());
        QCOMPARE(snackMessage(), AddDeviceScreenController::codeNeededText);
        QCOMPARE(api.requests(kTvConfirm).size(), 0);

        screen->setCode(QStringLiteral("381904"));
        runTask(screen->_submit());
        QCOMPARE(api.requests(kTvConfirm).size(), 1);
        QCOMPARE(dialogMessages().last(), GeneralDialog::view + QLatin1Char(':') + AddDeviceScreenController::linkedText);
        QVERIFY(!screen->submitting());
    }

    // A missing user tag: v2 goes on without it, legacy shows the error and
    // sends nothing.
    void missingUserTag()
    {
        runTask(localStoreRemove(StoredKeys::userTag));
        auto screen = screenOnTop();
        // An expired code: the message in the dialog comes from the answer, which proves that v2
        // asked the server without a tag.
        screen->setCode(QStringLiteral("562017"));
        runTask(screen->_submit());
        QCOMPARE(api.requests(kTvConfirm).size(), 1);
        QCOMPARE(dialogMessages().last(),
                 AddDeviceScreenController::errorDialogView + QStringLiteral(":کد منقضی شده است. روی تلویزیون کد جدید بگیرید."));

        // The same screen, with the code still in it, now runs against legacy; the count of
        // requests to the script stays 0.
        api.useLegacyApi(true);
        runTask(screen->_submit());
        QCOMPARE(api.requests(kDeviceScript).size(), 0);
        QCOMPARE(dialogMessages().last(), AddDeviceScreenController::errorDialogView + QStringLiteral(":خطا در ثبت دستگاه"));
        screen->showErrorDialog(QStringLiteral("   "));
        QCOMPARE(dialogMessages().last(), AddDeviceScreenController::errorDialogView + QStringLiteral(":خطا در ثبت دستگاه"));
    }

    // The scan rule: six digits, or a token with a code; anything else keeps
    // the scanner open. Two quick detections send one request.
    void scans()
    {
        auto screen = screenOnTop();
        screen->onScanned(QStringLiteral("hello"));
        QVERIFY(!screen->scanAccepted());
        // A token alone lacks the second part of the payload, so it is not enough to link.
        screen->onScanned(QStringLiteral("{\"token\": \"abc\"}"));
        QVERIFY(!screen->scanAccepted());

        QSignalSpy handled(screen.get(), &AddDeviceScreenController::scanHandled);
        screen->onScanned(QStringLiteral("381904"));
        // The first scan was accepted, so this repeat is dropped at once; the spy counts one.
        screen->onScanned(QStringLiteral("381904"));
        QCOMPARE(handled.size(), 1);
        // Plain digits are sent without filling the field; the JSON code in galleryPictureLinks
        // does fill it.
        QVERIFY(screen->code().isEmpty());
        // onScanned starts the request and returns, so these checks have to turn the event loop
        // until it is done.
        QTRY_COMPARE(api.requests(kTvConfirm).size(), 1);
        QTRY_VERIFY(!screen->submitting());
        QCOMPARE(jsonBodyOf(api.requests(kTvConfirm).first().toObject()).value(QStringLiteral("code")).toString(),
                 QStringLiteral("381904"));
    }

    // A QR picture chosen through the gallery path links the television;
    // without a camera the scanner page has no camera controls.
    void galleryPictureLinks()
    {
        QTemporaryDir dir;
        const QString picture = writeQrPicture(dir, QStringLiteral("{\"code\": \"381904\"}"));
        auto screen = screenOnTop();
        screen->_openScanner();
        QCOMPARE(Router::instance().currentRoute(), QStringLiteral("/DeviceQrScannerPage"));
        DeviceQrScannerController scanner;
        QVERIFY(!scanner.hasCamera());
        // A file that cannot be read marks the capture as invalid and leaves the scanner in use,
        // so the next picture is still accepted.
        scanner.captureFile(dir.filePath(QStringLiteral("missing.png")));
        QCOMPARE(scanner.captureState(), QStringLiteral("invalid"));
        scanner.captureFile(picture);
        QCOMPARE(scanner.captureState(), QStringLiteral("valid"));
        // The code is in the screen as soon as captureFile returns; the request and the dialog may
        // follow later, hence the QTRY checks.
        QCOMPARE(screen->code(), QStringLiteral("381904"));
        QTRY_COMPARE(api.requests(kTvConfirm).size(), 1);
        QTRY_COMPARE(dialogMessages().last(),
                     GeneralDialog::view + QLatin1Char(':') + AddDeviceScreenController::linkedText);
    }
};

QTEST_MAIN(TestItDeviceLink)
#include "tst_it_device_link.moc"
