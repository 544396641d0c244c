#pragma once

#include <QByteArray>
#include <QString>
#include "test_paths.h"

// Signs as the sandbox does, with its test key (sandbox/keys/): Ed25519 over
// the given bytes, standard base64. The matching public key is
// manifestTestPublicKeyFile.
struct ManifestSigner
{
    QByteArray publicKey;
    QByteArray secretKey;

    // Throws std::runtime_error when the key cannot be read.
    ManifestSigner();
    QString sign(const QByteArray &message) const;
};

inline const QString manifestTestPublicKeyFile =
    QStringLiteral(LUNAVEO_FIXTURES_DIR "/domain_manifest/test_public_key.pem");
