/*
 * Runs AES-256-CBC and random byte generation through OpenSSL and turns OpenSSL's failures into
 * CryptoError. Both cipher directions share one routine, which checks sizes first, then does init,
 * update and final in that order on a context of its own. No state is kept here between calls.
 */
#include "platform/crypto.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {
constexpr int keySize = 32;
constexpr int blockSize = 16;

std::string opensslError(const char *step)
{
    // Takes the oldest queued error; the clear below drops the rest, so a later failure does not
    // report a stale cause.
    const unsigned long code = ERR_get_error();
    std::string text(step);
    if (code != 0) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        text += ": ";
        text += buffer;
    }
    ERR_clear_error();
    return text;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

QByteArray run(bool encrypt, const QByteArray &key, const QByteArray &iv, const QByteArray &input)
{
    if (key.size() != keySize)
        throw CryptoError("AES-256 key must be 32 bytes, got " + std::to_string(key.size()));
    if (iv.size() != blockSize)
        throw CryptoError("AES-CBC IV must be 16 bytes, got " + std::to_string(iv.size()));
    // Encryption accepts empty input, since padding then yields one full block. Decryption needs
    // at least that block, so 0 and 20 bytes are refused while 32 pass.
    if (!encrypt && (input.isEmpty() || input.size() % blockSize != 0))
        throw CryptoError("ciphertext length " + std::to_string(input.size()) + " is not a whole number of blocks");

    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context)
        throw CryptoError(opensslError("EVP_CIPHER_CTX_new"));
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1)
        throw CryptoError(opensslError("cipher init"));

    // Padding adds 1 to 16 bytes: 20 bytes of plain text give 32, and 16 also give 32. One spare
    // block covers both directions.
    QByteArray output(input.size() + blockSize, Qt::Uninitialized);
    int written = 0;
    int last = 0;
    auto *out = reinterpret_cast<unsigned char *>(output.data());
    if (EVP_CipherUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char *>(input.constData()),
                         int(input.size()))
        != 1)
        throw CryptoError(opensslError("cipher update"));
    // Writes after the bytes already produced. When decrypting, this step checks the padding, so a
    // wrong key usually fails here, though it can pass by chance.
    if (EVP_CipherFinal_ex(context.get(), out + written, &last) != 1)
        throw CryptoError(opensslError(encrypt ? "cipher final" : "bad padding"));
    // Decrypting 32 bytes that hold 20 of plain text uses a 48-byte buffer, cut here to 20.
    output.truncate(written + last);
    return output;
}
} // namespace

namespace Crypto {
QByteArray secureRandomBytes(int count)
{
    if (count < 0)
        throw CryptoError("negative random byte count");
    QByteArray bytes(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        throw CryptoError(opensslError("RAND_bytes"));
    return bytes;
}

QByteArray aes256CbcEncrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &plain)
{
    return run(true, key, iv, plain);
}

QByteArray aes256CbcDecrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &cipher)
{
    return run(false, key, iv, cipher);
}
}
