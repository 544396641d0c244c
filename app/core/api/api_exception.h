#pragma once

#include <QString>

#include <exception>
#include <string>

// A failure with a message meant for the user, raised by the AI assistant
// from stream errors and error answers. The status tells the caller what to
// show (402 missing AI credit, 403 missing subscription, else the message).
class ApiException : public std::exception
{
public:
    ApiException(int statusCode, QString message);

    int statusCode() const { return m_statusCode; }
    QString message() const { return m_message; }

    // "ApiException(<status>): <message>"
    QString toString() const;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    int m_statusCode;
    QString m_message;
    std::string m_what;
};
