#pragma once

#include "app/core/resources/page_status.h"
#include "toolkit/page_controller.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

// The phone sign-in in two steps on one page: the number (step 0), then the
// one-time code (step 1). A verified code never returns to the caller: the
// pending sign-in is recorded and the page is replaced by the profile
// completion screen. Every failure stays on its step with a Persian line
// that disappears after 3 s.
class LoginScreenController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int step READ step NOTIFY stepChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(PageStatusEnum::PageStatus status READ status NOTIFY statusChanged)
    // The phone field's text; sendCode writes the normalised number back.
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY phoneChanged)

public:
    explicit LoginScreenController(QObject *parent = nullptr);

    int step() const { return m_step; }
    QString errorText() const { return m_errorText; }
    PageStatus status() const { return m_status; }
    QString phone() const { return m_phone; }
    void setPhone(const QString &phone);

    // Asks for a code for the phone field's number (normalised and written
    // back first); a number that is not a mobile number never leaves.
    QCoro::Task<> sendCode();
    // Checks the code for the number; a code shorter than five characters
    // never leaves.
    QCoro::Task<> verifyCode(QString code, QString phone);
    // Shows `message` as the error line; 3 s after this call the line is
    // emptied, whatever was shown in between.
    void showError(const QString &message);

    // The digits between blanks in a server's throttling text ("...in 120
    // seconds" gives "120"); empty when there are none.
    static QString extractWaitSeconds(const QString &message);
    // The error line of a failed send and of a failed verify.
    static QString sendFailureText(const QString &message);
    static QString verifyFailureText(const QString &message);

    // The action button: in step 1 it verifies, in step 0 it sends.
    Q_INVOKABLE void submit(const QString &code);
    // The sixth code cell was filled: verifies unless a request runs.
    Q_INVOKABLE void codeCompleted(const QString &code);
    // "تغییر شماره همراه": back to step 0, the code emptied.
    Q_INVOKABLE void changeNumber();
    // Back (system, or the narrow top bar's arrow): step 1 returns to step 0
    // and answers false; step 0 answers true (the page closes).
    Q_INVOKABLE bool backRequested();
    // Closes the page (the card's back button, or back in step 0).
    Q_INVOKABLE void close();

    static constexpr qint64 errorDisplayMs = 3000;

    static inline const QString invalidPhoneText = QStringLiteral("شماره همراه را صحیح وارد کنید");
    static inline const QString sendFailedText = QStringLiteral("خطا در ارسال کد");
    static inline const QString shortCodeText = QStringLiteral("کد وارد شده صحیح نمی‌باشد");
    static inline const QString notVerifiedText = QStringLiteral("خطا در تایید کد");
    static inline const QString verifyFailedText = QStringLiteral("خطا در تایید کد؛ دوباره تلاش کنید");
    static inline const QString expiredText = QStringLiteral("اعتبار کد ارسال شده به پایان رسیده است");
    static inline const QString wrongCodeText = QStringLiteral("کد وارد شده اشتباه هست");
    static inline const QString deviceLimitText =
        QStringLiteral("سقف تعداد دستگاه پر است. یک دستگاه دیگر را خارج کنید");
    static inline const QString connectionText = QStringLiteral("خطا در ارتباط با سرور؛ دوباره تلاش کنید");

Q_SIGNALS:
    void stepChanged();
    void errorTextChanged();
    void statusChanged();
    void phoneChanged();
    // The view empties the code cells.
    void codeCleared();

private:
    QCoro::Task<> clearErrorLater(QString shown);
    void setStep(int step);
    void setStatus(PageStatus status);
    void setErrorText(const QString &text);
    // Replaces this page by the profile completion screen for `phone`.
    void openProfileCompletion(const QString &phone);

    int m_step = 0;
    QString m_errorText;
    PageStatus m_status = PageStatus::empty;
    QString m_phone;
};
