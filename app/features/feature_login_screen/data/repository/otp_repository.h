#pragma once

#include "app/core/resources/data_state.h"
#include "app/core/models/otp_model.h"
#include "app/core/models/request_device_model.h"
#include "app/core/models/user_login_model.h"
#include "app/core/models/user_login_params.h"
#include "app/features/feature_login_screen/domain/device_link.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AuthService;
class HttpException;

// The sign-in operations and the television link. Every operation answers a
// DataState and never throws.
class OTPRepository
{
public:
    virtual ~OTPRepository() = default;
    virtual QCoro::Task<DataState<OTPModel>> sendCode(QString phone) = 0;
    virtual QCoro::Task<DataState<OTPModel>> verifyCode(QString code, QString phone) = 0;
    virtual QCoro::Task<DataState<UserLoginModel>> login(UserLoginParams params) = 0;
    virtual QCoro::Task<DataState<RequestDeviceModel>> checkDeviceStatus(CheckDeviceStatusParams params) = 0;
};

// Chooses the server generation at each call: the v2 account service when
// the v2 switch is on, the legacy scripts otherwise. Only the v2 log-in stores
// anything (the signed-in user's keys); the v2 verify stores the session
// inside the account service.
class OTPRepsitoryImpl : public OTPRepository
{
public:
    explicit OTPRepsitoryImpl(std::shared_ptr<AuthService> legacy);

    QCoro::Task<DataState<OTPModel>> sendCode(QString phone) override;
    QCoro::Task<DataState<OTPModel>> verifyCode(QString code, QString phone) override;
    QCoro::Task<DataState<UserLoginModel>> login(UserLoginParams params) override;
    // v2: the effective code, six digits, confirmed by the television
    // service. Legacy: "device_login.php", its answer read as a
    // RequestDeviceModel. A status "error" (in any case) is a failure.
    QCoro::Task<DataState<RequestDeviceModel>> checkDeviceStatus(CheckDeviceStatusParams params) override;

    // An answer body read leniently as an object: a map as it is, a text that
    // decodes to an object; nothing for anything else (blank or broken text,
    // a list, a number, null).
    static std::optional<QVariantMap> readJsonMap(const QVariant &body);
    // The body's "message" as trimmed text; nothing when absent or blank.
    static std::optional<QString> messageOf(const QVariant &body);
    // The body's "error_code", or "errorCode" when the first is absent, as
    // trimmed text; nothing when blank.
    static std::optional<QString> errorCodeOf(const QVariant &body);

    // How the client describes a failed request when the server said nothing:
    // "HttpException [<kind>]: <message>", and for an answer
    // "... (status code of <status>)".
    static QString describeRequestFailure(const HttpException &error);

    static inline const QString invalidAnswerMessage = QStringLiteral("پاسخ نامعتبر از سرور");
    static inline const QString serverUnavailableMessage =
        QStringLiteral("سرور موقتاً در دسترس نیست. چند ثانیه بعد دوباره تلاش کنید.");
    static inline const QString connectionFailedMessage = QStringLiteral("خطا در ارتباط با سرور");
    static inline const QString legacyLoginFailedMessage = QStringLiteral("خطا در اینرنت ");
    static inline const QString deviceLinkFailedMessage = QStringLiteral("خطا در ثبت دستگاه");
    static inline const QString tvCodeNeededMessage = QStringLiteral("کد ۶ رقمی نمایش‌داده‌شده روی تلویزیون را وارد کنید");

private:
    QCoro::Task<DataState<OTPModel>> legacyCodeRequest(bool verify, QString code, QString phone);
    QCoro::Task<DataState<OTPModel>> v2Send(QString phone);
    QCoro::Task<DataState<OTPModel>> v2Verify(QString code, QString phone);
    QCoro::Task<DataState<UserLoginModel>> v2Login(UserLoginParams params);
    QCoro::Task<DataState<UserLoginModel>> legacyLogin(UserLoginParams params);
    QCoro::Task<DataState<RequestDeviceModel>> v2DeviceLink(CheckDeviceStatusParams params);
    QCoro::Task<DataState<RequestDeviceModel>> legacyDeviceLink(CheckDeviceStatusParams params);

    std::shared_ptr<AuthService> m_legacy;
};
