#pragma once

#include "app/core/services/seams_session.h"
#include "toolkit/async.h"

#include <QString>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class SecureStorageService;

// The v2 sign-in state. Secrets (access and refresh tokens, the profile PIN
// token and its expiry) live in the secure credential store; plain ids and
// login flags in the key-value store. The access token has no memory copy
// here: it is read from the secure store (which keeps its own) per request.
class V2Session : public SessionPresence
{
public:
    explicit V2Session(std::shared_ptr<SecureStorageService> storage);

    // Single-flight load of the secrets into memory; moves credentials kept
    // in plain keys by older versions into the secure store. Never fails: a
    // failed load is logged and retried by the next call.
    QCoro::Task<> ensureLoaded();

    QCoro::Task<std::optional<QString>> accessToken();
    // Waits for ensureLoaded(); the memory copy, else the stored plain key.
    QCoro::Task<std::optional<QString>> refreshToken();
    // "logined" is true, and "v2_session_present" is true or a refresh token
    // is known.
    bool hasSession() const override;
    std::optional<QString> profileId() const;
    std::optional<QString> profilePinToken() const;
    std::optional<QString> profilePinUntil() const;
    // The profile is the selected one and its PIN token has not expired.
    bool hasValidProfilePin(const QString &profileId) const;

    QCoro::Task<> saveLogin(QString accessToken, QString refreshToken, QString userId, QString deviceId,
                            std::optional<QString> profileId);
    // Selecting another profile drops the PIN token of the previous one.
    QCoro::Task<> selectProfile(QString profileId);
    QCoro::Task<> setProfilePin(QString pinToken, QString profileId, std::optional<QString> pinUntil);
    QCoro::Task<> clearProfilePin();
    // Logout: forgets every credential and login flag.
    QCoro::Task<> clear();
    // Forgets the memory copies and the load, leaving storage as it is.
    QCoro::Task<> resetMemory();

private:
    // True when every secret was read.
    QCoro::Task<bool> loadSecrets();

    std::shared_ptr<SecureStorageService> m_storage;
    SecureStorageService &storage;
    std::optional<QString> m_refreshToken;
    std::optional<QString> m_profilePinToken;
    std::optional<QString> m_profilePinUntil;
    std::optional<SharedTask<bool>> m_load;
    // Tells a load that finished from the one that replaced it.
    quint64 m_loadGeneration = 0;
};

// Signed in by either server generation: a v2 session in v2 mode, or the
// stored "user_logined".
bool hasLoginState();

// A device id for a login or refresh that finds none stored: "lunaveo-" and
// the current time in milliseconds.
QString generatedDeviceId();

// The auth object of the real-time channels: {"token": the access token},
// an empty token when there is none.
QCoro::Task<QVariantMap> v2SocketAuth();
