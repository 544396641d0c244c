#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>

// Which certificates a client trusts: the system's store, or only a given
// set of trust anchors (the system's roots are then not consulted). A
// certificate that fails validation always fails the request.
class HttpTlsConfig
{
public:
    static HttpTlsConfig systemTrust();
    static HttpTlsConfig anchorsOnly(const QList<QSslCertificate> &anchors);

    bool usesSystemTrust() const { return m_system; }
    const QList<QSslCertificate> &anchors() const { return m_anchors; }
    // Equal for two configurations that trust the same certificates.
    QByteArray profileKey() const;

    bool operator==(const HttpTlsConfig &other) const { return profileKey() == other.profileKey(); }

private:
    bool m_system = true;
    QList<QSslCertificate> m_anchors;
};
