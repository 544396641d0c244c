#pragma once

#include <QString>
#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>

// A keychain operation that the system refused or could not carry out.
class KeychainError : public std::runtime_error
{
public:
    explicit KeychainError(const QString &what) : std::runtime_error(what.toStdString()) {}
};

// The system keychain as the app uses it: UTF-8 text items by key, under one
// service name. Every operation throws KeychainError on failure; reading a
// key that holds nothing answers absent rather than failing, and so does
// deleting it.
class Keychain
{
public:
    virtual ~Keychain() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};
