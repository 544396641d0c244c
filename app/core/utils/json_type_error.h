#pragma once

#include <QString>
#include <stdexcept>

// Raised by a record reader when a JSON value has a type the record does not
// accept (a number where text is required, an object where a list is). The
// reader builds nothing partial; the caller turns it into its own failure.
class JsonTypeError : public std::runtime_error
{
public:
    explicit JsonTypeError(const QString &message) : std::runtime_error(message.toStdString()) {}

    QString message() const { return QString::fromUtf8(what()); }
};
