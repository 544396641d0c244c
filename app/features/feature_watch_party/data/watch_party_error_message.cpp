/*
 * Turns the exception of a failed party call into an error code or into text for the user. Both
 * entry points rethrow the exception_ptr to learn its type; for HTTP failures they read the answer
 * body through the same helper, objectBodyOf. The code serves callers that must branch, the text
 * those that must show something.
 */
#include "app/features/feature_watch_party/data/watch_party_error_message.h"

#include "platform/http_exception.h"
#include "platform/json_value.h"
#include "toolkit/async.h"
#include "app/core/api/v2_service_support.h"

#include <QStringList>

#include <array>
#include <utility>

namespace {
// In the order the codes are tested.
const std::array<std::pair<const char *, const char *>, 11> &partyErrorTexts()
{
    // Built once, on first use, and handed out by reference. A row added here needs the 11 raised
    // in this type and in the return type.
    static const std::array<std::pair<const char *, const char *>, 11> rows{{
        {"WATCH_PARTY_ALREADY_ACTIVE",
         "هر حساب فقط یک جلسه تماشای دو نفره فعال می‌تواند داشته باشد. ابتدا از جلسه قبلی خارج شوید."},
        {"WATCH_PARTY_FULL", "اتاق پر است."},
        {"WATCH_PARTY_ENDED", "این اتاق به پایان رسیده است."},
        {"WATCH_PARTY_NOT_FOUND", "کد دعوت پیدا نشد. از میزبان کد جدید بگیرید."},
        {"SUBSCRIPTION_REQUIRED", "برای تماشای گروهی اشتراک فعال لازم است."},
        {"WATCH_PARTY_QUOTA_EXHAUSTED",
         "سهمیه دقیقه تماشای چندنفره در این دوره اشتراک تمام شده است. برای ادامه، اشتراک مناسب تهیه کنید."},
        {"DEVICE_LIMIT_REACHED", "این دستگاه برای تماشا ثبت نشده است. یک‌بار از حساب خارج و دوباره وارد شوید."},
        {"PIN_INVALID", "پروفایل قفل است. ابتدا PIN را وارد کنید."},
        {"PROFILE_LOCKED", "پروفایل قفل است. ابتدا PIN را وارد کنید."},
        {"PROFILE_REQUIRED", "پروفایل فعال انتخاب نشده است."},
        {"INTERNAL_ERROR", "خطای سرور. اگر تازه به‌روزرسانی کردید، یک‌بار بک‌اند را ری‌استارت کنید."},
    }};
    return rows;
}

std::optional<QString> codeOfBody(const QVariantMap &body)
{
    for (const QString &key : {QStringLiteral("error_code"), QStringLiteral("errorCode")}) {
        const QVariant value = body.value(key);
        // A null value counts as absent, so {"error_code": null, "errorCode": "X"} gives "X".
        if (value.isValid() && !value.isNull())
            return JsonValue::textForm(value);
    }
    return std::nullopt;
}

std::optional<QVariantMap> objectBodyOf(const HttpException &error)
{
    if (!error.hasResponse())
        return std::nullopt;
    const QVariant body = error.responseData();
    if (JsonValue::kindOf(body) != JsonValue::Kind::Map)
        return std::nullopt;
    return body.toMap();
}

// A list of messages is joined line by line: ["a", "b"] gives "a", a line break, "b". An entry
// without a text form adds an empty line.
std::optional<QString> serverMessageOf(const QVariantMap &body)
{
    const QVariant message = body.value(QStringLiteral("message"));
    if (!message.isValid() || message.isNull())
        return std::nullopt;
    if (JsonValue::kindOf(message) == JsonValue::Kind::List) {
        QStringList lines;
        for (const QVariant &line : message.toList())
            lines << JsonValue::textForm(line).value_or(QString());
        return lines.join(QLatin1Char('\n'));
    }
    return JsonValue::textForm(message);
}

// Goes from the most specific wording to the least: known code, server message, status 500, kind
// of connection failure, then the exception's own text. A body that is not an object skips the
// first three.
QString httpErrorMessage(const HttpException &error)
{
    if (const std::optional<QVariantMap> body = objectBodyOf(error)) {
        const std::optional<QString> code = codeOfBody(*body);
        if (code) {
            for (const auto &[known, text] : partyErrorTexts()) {
                if (*code == QLatin1String(known))
                    return QString::fromUtf8(text);
            }
        }
        const std::optional<QString> message = serverMessageOf(*body);
        // An answer with an unknown code ends here too, and an empty message is passed over in
        // favour of the texts below.
        if (message && !message->isEmpty())
            return *message;
        if (error.statusCode() == 500)
            return QStringLiteral("خطای سرور (۵۰۰). لطفاً چند لحظه بعد دوباره تلاش کنید.");
    }
    switch (error.kind()) {
    case HttpErrorKind::connectionTimeout:
    case HttpErrorKind::receiveTimeout:
        return QStringLiteral("اتصال به سرور زمان‌بر شد. دوباره تلاش کنید.");
    case HttpErrorKind::connectionError:
        return QStringLiteral("خطا در اتصال به سرور.");
    default:
        return QString::fromUtf8(error.what());
    }
}
} // namespace

std::optional<QString> watchPartyErrorCodeOf(std::exception_ptr error)
{
    // A null pointer must be caught before std::rethrow_exception, which has no defined behaviour
    // for it.
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const HttpException &http) {
        if (const std::optional<QVariantMap> body = objectBodyOf(http))
            return codeOfBody(*body);
    } catch (...) {
    }
    return std::nullopt;
}

// A null error gives empty text; otherwise the type of the failure picks the source of the
// wording.
QString watchPartyErrorMessage(std::exception_ptr error)
{
    if (!error)
        return QString();
    try {
        std::rethrow_exception(error);
    } catch (const HttpException &http) {
        return httpErrorMessage(http);
    } catch (const ServiceStateError &state) {
        return state.message();
    } catch (...) {
        return describeException(std::current_exception());
    }
}
