/*
 * Formats the failure text once, at construction; m_what is declared last, so toString() reads
 * members already set.
 */
#include "app/core/api/api_exception.h"

ApiException::ApiException(int statusCode, QString message)
    : m_statusCode(statusCode), m_message(std::move(message)), m_what(toString().toStdString())
{
}

QString ApiException::toString() const
{
    return QStringLiteral("ApiException(") + QString::number(m_statusCode) + QStringLiteral("): ") + m_message;
}
