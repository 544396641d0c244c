#include "platform/http_exception.h"

#include "platform/json_value.h"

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
    return QStringLiteral("unknown");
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
    return readServerField(data, QStringLiteral("error_code"), QStringLiteral("errorCode"));
}
