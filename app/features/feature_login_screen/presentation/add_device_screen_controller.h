#pragma once

#include "app/features/feature_login_screen/domain/device_link.h"
#include "toolkit/page_controller.h"

#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <optional>

// The television linking screen ("/add-device"): the six-digit code typed or
// taken from a scanned QR code, sent through the sign-in use case. One
// request at a time; one accepted scan per opening of the scanner.
class AddDeviceScreenController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    Q_PROPERTY(QString subscriptionLabel READ _subscriptionLabel NOTIFY subscriptionChanged)
    Q_PROPERTY(bool subscriptionInactive READ subscriptionInactive NOTIFY subscriptionChanged)

public:
    static inline const QString codeNeededTitle = QStringLiteral("خطا");
    static inline const QString codeNeededText = QStringLiteral("کد 6 رقمی را وارد کنید یا QR را اسکن کنید");
    static inline const QString linkedText = QStringLiteral("دستگاه افزوده شد");
    static inline const QString finishLabel = QStringLiteral("اتمام");
    static inline const QString activeLabel = QStringLiteral("اشتراک فعال");
    static inline const QString inactiveLabel = QStringLiteral("اشتراک غیرفعال");
    static inline const QString errorDialogView = QStringLiteral("DeviceLinkErrorDialog");
    static inline const QString scannerScreen = QStringLiteral("DeviceQrScannerPage");

    explicit AddDeviceScreenController(QObject *parent = nullptr);

    QString code() const { return m_code; }
    void setCode(const QString &code);
    bool submitting() const { return m_submitting; }
    std::optional<QString> scannedToken() const { return m_scannedToken; }
    bool scanAccepted() const { return m_scanAccepted; }

    QString _subscriptionLabel() const;
    bool subscriptionInactive() const { return _subscriptionLabel() == inactiveLabel; }

    // "ثبت دستگاه" and the sixth digit.
    Q_INVOKABLE void submit();
    QCoro::Task<> _submit();
    // The scanner page, re-armed.
    Q_INVOKABLE void _openScanner();
    // The scanner's callback: one text per detected code.
    Q_INVOKABLE void onScanned(const QString &text);
    QCoro::Task<> _submitScanned(QString token, QString code);
    // The error dialog: the trimmed message, or the link failure text.
    void showErrorDialog(const QString &message);
    // The subscription card: the plans page, then the label read again.
    Q_INVOKABLE void openPlans();
    QCoro::Task<> _openPlans();

protected:
    // Tagged to its page, so the scanner page above it finds it.
    void onRoute(const RouteEntry &route) override;

Q_SIGNALS:
    void codeChanged();
    void submittingChanged();
    void subscriptionChanged();
    // A scan was accepted: the scanner page closes.
    void scanHandled();

private:
    QCoro::Task<> send(QString token, QString code);
    void setSubmitting(bool submitting);

    QString m_code;
    std::optional<QString> m_scannedToken;
    bool m_submitting = false;
    bool m_scanAccepted = false;
};

// The full-screen QR scanner over the linking screen. This build has no
// camera stream: the page stays black and a picture from the gallery is the
// way in. Each distinct code is handed to the linking screen's scan handler
// once per opening; the page does not close itself.
class DeviceQrScannerController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasCamera READ hasCamera CONSTANT)
    // "none" before any capture, then "valid" or "invalid".
    Q_PROPERTY(QString captureState READ captureState NOTIFY captureStateChanged)

public:
    explicit DeviceQrScannerController(QObject *parent = nullptr);

    bool hasCamera() const { return false; }
    QString captureState() const { return m_captureState; }

    // The scanner's validator: a code whose text is not blank.
    static bool isValidCapture(const std::optional<QString> &text);

    // "Upload from gallery": the desktop's file dialog, the picture decoded.
    Q_INVOKABLE void pickFromGallery();
    QCoro::Task<> _pickFromGallery();
    // A capture read from a picture or a frame.
    void capture(const std::optional<QString> &text);
    // The picture at `path` decoded as a capture.
    void captureFile(const QString &path);

Q_SIGNALS:
    void captureStateChanged();

private:
    QString m_captureState = QStringLiteral("none");
    QSet<QString> m_reported;
};
