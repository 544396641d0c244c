/*
 * Describes a trust choice as a value and reduces it to a text key, by which two configurations
 * are compared.
 */
#include "platform/http_tls_config.h"

#include <QCryptographicHash>

#include <algorithm>

HttpTlsConfig HttpTlsConfig::systemTrust()
{
    return HttpTlsConfig();
}

HttpTlsConfig HttpTlsConfig::anchorsOnly(const QList<QSslCertificate> &anchors)
{
    HttpTlsConfig config;
    config.m_system = false;
    config.m_anchors = anchors;
    return config;
}

QByteArray HttpTlsConfig::profileKey() const
{
    if (m_system)
        return QByteArrayLiteral("system");
    QList<QByteArray> digests;
    for (const QSslCertificate &certificate : m_anchors)
        digests.append(certificate.digest(QCryptographicHash::Sha256).toHex());
    // Sorting and dropping repeats makes the key depend on the set alone: anchors given as B, A, A
    // match A, B.
    std::sort(digests.begin(), digests.end());
    digests.erase(std::unique(digests.begin(), digests.end()), digests.end());
    return "anchors:" + digests.join(',');
}
