/*
 * Moves each credential between the keychain and an encrypted copy in the key-value store. A read
 * asks the memory copy, then the keychain, then the store, and a value found only in the store
 * goes back through writeSecure like a new one. The keychain calls suspend, and the service may be
 * destroyed meanwhile, so methods that need members afterwards hold a weak reference to m_life and
 * test it first. The cipher is set up by the first encryption or decryption.
 */
#include "app/core/services/secure_storage_service.h"

#include "app/core/config/security_settings.h"
#include "platform/crypto.h"
#include "platform/debug_log.h"
#include "platform/key_value_store.h"
#include "platform/system_keychain.h"
#include "toolkit/service_registry.h"
#include "app/core/services/local_store.h"

#include <QStringDecoder>

#include <vector>

namespace {
const QString v2Prefix = QStringLiteral("v2:");

// Strict on purpose of the fallback format: a stray character or empty text throws instead of
// being skipped, so text that is not ciphertext ends in decryptFallback's catch block.
QByteArray decodeBase64(const QString &text)
{
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result || text.isEmpty())
        throw CryptoError("invalid base64");
    return *result;
}

// In CBC mode a wrong IV garbles only the first 16 bytes and can leave the padding valid, so this
// check can catch what the decryption lets through.
QString decodeUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs when the result becomes a QString, so hasError() has to be asked after
    // this line. The decoder is stateless, which makes a sequence cut off at the end an error too.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw CryptoError("invalid UTF-8");
    return text;
}

} // namespace

SecureStorageService::SecureStorageService(std::shared_ptr<Keychain> keychain) : m_keychain(std::move(keychain)) {}

void SecureStorageService::setKeychain(std::shared_ptr<Keychain> keychain)
{
    m_keychain = std::move(keychain);
    m_memoryCopy.clear();
    // The failure belonged to the keychain just replaced; the new one gets its own chance.
    m_keychainUnavailable = false;
}

// The store key comes first here and in writeSecure, but second in deletePair. Both are plain
// strings, so a swapped call still compiles.
QCoro::Task<std::optional<QString>> SecureStorageService::readSecure(QString fallbackKey, QString keychainKey)
{
    const std::weak_ptr<int> life = m_life;
    const std::optional<QString> value = co_await keychainRead(keychainKey);
    if (life.expired())
        co_return value;
    auto &store = KeyValueStore::instance();
    // An empty keychain value counts as absent. A non-empty one wins, and the store copy is
    // removed so that an outdated credential cannot come back later.
    if (value && !value->isEmpty()) {
        if (store.contains(fallbackKey))
            store.remove(fallbackKey);
        co_return value;
    }
    if (store.contains(fallbackKey)) {
        const QString stored = localStoreAsText(fallbackKey);
        const std::optional<QString> text = decryptFallback(stored);
        if (text && !text->isEmpty()) {
            if (!m_keychainUnavailable) {
                // Back into the keychain (or into today's encrypted copy).
                co_await writeSecure(fallbackKey, keychainKey, *text);
            } else if (!stored.startsWith(v2Prefix)) {
                // The keychain is out of reach this run; an older form of
                // the copy (plain, or the fixed IV) is still re-encrypted.
                if (const std::optional<QString> encrypted = encryptFallback(*text))
                    store.write(fallbackKey, *encrypted);
            }
            // The caller gets the value even when the move failed. If the encryption failed as
            // well, the store copy was not touched and the next run can try again.
            co_return text;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<bool> SecureStorageService::writeSecure(QString fallbackKey, QString keychainKey, QString value)
{
    const std::weak_ptr<int> life = m_life;
    if (co_await keychainWrite(keychainKey, value)) {
        // Removed only once the keychain has taken the value, so a refused write does not lose the
        // older copy. No m_life test is needed, as no member is used.
        KeyValueStore::instance().remove(fallbackKey);
        co_return true;
    }
    if (life.expired())
        co_return false;
    // A keychain that refuses the write may still hold an older value, which
    // reads would prefer over the newer fallback copy: drop it if it can be.
    co_await keychainDelete(keychainKey);
    if (life.expired())
        co_return false;
    if (const std::optional<QString> encrypted = encryptFallback(value))
        KeyValueStore::instance().write(fallbackKey, *encrypted);
    co_return false;
}

// Both halves have to go: with the store copy left behind, the next readSecure would put the
// deleted credential back into the keychain.
QCoro::Task<> SecureStorageService::deletePair(QString keychainKey, QString fallbackKey)
{
    co_await keychainDelete(keychainKey);
    KeyValueStore::instance().remove(fallbackKey);
}

QCoro::Task<> SecureStorageService::clearAll()
{
    static const QStringList keychainKeys = {authTokenKey,  refreshTokenKey,    userTagKey,
                                             userAuthKey,   deviceIdKey,        tokenExpiryKey,
                                             profilePinTokenKey, profilePinUntilKey};
    // The last two have no partner among the keychain keys; they are the store keys hasV2Session()
    // falls back on.
    static const QStringList storeKeys = {authTokenFallback,       refreshTokenFallback,    userTagFallback,
                                          userAuthFallback,        deviceIdFallback,        tokenExpiryFallback,
                                          profilePinTokenFallback, profilePinUntilFallback,
                                          QStringLiteral("v2_refresh_token"), QStringLiteral("v2_session_present")};
    // The deletions run side by side (tasks start at once); then all are awaited.
    std::vector<QCoro::Task<>> deletions;
    deletions.reserve(keychainKeys.size());
    for (const QString &key : keychainKeys)
        deletions.push_back(keychainDelete(key));
    for (auto &deletion : deletions)
        co_await std::move(deletion);
    auto &store = KeyValueStore::instance();
    for (const QString &key : storeKeys)
        store.remove(key);
}

QCoro::Task<> SecureStorageService::saveAccessToken(QString token)
{
    const std::weak_ptr<int> life = m_life;
    co_await writeSecure(authTokenFallback, authTokenKey, token);
    if (life.expired())
        co_return;
    // The stored expiry belongs to the token before, so it is dropped wherever the new token ended
    // up.
    co_await deletePair(tokenExpiryKey, tokenExpiryFallback);
}

QCoro::Task<std::optional<QString>> SecureStorageService::keychainRead(QString key)
{
    // Asked before the unavailable flag, so a value written this run stays readable after another
    // read has failed.
    if (const auto it = m_memoryCopy.constFind(key); it != m_memoryCopy.constEnd()) {
        std::optional<QString> copy;
        if (!it.value().isEmpty())
            copy = it.value();
        co_return copy;
    }
    // Once a read has failed, the keychain is not asked again this run: each
    // read would wait for the same failure.
    if (m_keychainUnavailable)
        co_return std::nullopt;
    // The local pointer keeps this keychain alive during the call, even if setKeychain replaces
    // it, and lets the handler below blame only the keychain that failed.
    auto keychain = m_keychain;
    const std::weak_ptr<int> life = m_life;
    try {
        const std::optional<QString> value = co_await keychain->read(key);
        if (life.expired())
            co_return value;
        // An absent item is remembered as empty text.
        m_memoryCopy.insert(key, value.value_or(QString()));
        co_return value;
    } catch (const std::exception &error) {
        if (!life.expired() && keychain == m_keychain)
            m_keychainUnavailable = true;
        logWarning(QStringLiteral("SecureStorage read failed for ") + key + QStringLiteral(": ")
                   + QString::fromUtf8(error.what())
                   + QStringLiteral("; the keychain is not asked again this run, reads use the encrypted copies"));
    }
    co_return std::nullopt;
}

QCoro::Task<bool> SecureStorageService::keychainWrite(QString key, QString value)
{
    auto keychain = m_keychain;
    // Forgotten before the write: after a failure it is unknown what the keychain holds, so the
    // old copy must not answer later reads.
    m_memoryCopy.remove(key);
    const std::weak_ptr<int> life = m_life;
    try {
        co_await keychain->write(key, value);
        if (!life.expired())
            m_memoryCopy.insert(key, value);
        co_return true;
    } catch (const std::exception &error) {
        logWarning(QStringLiteral("SecureStorage unavailable for ") + key + QStringLiteral(": ")
                   + QString::fromUtf8(error.what()));
    }
    co_return false;
}

QCoro::Task<> SecureStorageService::keychainDelete(QString key)
{
    auto keychain = m_keychain;
    m_memoryCopy.remove(key);
    const std::weak_ptr<int> life = m_life;
    try {
        co_await keychain->remove(key);
        // Remembered as absent, so the next read goes on to the store copy without a keychain
        // round trip.
        if (!life.expired())
            m_memoryCopy.insert(key, QString());
    } catch (const std::exception &error) {
        logWarning(QStringLiteral("SecureStorage delete failed for ") + key + QStringLiteral(": ")
                   + QString::fromUtf8(error.what()));
    }
}

void SecureStorageService::ensureCipher()
{
    if (m_initialised)
        return;
    _key = SecuritySettings::fallbackCipherKey();
    m_legacyIv = SecuritySettings::legacyFallbackIv();
    // Set last: if a settings call throws, the next use tries again. Callers run this inside their
    // own try block.
    m_initialised = true;
}

// For a 5-byte value the padded ciphertext is 16 bytes, so IV and ciphertext take 24 base64
// characters each and the result has 3 + 24 + 1 + 24 = 52.
std::optional<QString> SecureStorageService::encryptFallback(const QString &value)
{
    try {
        ensureCipher();
        const QByteArray iv = Crypto::secureRandomBytes(16);
        const QByteArray cipher = Crypto::aes256CbcEncrypt(_key, iv, value.toUtf8());
        return v2Prefix + QString::fromLatin1(iv.toBase64()) + QLatin1Char(':') + QString::fromLatin1(cipher.toBase64());
    } catch (const std::exception &error) {
        logWarning(QStringLiteral("Encryption error: ") + QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

std::optional<QString> SecureStorageService::decryptFallback(const QString &stored)
{
    try {
        ensureCipher();
        if (!stored.startsWith(v2Prefix))
            return decodeUtf8(Crypto::aes256CbcDecrypt(_key, m_legacyIv, decodeBase64(stored)));
        // Base64 contains no colon, so a well-formed value splits into exactly three parts. Any
        // other count is treated as no credential.
        const QStringList parts = stored.split(QLatin1Char(':'));
        if (parts.size() != 3)
            return std::nullopt;
        const QByteArray iv = decodeBase64(parts.at(1));
        return decodeUtf8(Crypto::aes256CbcDecrypt(_key, iv, decodeBase64(parts.at(2))));
    } catch (const std::exception &error) {
        logWarning(QStringLiteral("Decryption error: ") + QString::fromUtf8(error.what()));
    }
    // A credential that older versions stored as plain text normally fails one of the checks above
    // and is returned unchanged, which lets readSecure move it into the keychain.
    return stored;
}
