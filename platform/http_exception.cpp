/*
 * Builds the exceptions of failed requests and reads what the server said about the failure. The
 * constructor composes the what() text once; badResponse and fromOtherError lead into it from a
 * refused status and from a foreign exception. serverMessage and errorCode search the decoded
 * answer through readServerField. answerExcerptForLog is separate: it cuts a body to a short text
 * and blanks what its credential patterns match.
 */
#include "platform/http_exception.h"

#include "platform/json_value.h"

#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

QString httpErrorKindName(HttpErrorKind kind)
{
    switch (kind) {
    case HttpErrorKind::connectionTimeout:
        return QStringLiteral("connectionTimeout");
    case HttpErrorKind::sendTimeout:
        return QStringLiteral("sendTimeout");
    case HttpErrorKind::receiveTimeout:
        return QStringLiteral("receiveTimeout");
    case HttpErrorKind::badCertificate:
        return QStringLiteral("badCertificate");
    case HttpErrorKind::badResponse:
        return QStringLiteral("badResponse");
    case HttpErrorKind::cancel:
        return QStringLiteral("cancel");
    case HttpErrorKind::connectionError:
        return QStringLiteral("connectionError");
    case HttpErrorKind::unknown:
        return QStringLiteral("unknown");
    }
    // Reached only by a value outside the enum. Without a default label the compiler can warn when
    // a new kind is not handled above.
    return QStringLiteral("unknown");
}

namespace {
// The length of the whole UTF-8 characters at the start of `bytes`.
qsizetype wholeCharacters(const QByteArray &bytes)
{
    qsizetype end = bytes.size();
    // Step back over at most three continuation bytes to the last lead byte.
    qsizetype lead = end - 1;
    while (lead >= 0 && end - lead <= 4 && (uchar(bytes.at(lead)) & 0xC0) == 0x80)
        --lead;
    // Empty input, or nothing but continuation bytes: there is no lead byte to judge by, so the
    // length stays.
    if (lead < 0)
        return end;
    const uchar first = uchar(bytes.at(lead));
    // The lead byte tells how long its character is. For 61 E2 82, `lead` is 1 and three bytes are
    // needed but only two are there, so the result is 1 and the cut character is dropped.
    const qsizetype needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return end - lead < needed ? lead : end;
}
}

QString answerExcerptForLog(const QByteArray &body, int maxBytes)
{
    QByteArray head = body.left(std::max(0, maxBytes));
    head.truncate(wholeCharacters(head));
    QString text = QString::fromUtf8(head);

    static const QString blank = QStringLiteral("…");
    // Whole credentials first, then the values of credential fields:
    // "access_token": "…", refresh_token=…, "pin": 1234 (a value may be cut
    // off by the excerpt's end).
    static const QRegularExpression signedToken(QStringLiteral(R"(eyJ[\w-]+\.[\w-]*(?:\.[\w-]*)?)"));
    text.replace(signedToken, blank);
    static const QRegularExpression bearer(QStringLiteral(R"(\b(bearer|basic)\s+[\w.~+/=-]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Has to run before the field pattern, whose unquoted value ends at a space. In
    // "Authorization: Bearer abc" that pattern alone would blank the word Bearer and leave abc.
    text.replace(bearer, QStringLiteral("\\1 ") + blank);
    static const QRegularExpression field(
        QStringLiteral(R"(("?[\w-]*(?:token|secret|password|passwd|pin|otp|authorization|cookie|api_?key)[\w-]*"?\s*[:=]\s*)(?:"(?:[^"\\]|\\.)*"?|[^\s,&;}\]]+))"),
        QRegularExpression::CaseInsensitiveOption);
    // The name is kept and the value becomes a quoted mark: "pin": 1234 turns into "pin": "…". A
    // listed word inside a longer name is enough, so token_type is blanked too.
    text.replace(field, QStringLiteral("\\1\"") + blank + QLatin1Char('"'));
    return text;
}

HttpException::HttpException(HttpErrorKind kind, const QString &message, const RequestOptions &request,
                             std::optional<HttpResponse> response, const QString &cause)
    : m_kind(kind), m_message(message), m_cause(cause), m_request(request)
{
    if (response)
        m_response = std::make_shared<const HttpResponse>(std::move(*response));
    // No URL here: a query may carry values that do not belong in a log.
    QString text = QStringLiteral("HttpException(%1").arg(httpErrorKindName(kind));
    if (m_response)
        text += QStringLiteral(", %1").arg(m_response->statusCode);
    text += QStringLiteral("): ") + message;
    // fromOtherError passes the same text as message and cause; the comparison keeps it from
    // appearing twice.
    if (!cause.isEmpty() && cause != message)
        text += QStringLiteral(" (") + cause + QLatin1Char(')');
    m_what = text.toStdString();
}

HttpException HttpException::badResponse(const HttpResponse &response)
{
    return HttpException(HttpErrorKind::badResponse,
                         QStringLiteral("The server answered with status %1").arg(response.statusCode),
                         response.request, response);
}

// Rethrowing is how the type behind the pointer is found, so `error` must not be null. An
// HttpException comes back as it was, with its own kind and request; `request` is used only for
// the others.
HttpException HttpException::fromOtherError(std::exception_ptr error, const RequestOptions &request)
{
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const HttpException &e) {
        return e;
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("unknown failure");
    }
    return HttpException(HttpErrorKind::unknown, text, request, std::nullopt, text);
}

std::optional<int> HttpException::statusCode() const
{
    if (!m_response)
        return std::nullopt;
    return m_response->statusCode;
}

QVariant HttpException::responseData() const
{
    if (!m_response)
        return QVariant::fromValue(nullptr);
    return m_response->data;
}

namespace {
// The snake name is tried first, and an empty text counts as absent, so the camel name still gets
// its turn. A number is returned as text, 1001 as "1001", with at most 15 significant digits.
QString fieldText(const QVariantMap &object, const QString &snakeName, const QString &camelName)
{
    for (const QString &name : {snakeName, camelName}) {
        const QVariant value = object.value(name);
        switch (JsonValue::kindOf(value)) {
        case JsonValue::Kind::Text:
            if (!value.toString().isEmpty())
                return value.toString();
            break;
        case JsonValue::Kind::Integer:
        case JsonValue::Kind::Real:
            return QString::number(value.toDouble(), 'g', 15);
        default:
            break;
        }
    }
    return QString();
}
}

QString HttpException::readServerField(const QVariant &data, const QString &snakeName, const QString &camelName)
{
    const QVariantMap top = JsonValue::objectIn(data).value_or(QVariantMap());
    QString found = fieldText(top, snakeName, camelName);
    // The top level wins, then "data", then "error". For {"message": "", "error": {"message":
    // "Expired"}} the first two give nothing and the result is "Expired". An envelope that is not
    // an object is passed over.
    for (const QString &envelope : {QStringLiteral("data"), QStringLiteral("error")}) {
        if (!found.isEmpty())
            break;
        const QVariant inner = top.value(envelope);
        if (JsonValue::kindOf(inner) == JsonValue::Kind::Map)
            found = fieldText(inner.toMap(), snakeName, camelName);
    }
    return found;
}

QString HttpException::serverMessage() const
{
    if (!m_response)
        return QString();
    QVariant data = m_response->data;
    // A response may carry a body that was not decoded, so it is decoded here on demand.
    if (JsonValue::isNull(data) && !m_response->body.isEmpty())
        data = JsonValue::decodeBody(m_response->body);
    return readServerField(data, QStringLiteral("message"), QStringLiteral("message"));
}

QString HttpException::errorCode() const
{
    if (!m_response)
        return QString();
    QVariant data = m_response->data;
    if (JsonValue::isNull(data) && !m_response->body.isEmpty())
        data = JsonValue::decodeBody(m_response->body);
    // The code is text even when the server sends a number: {"error_code": 42} gives "42".
    return readServerField(data, QStringLiteral("error_code"), QStringLiteral("errorCode"));
}
