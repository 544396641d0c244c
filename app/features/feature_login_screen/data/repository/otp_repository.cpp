/*
 * Turns each sign-in or television-link request into one DataState, whichever server generation
 * answers it. The public operations read useV2Api() and hand over to a v2 or a legacy coroutine,
 * which awaits its service call and keeps what was thrown as a Failure, a text or an
 * exception_ptr. The code after the handlers turns that, or the answer, into a message or a model
 * with the help of the unnamed-namespace functions. The order of those checks decides which text
 * the user sees. The v2 log-in also writes the user's keys, one awaited write after another.
 */
#include "app/features/feature_login_screen/data/repository/otp_repository.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_auth_service.h"
#include "app/core/api/v2_profiles_service.h"
#include "app/core/config/api_mode.h"
#include "app/core/services/local_store.h"
#include "app/core/services/secure_storage_service.h"
#include "app/core/services/stored_keys.h"
#include "app/core/services/user_info_service.h"
#include "app/core/utils/record_json.h"
#include "app/features/feature_login_screen/data/data_source/auth_service.h"
#include "platform/http_exception.h"
#include "platform/json_value.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QHash>

namespace {
// (Built here: g++ 12 mishandles a braced temporary in a co_return.)
template<typename T>
DataState<T> succeeded(T value)
{
    return DataSuccess<T>{std::move(value)};
}

// Gives the text with outer blanks cut, or nothing, so that callers can fall back with value_or.
// An absent key arrives as an invalid QVariant and leaves at the first test, as does a JSON null;
// "  " leaves after trimming, while " Expired " gives "Expired".
std::optional<QString> nonBlank(const QVariant &value)
{
    if (!value.isValid() || JsonValue::isNull(value))
        return std::nullopt;
    const std::optional<QString> text = JsonValue::textForm(value);
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// What a failed request carries: the answer's body and status, when it got
// an answer.
struct Failure
{
    QVariant body;
    std::optional<int> status;
    QString statusText;
    QString description;
};

// Copies everything out of the exception, because the coroutines choose their message after the
// catch block has ended and the exception object may be gone. statusText stays empty when the
// request got no answer.
Failure failureOf(const HttpException &error)
{
    Failure failure;
    failure.body = error.responseData();
    failure.status = error.statusCode();
    if (const HttpResponse *response = error.response())
        failure.statusText = response->statusMessage;
    failure.description = OTPRepsitoryImpl::describeRequestFailure(error);
    return failure;
}

// An empty optional equals no number, so a request without an answer does not count as
// unavailable.
bool isUnavailableStatus(const std::optional<int> &status) { return status == 502 || status == 503; }

// A legacy code answer with status 200.
DataState<OTPModel> readLegacyCodeAnswer(const QVariant &body)
{
    const std::optional<QVariantMap> map = OTPRepsitoryImpl::readJsonMap(body);
    if (!map)
        return DataFailed(OTPRepsitoryImpl::invalidAnswerMessage);
    OTPModel model;
    try {
        model = OTPModel::fromJson(*map);
    } catch (const std::exception &) {
        return DataFailed(OTPRepsitoryImpl::invalidAnswerMessage);
    }
    // A 200 can still carry a refusal: the status inside the body decides. The match is on the
    // exact word "error", and a missing message gives a failure with empty text.
    if (model.status == QStringLiteral("error"))
        return DataFailed(model.message.value_or(QString()));
    return DataSuccess<OTPModel>{model};
}

DataState<OTPModel> v2SendAnswer(const OTPModel &model)
{
    if (model.status == QStringLiteral("error"))
        return DataFailed(model.message.value_or(QString()));
    return DataSuccess<OTPModel>{model};
}

// A failed v2 verify: the server's error code in front of its message, so
// the screen can match it.
QString v2VerifyFailureMessage(const Failure &failure)
{
    // Falls back to the client's description when the body has no usable message. The code is
    // tested before the status, so a 503 that names an error code still reaches the screen with
    // it: code "E1" and message "Wait" give "E1 Wait". Without a code, 502 or 503 becomes the
    // general unavailable text.
    const QString message = OTPRepsitoryImpl::messageOf(failure.body).value_or(failure.description.trimmed());
    const std::optional<QString> code = OTPRepsitoryImpl::errorCodeOf(failure.body);
    if (code)
        return *code + QLatin1Char(' ') + message;
    if (isUnavailableStatus(failure.status))
        return OTPRepsitoryImpl::serverUnavailableMessage;
    return message.isEmpty() ? failure.description : message;
}

// Unlike in the verify message, the status goes first here: a 503 gives the unavailable text even
// when its body has a message, and an error code is not looked at.
QString v2LoginFailureMessage(const Failure &failure)
{
    if (isUnavailableStatus(failure.status))
        return OTPRepsitoryImpl::serverUnavailableMessage;
    const QString message = OTPRepsitoryImpl::messageOf(failure.body).value_or(failure.description.trimmed());
    return message.isEmpty() ? OTPRepsitoryImpl::connectionFailedMessage : message;
}

QString thrownText(std::exception_ptr error)
{
    const QString text = describeException(error).trimmed();
    return text.isEmpty() ? OTPRepsitoryImpl::connectionFailedMessage : text;
}

// The legacy log-in answer with status 200: a JSON text (or an object the
// client already decoded) holding the user. Throws when it is neither.
UserLoginModel readLegacyUser(const QVariant &body)
{
    std::optional<QVariantMap> map;
    if (body.typeId() == QMetaType::QVariantMap)
        map = body.toMap();
    else if (body.typeId() == QMetaType::QString)
        map = JsonValue::decodeObject(body.toString().toUtf8());
    if (!map)
        throw std::runtime_error("the log-in answer is not a user object");
    return UserLoginModel::fromJson(*map);
}
DataState<UserLoginModel> legacyLoginAnswer(const HttpResponse &response)
{
    if (response.statusCode != 200)
        return DataFailed(response.statusMessage);
    // The throw of readLegacyUser and whatever the model throws meet in one handler, so a
    // malformed user answer becomes a failed DataState instead of escaping into the coroutine.
    try {
        return DataSuccess<UserLoginModel>{readLegacyUser(response.data)};
    } catch (...) {
        return DataFailed(OTPRepsitoryImpl::legacyLoginFailedMessage);
    }
}
} // namespace

OTPRepsitoryImpl::OTPRepsitoryImpl(std::shared_ptr<AuthService> legacy) : m_legacy(std::move(legacy)) {}

std::optional<QVariantMap> OTPRepsitoryImpl::readJsonMap(const QVariant &body)
{
    switch (body.typeId()) {
    case QMetaType::QVariantMap:
        return body.toMap();
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantHash hash = body.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    case QMetaType::QString: {
        const QString text = body.toString().trimmed();
        if (text.isEmpty())
            return std::nullopt;
        return JsonValue::decodeObject(text.toUtf8());
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> OTPRepsitoryImpl::messageOf(const QVariant &body)
{
    const std::optional<QVariantMap> map = readJsonMap(body);
    if (!map)
        return std::nullopt;
    return nonBlank(map->value(QStringLiteral("message")));
}

std::optional<QString> OTPRepsitoryImpl::errorCodeOf(const QVariant &body)
{
    const std::optional<QVariantMap> map = readJsonMap(body);
    if (!map)
        return std::nullopt;
    // The camel-case key is read only when the snake-case one is absent.
    const QString key = map->contains(QStringLiteral("error_code")) ? QStringLiteral("error_code")
                                                                     : QStringLiteral("errorCode");
    // Presence decides, not content: {"error_code": null, "errorCode": "E1"} gives nothing, since
    // the null is read and the second key is not tried.
    return nonBlank(map->value(key));
}

QString OTPRepsitoryImpl::describeRequestFailure(const HttpException &error)
{
    // The two-argument form of arg fills both places in one pass, so a "%2" inside the kind name
    // stays text. With chained calls it would be taken for a place to fill.
    QString text = QStringLiteral("HttpException [%1]: %2").arg(error.kindName(), error.message());
    if (const std::optional<int> status = error.statusCode())
        text += QStringLiteral(" (status code of %1)").arg(*status);
    return text;
}

// The parameters come by value, here and in the methods below, because a coroutine keeps a
// reference without its target, and the caller's string may be gone when it resumes. The switch is
// read once per call, so a request finishes on the path it started on.
QCoro::Task<DataState<OTPModel>> OTPRepsitoryImpl::sendCode(QString phone)
{
    if (useV2Api())
        co_return co_await v2Send(phone);
    co_return co_await legacyCodeRequest(false, QString(), phone);
}

QCoro::Task<DataState<OTPModel>> OTPRepsitoryImpl::verifyCode(QString code, QString phone)
{
    if (useV2Api())
        co_return co_await v2Verify(code, phone);
    // This helper takes the code before the phone, while the services called further down take the
    // phone first. All are QStrings, so the compiler does not catch a swap.
    co_return co_await legacyCodeRequest(true, code, phone);
}

QCoro::Task<DataState<UserLoginModel>> OTPRepsitoryImpl::login(UserLoginParams params)
{
    if (useV2Api())
        co_return co_await v2Login(params);
    co_return co_await legacyLogin(params);
}

QCoro::Task<DataState<OTPModel>> OTPRepsitoryImpl::v2Send(QString phone)
{
    std::optional<OTPModel> model;
    std::optional<QString> failure;
    try {
        model = co_await locator().get<V2AuthService>().requestOtp(phone);
    } catch (const HttpException &error) {
        failure = describeRequestFailure(error);
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    // Past this test no exception was caught, so model holds a value and may be dereferenced. The
    // other request methods rely on the same order.
    if (failure)
        co_return DataFailed(*failure);
    co_return v2SendAnswer(*model);
}

QCoro::Task<DataState<OTPModel>> OTPRepsitoryImpl::v2Verify(QString code, QString phone)
{
    std::optional<OTPModel> model;
    std::optional<Failure> failure;
    std::exception_ptr thrown;
    try {
        model = co_await locator().get<V2AuthService>().verifyOtp(phone, code);
    } catch (const HttpException &error) {
        failure = failureOf(error);
    } catch (...) {
        thrown = std::current_exception();
    }
    if (failure)
        co_return DataFailed(v2VerifyFailureMessage(*failure));
    if (thrown)
        co_return DataFailed(describeException(thrown));
    co_return succeeded(*model);
}

QCoro::Task<DataState<OTPModel>> OTPRepsitoryImpl::legacyCodeRequest(bool verify, QString code, QString phone)
{
    std::optional<HttpResponse> response;
    std::optional<Failure> failure;
    std::exception_ptr thrown;
    try {
        if (verify)
            response = co_await m_legacy->verifyCode(phone, code);
        else
            response = co_await m_legacy->sendCode(phone);
    } catch (const HttpException &error) {
        failure = failureOf(error);
    } catch (...) {
        thrown = std::current_exception();
    }
    // The cases run from least to most information: an unexpected exception, a request without an
    // answer, a 200 the client rejected, then the other statuses. The missing status must be
    // handled before the last case, or a verify would fail with an empty status text.
    if (thrown)
        co_return DataFailed(describeException(thrown));
    if (failure && !failure->status)
        co_return DataFailed(failure->description);
    // A 200 answer the client could not read as JSON is an unreadable answer,
    // not a failed status.
    if (failure && failure->status == 200)
        co_return readLegacyCodeAnswer(failure->body);
    // Either failure or response holds a value by now, so response is read only when failure is
    // unset. Example: a 404 "Not Found" with {"message": "No such user"} fails a send with "No
    // such user" and a verify with "Not Found".
    if (failure || response->statusCode != 200) {
        const QVariant body = failure ? failure->body : response->data;
        const QString statusText = failure ? failure->statusText : response->statusMessage;
        // A failed verify names only the status; a failed send prefers the
        // server's own words.
        if (verify)
            co_return DataFailed(statusText);
        co_return DataFailed(messageOf(body).value_or(statusText));
    }
    co_return readLegacyCodeAnswer(response->data);
}

QCoro::Task<DataState<UserLoginModel>> OTPRepsitoryImpl::v2Login(UserLoginParams params)
{
    std::optional<UserLoginModel> user;
    std::optional<Failure> failure;
    std::exception_ptr thrown;
    try {
        user = co_await locator().get<V2AuthService>().fetchCurrentUser(params.fullName);
    } catch (const HttpException &error) {
        failure = failureOf(error);
    } catch (...) {
        thrown = std::current_exception();
    }
    if (failure)
        co_return DataFailed(v2LoginFailureMessage(*failure));
    if (thrown)
        co_return DataFailed(thrownText(thrown));

    // Everything below runs only for a fetched user, so a failed request leaves the stored keys as
    // they were.
    const UserLoginModel model = *user;
    auto &secure = locator().get<SecureStorageService>();
    if (model.hasAccessToken()) {
        co_await secure.saveAccessToken(*model.accessToken);
        co_await secure.writeSecure(SecureStorageService::userTagFallback, SecureStorageService::userTagKey,
                                    model.userTag.value_or(QString()));
    }
    // In this order; the optional keys are left as they were when the
    // account does not name them.
    co_await localStoreWrite(StoredKeys::userTag, model.userTag.value_or(QString()));
    // A missing text is stored as empty instead of being skipped, so that an earlier user's value
    // does not survive under this key; the tag and the full name follow the same rule.
    co_await localStoreWrite(StoredKeys::userStatus, model.userStatus.value_or(QString()));
    co_await localStoreWrite(StoredKeys::fullName, model.fullName.value_or(QString()));
    co_await localStoreWrite(StoredKeys::logined, true);
    co_await localStoreWrite(StoredKeys::userLogined, true);
    if (model.userAuth)
        co_await localStoreWrite(StoredKeys::userAuth, *model.userAuth);
    if (model.timeOutPremium)
        co_await storePremiumExpiry(*model.timeOutPremium);
    if (model.downloadMax)
        co_await localStoreWrite(StoredKeys::downloadMax, *model.downloadMax);
    // Written on each stored log-in, also as false, and derived from the status alone: "premium"
    // gives true, while "Premium" or no status gives false and replaces an earlier true.
    co_await localStoreWrite(StoredKeys::isPremium, model.userStatus == QStringLiteral("premium"));
    co_return succeeded(model);
}

QCoro::Task<DataState<UserLoginModel>> OTPRepsitoryImpl::legacyLogin(UserLoginParams params)
{
    std::optional<HttpResponse> response;
    std::optional<Failure> failure;
    bool broken = false;
    try {
        response = co_await m_legacy->login(params);
    } catch (const HttpException &error) {
        failure = failureOf(error);
    } catch (...) {
        broken = true;
    }
    // No answer, or a 2xx answer that is not JSON text: the reading failed.
    if (broken || (failure && (!failure->status || (*failure->status >= 200 && *failure->status < 300))))
        co_return DataFailed(legacyLoginFailedMessage);
    // What is left is an answered status outside 2xx: a 403 "Forbidden" fails as "Forbidden", and
    // its body is not searched for a message.
    if (failure)
        co_return DataFailed(failure->statusText);
    co_return legacyLoginAnswer(*response);
}

namespace {
// A device answer that names an error (in any letter case) fails with its
// message.
DataState<RequestDeviceModel> deviceAnswer(const RequestDeviceModel &model)
{
    // A missing status passes as success. Lowering the case makes "ERROR" match too, which the
    // code answers above do not do, and an empty message gets the device text so that the user is
    // not shown a blank.
    if (model.status && model.status->toLower() == QLatin1String("error")) {
        const QString message = model.message.value_or(QString());
        return DataFailed(message.isEmpty() ? OTPRepsitoryImpl::deviceLinkFailedMessage : message);
    }
    return DataSuccess<RequestDeviceModel>{model};
}

// The message of a failed request: the body's "message", else the client's
// own text, else the connection text.
QString deviceRequestFailure(const HttpException &error)
{
    if (const std::optional<QString> message = OTPRepsitoryImpl::messageOf(error.responseData()))
        return *message;
    const QString own = error.message().trimmed();
    return own.isEmpty() ? OTPRepsitoryImpl::connectionFailedMessage : own;
}
} // namespace

QCoro::Task<DataState<RequestDeviceModel>> OTPRepsitoryImpl::checkDeviceStatus(CheckDeviceStatusParams params)
{
    if (useV2Api())
        co_return co_await v2DeviceLink(params);
    co_return co_await legacyDeviceLink(params);
}

QCoro::Task<DataState<RequestDeviceModel>> OTPRepsitoryImpl::v2DeviceLink(CheckDeviceStatusParams params)
{
    // Checked before the request, so a mistyped code costs no round trip. isValidTvCode trims
    // again, which changes nothing after effectiveCode, so the text sent is exactly the text
    // checked.
    const QString code = params.effectiveCode();
    if (!isValidTvCode(code))
        co_return DataFailed(tvCodeNeededMessage);
    std::optional<RequestDeviceModel> model;
    std::optional<QString> failure;
    try {
        model = co_await locator().get<V2TvService>().confirmTvCode(code);
    } catch (const HttpException &error) {
        failure = deviceRequestFailure(error);
    } catch (...) {
        failure = thrownText(std::current_exception());
    }
    if (failure)
        co_return DataFailed(*failure);
    co_return deviceAnswer(*model);
}

QCoro::Task<DataState<RequestDeviceModel>> OTPRepsitoryImpl::legacyDeviceLink(CheckDeviceStatusParams params)
{
    std::optional<HttpResponse> response;
    std::optional<Failure> failure;
    std::optional<QString> failedRequest;
    try {
        response = co_await m_legacy->deviceLogin(params);
    } catch (const HttpException &error) {
        // With an answer, the failure joins the normal path below, since its body may still
        // explain itself. Without one there is no body to read, and the final text is chosen here.
        if (error.hasResponse())
            failure = failureOf(error);
        else
            failedRequest = deviceRequestFailure(error);
    } catch (...) {
        failedRequest = legacyLoginFailedMessage;
    }
    if (failedRequest)
        co_return DataFailed(*failedRequest);
    // Either failure or response is set here. Both are brought to the same three values, so that
    // one set of rules serves a thrown and a returned answer; a missing status becomes 0 and so
    // counts as not 200.
    const QVariant body = failure ? failure->body : response->data;
    const int status = failure ? failure->status.value_or(0) : response->statusCode;
    const QString statusText = failure ? failure->statusText : response->statusMessage;
    const std::optional<QVariantMap> map = readJsonMap(body);
    // Readability is tested before the status: a 502 "Bad Gateway" with an HTML page fails as "Bad
    // Gateway", or as invalidAnswerMessage when the status text is blank.
    if (!map)
        co_return DataFailed(statusText.trimmed().isEmpty() ? invalidAnswerMessage : statusText);
    if (status != 200) {
        if (const std::optional<QString> message = messageOf(*map))
            co_return DataFailed(*message);
        co_return DataFailed(statusText.trimmed().isEmpty() ? deviceLinkFailedMessage : statusText);
    }
    std::optional<RequestDeviceModel> model;
    // When fromJson throws, model stays empty, and that emptiness is the failure signal after the
    // handler.
    try {
        model = RequestDeviceModel::fromJson(*map);
    } catch (...) {
        // A field of the wrong type.
    }
    if (!model)
        co_return DataFailed(legacyLoginFailedMessage);
    co_return deviceAnswer(*model);
}
