#pragma once

#include "app/core/resources/data_state.h"
#include "app/core/models/otp_model.h"
#include "app/core/models/user_login_model.h"
#include "app/core/models/user_login_params.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AuthService;
class HttpException;

// The three sign-in operations. Every operation answers a DataState and never
// throws.
class OTPRepository
{
public:
    virtual ~OTPRepository() = default;
    virtual QCoro::Task<DataState<OTPModel>> sendCode(QString phone) = 0;
    virtual QCoro::Task<DataState<OTPModel>> verifyCode(QString code, QString phone) = 0;
    virtual QCoro::Task<DataState<UserLoginModel>> login(UserLoginParams params) = 0;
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

private:
    QCoro::Task<DataState<OTPModel>> legacyCodeRequest(bool verify, QString code, QString phone);
    QCoro::Task<DataState<OTPModel>> v2Send(QString phone);
    QCoro::Task<DataState<OTPModel>> v2Verify(QString code, QString phone);
    QCoro::Task<DataState<UserLoginModel>> v2Login(UserLoginParams params);
    QCoro::Task<DataState<UserLoginModel>> legacyLogin(UserLoginParams params);

    std::shared_ptr<AuthService> m_legacy;
};
