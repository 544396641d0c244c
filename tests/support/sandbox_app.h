#pragma once

#include "tests/support/fake_keychain.h"
#include "tests/support/sandbox.h"
#include "tests/support/temp_key_value_store.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

// The app's core services talking to sandbox base 0, as the v2 service
// integration tests use them: a fresh key-value file, a fresh registry over an
// in-memory keychain, the v2 client initialised on the sandbox's API, and the
// sandbox's log, answers and demo state reset. Ends with the object.
class SandboxApp
{
public:
    SandboxApp();
    ~SandboxApp();

    struct Session
    {
        QString accessToken;
        QString refreshToken;
        QString userId;
    };
    // A session the sandbox knows, saved as a sign-in saves it, with the
    // device "dev-sandbox" and, when given, a selected profile.
    Session signIn(std::optional<QString> profileId = QStringLiteral("pf_1001"), const QJsonObject &options = {});

    // The requests logged for an exact path (with "/api").
    QJsonArray requests(const QString &path) const;
    int count(const QString &path) const { return int(requests(path).size()); }

    FakeKeychain &keychain() { return *m_keychain; }

private:
    std::unique_ptr<TempKeyValueStore> m_store;
    std::shared_ptr<FakeKeychain> m_keychain;
};
