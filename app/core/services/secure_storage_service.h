#pragma once

#include "platform/keychain.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// The app's credentials in the system keychain. Each credential is a secure
// pair: a keychain item, and a key-value store key that holds an encrypted
// copy while the keychain cannot be written (older versions kept the
// credential itself there). Reads prefer the keychain and move whatever is
// still found under the store key into it.
//
// Fallback values are "v2:" + base64(IV) + ":" + base64(ciphertext), AES-256
// in CBC mode with PKCS7 padding and a fresh random IV for every value. Text
// without the prefix was written by older versions under a fixed IV and is
// only read.
//
// Nothing here throws. A memory copy of what the keychain holds saves a
// keychain round trip per request.
class SecureStorageService
{
public:
    // The secure pairs: keychain key and store key.
    static inline const QString authTokenKey = QStringLiteral("secure_auth_token");
    static inline const QString authTokenFallback = QStringLiteral("sec_auth_token");
    static inline const QString refreshTokenKey = QStringLiteral("secure_refresh_token");
    static inline const QString refreshTokenFallback = QStringLiteral("sec_refresh_token");
    static inline const QString userTagKey = QStringLiteral("secure_user_tag");
    static inline const QString userTagFallback = QStringLiteral("sec_user_tag");
    static inline const QString userAuthKey = QStringLiteral("secure_user_auth");
    static inline const QString userAuthFallback = QStringLiteral("sec_user_auth");
    static inline const QString deviceIdKey = QStringLiteral("secure_device_id");
    static inline const QString deviceIdFallback = QStringLiteral("sec_device_id");
    static inline const QString tokenExpiryKey = QStringLiteral("secure_token_expiry");
    static inline const QString tokenExpiryFallback = QStringLiteral("sec_token_expiry");
    static inline const QString profilePinTokenKey = QStringLiteral("secure_profile_pin_token");
    static inline const QString profilePinTokenFallback = QStringLiteral("v2_profile_pin_token");
    static inline const QString profilePinUntilKey = QStringLiteral("secure_profile_pin_until");
    static inline const QString profilePinUntilFallback = QStringLiteral("v2_profile_pin_until");

    explicit SecureStorageService(std::shared_ptr<Keychain> keychain);


    QCoro::Task<std::optional<QString>> readSecure(QString fallbackKey, QString keychainKey);
    // True when the keychain took the value; false when it went to the
    // encrypted fallback (or was lost because encryption failed).
    QCoro::Task<bool> writeSecure(QString fallbackKey, QString keychainKey, QString value);
    QCoro::Task<> deletePair(QString keychainKey, QString fallbackKey);
    QCoro::Task<> clearAll();
    QCoro::Task<> saveAccessToken(QString token);

    QCoro::Task<std::optional<QString>> keychainRead(QString key);
    QCoro::Task<bool> keychainWrite(QString key, QString value);
    QCoro::Task<> keychainDelete(QString key);

    std::optional<QString> encryptFallback(const QString &value);
    std::optional<QString> decryptFallback(const QString &stored);

    // Replaces the keychain (tests) and forgets the memory copy.
    void setKeychain(std::shared_ptr<Keychain> keychain);

private:
    void ensureCipher();

    std::shared_ptr<Keychain> m_keychain;
    QByteArray _key;
    QByteArray m_legacyIv;
    bool m_initialised = false;
    // What the keychain is known to hold, by keychain key.
    QHash<QString, QString> m_memoryCopy;
    // A read failed this run: later reads use the encrypted copies only.
    bool m_keychainUnavailable = false;
    // Expires with the service: a call still waiting for the keychain when
    // the service is replaced finishes without touching it.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};
