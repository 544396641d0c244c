#pragma once

#include "app/core/models/user_login_params.h"
#include "app/features/feature_login_screen/domain/device_link.h"
#include "platform/http_response.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QCoro/QCoroTask>

// The sign-in scripts of the older form-based interface: "phone.php" sends
// and checks a one-time code, "login_v2.php" signs the account in. Every
// request carries the app's build number as "version". Answers come back
// unchanged; reading them is the repository's work. A status outside 200 to
// 299 or a transport failure reaches the caller as the client's
// HttpException.
class AuthService
{
public:
    // Form fields in the order they are sent.
    using Fields = QList<QPair<QString, QString>>;

    // The legacy client is the registry's SecureApiService, taken at each
    // request (the registry is filled before the first one).
    AuthService() = default;

    QCoro::Task<HttpResponse> sendCode(QString phone);
    QCoro::Task<HttpResponse> verifyCode(QString phone, QString code);
    // A form without a picture. With one, multipart/form-data whose only part
    // is "pic" (the file under its own name) and the fields in the query.
    // A picture that cannot be read throws std::runtime_error before anything
    // is sent.
    QCoro::Task<HttpResponse> login(UserLoginParams params);
    // GET "device_login.php" with "type" "submit", "user_tag", "token_id"
    // and "token", in this order.
    QCoro::Task<HttpResponse> deviceLogin(CheckDeviceStatusParams params);

    // The fields of "login_v2.php", in the order they are sent.
    static Fields loginFields(const UserLoginParams &params);
};
