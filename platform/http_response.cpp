#include "platform/http_response.h"

#include <QJsonArray>
#include <QJsonDocument>

QJsonValue HttpResponse::decodeJson(const QByteArray &body)
{
    if (body.trimmed().isEmpty())
        return QJsonValue(QJsonValue::Null);
    // Wrapped in an array so that bare strings and numbers parse as well.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson("[" + body + "]", &error);
    if (error.error == QJsonParseError::NoError && document.isArray() && document.array().size() == 1)
        return document.array().at(0);
    return QJsonValue(QString::fromUtf8(body));
}
