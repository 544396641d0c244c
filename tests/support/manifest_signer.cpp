#include "tests/support/manifest_signer.h"

#include <QFile>

#include <sodium.h>

#include <stdexcept>
#include "test_paths.h"

ManifestSigner::ManifestSigner()
{
    // The seed is the last 32 bytes of the sandbox's PKCS#8 key.
    QFile file(QStringLiteral(LUNAVEO_SOURCE_DIR "/sandbox/keys/domain_manifest_test_key.pem"));
    if (!file.open(QIODevice::ReadOnly) || sodium_init() < 0)
        throw std::runtime_error("test signing key unavailable");
    QByteArray body = file.readAll();
    body.replace("-----BEGIN PRIVATE KEY-----", "").replace("-----END PRIVATE KEY-----", "");
    const QByteArray der = QByteArray::fromBase64(body.simplified().replace(' ', ""));
    const QByteArray seed = der.right(32);
    publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_seed_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                             reinterpret_cast<unsigned char *>(secretKey.data()),
                             reinterpret_cast<const unsigned char *>(seed.constData()));
}

QString ManifestSigner::sign(const QByteArray &message) const
{
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(message.constData()), quint64(message.size()),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return QString::fromLatin1(signature.toBase64());
}
