/*
 * Builds the ordered fields of the sign-in requests, sends them through the registered
 * SecureApiService and returns each response untouched. Sending and checking a code share one
 * script and differ by their "type" field. The login has two shapes, a plain form or a multipart
 * upload, both fed by loginFields(), while the device login is a GET. The class holds no state, so
 * calls do not depend on each other here.
 */
#include "app/features/feature_login_screen/data/data_source/auth_service.h"

#include "app/core/utils/url_text.h"
#include "app/core/services/secure_api_service.h"
#include "app/core/utils/utils.h"
#include "platform/multipart_form.h"
#include "toolkit/service_registry.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>
#include <QUrlQuery>

#include <stdexcept>

namespace {
const QString kPhoneScript = QStringLiteral("phone.php");
const QString kLoginScript = QStringLiteral("login_v2.php");
const QString kDeviceScript = QStringLiteral("device_login.php");

SecureApiService &client() { return locator().get<SecureApiService>(); }

QPair<QString, QString> field(const QString &key, const QString &value) { return {key, value}; }
QPair<QString, QString> versionField() { return {QStringLiteral("version"), appBuildNumber()}; }

AuthService::Fields sendFields(const QString &phone)
{
    return {field(QStringLiteral("type"), QStringLiteral("submit")), field(QStringLiteral("phone"), phone),
            versionField()};
}

AuthService::Fields verifyFields(const QString &phone, const QString &code)
{
    // Goes to the same script as sendFields(); "type" tells the script which of the two steps is
    // meant.
    return {field(QStringLiteral("type"), QStringLiteral("verify")), field(QStringLiteral("phone"), phone),
            field(QStringLiteral("code"), code), versionField()};
}

// The picked image as the single part "pic".
MultipartForm pictureForm(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the profile picture cannot be read");
    // The whole picture is read into memory, so the form does not need the file once this function
    // returns.
    const QByteArray bytes = file.readAll();
    MultipartForm form;
    form.addFile(QStringLiteral("pic"), bytes, QFileInfo(path).fileName(),
                 QMimeDatabase().mimeTypeForFile(path).name());
    return form;
}
} // namespace

AuthService::Fields AuthService::loginFields(const UserLoginParams &params)
{
    // Must stay the same test as the one in login(). If they differed, "with_profile_pic" could
    // say "1" for a request without a picture part, or "0" for one that has it.
    const bool withPicture = params.profilePic && !params.profilePic->isEmpty();
    // Device name and id are sent as empty values, not left out, so the list has the same keys for
    // each login. A missing notification token is treated the same way further down.
    return {field(QStringLiteral("device_name"), QString()),
            field(QStringLiteral("device_id"), QString()),
            field(QStringLiteral("user_tag"), params.userTag),
            versionField(),
            field(QStringLiteral("full_name"), params.fullName),
            field(QStringLiteral("user_auth"), params.userAuth),
            field(QStringLiteral("google_id"), params.googleId),
            field(QStringLiteral("google_token"), params.googleToken),
            field(QStringLiteral("sign_in_method"), params.signInMethod),
            field(QStringLiteral("with_profile_pic"), withPicture ? QStringLiteral("1") : QStringLiteral("0")),
            field(QStringLiteral("notification_token"), params.notificationToken.value_or(QString()))};
}

QCoro::Task<HttpResponse> AuthService::sendCode(QString phone)
{
    // The body is a named local, so it lives in the coroutine frame until the answer has arrived.
    const RequestBody body = RequestBody::form(sendFields(phone));
    const HttpResponse response = co_await client().post(kPhoneScript, body);
    co_return response;
}

QCoro::Task<HttpResponse> AuthService::verifyCode(QString phone, QString code)
{
    const RequestBody body = RequestBody::form(verifyFields(phone, code));
    const HttpResponse response = co_await client().post(kPhoneScript, body);
    co_return response;
}

QCoro::Task<HttpResponse> AuthService::login(UserLoginParams params)
{
    const Fields fields = loginFields(params);
    // A path that is present but empty counts as no picture and takes the plain form.
    if (!params.profilePic || params.profilePic->isEmpty()) {
        const RequestBody body = RequestBody::form(fields);
        const HttpResponse response = co_await client().post(kLoginScript, body);
        co_return response;
    }
    // The query is written into the path so that its order is kept.
    const MultipartForm form = pictureForm(*params.profilePic);
    // The script gets the same fields as in the plain form, here as the query because the
    // multipart body holds only the picture. "with_profile_pic" is "1" on this path.
    const QString path = withOrderedQuery(kLoginScript, fields);
    const HttpResponse response = co_await client().postMultipart(path, form);
    co_return response;
}

QCoro::Task<HttpResponse> AuthService::deviceLogin(CheckDeviceStatusParams params)
{
    // The query is written into the path so its fields keep their order.
    QUrlQuery query;
    // QUrlQuery keeps items in the order they were added, so these four lines fix the order on the
    // wire.
    query.addQueryItem(QStringLiteral("type"), QStringLiteral("submit"));
    query.addQueryItem(QStringLiteral("user_tag"), params.userTag);
    query.addQueryItem(QStringLiteral("token_id"), params.tokenId);
    query.addQueryItem(QStringLiteral("token"), params.token);
    // FullyEncoded keeps the values valid inside the path; a space in one is sent as "%20".
    const QString path = kDeviceScript + QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
    const HttpResponse response = co_await client().get(path);
    co_return response;
}
