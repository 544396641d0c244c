#pragma once

#include "platform/keychain.h"

// The platform's keychain through QtKeychain (the Secret Service on Linux,
// the login keychain on macOS). Items are generic passwords under `service`;
// no plain-text fallback is ever used.
class SystemKeychain : public Keychain
{
public:
    explicit SystemKeychain(QString service);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_service;
};
