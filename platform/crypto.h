#pragma once

#include <QByteArray>
#include <stdexcept>
#include <string>

// Thrown by the crypto helpers: a bad key or IV size, an OpenSSL failure, or
// a ciphertext whose padding does not check out.
class CryptoError : public std::runtime_error
{
public:
    explicit CryptoError(const std::string &what) : std::runtime_error(what) {}
};

namespace Crypto {
// `count` bytes from the operating system's cryptographically secure
// generator. Throws CryptoError when the generator fails.
QByteArray secureRandomBytes(int count);

// AES-256 in CBC mode with PKCS7 padding. The key is 32 bytes, the IV 16.
// Both throw CryptoError on a wrong key or IV size; decryption also throws on
// a ciphertext that is not a whole number of blocks or has bad padding.
QByteArray aes256CbcEncrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &plain);
QByteArray aes256CbcDecrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &cipher);
}
