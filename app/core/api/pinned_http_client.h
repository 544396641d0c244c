#pragma once

#include "platform/http_client.h"

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QCoro/QCoroTask>

#include <optional>

// Which certificates the API clients trust; one for the app, in the service
// registry. The pinning mode (the build's) decides:
// "enforce" or "strict" trusts only the configured trust anchors (the system's
// roots are not consulted); any other mode trusts the system store. Either
// way a certificate that fails validation fails the request.
//
// The anchors come from files named by settings: a PKCS#12 bundle
// (TLS_TRUST_ANCHORS_P12, opened with TLS_TRUST_ANCHORS_P12_PASSWORD), else
// the DER files "anchor_1.der" to "anchor_8.der" in TLS_TRUST_ANCHORS_DER_DIR.
// Relative paths are resolved in the configuration folder.
class PinnedHttpClient
{
public:
    // `mode` is the pinning mode; empty means the build's.
    explicit PinnedHttpClient(QString mode = QString());

    // The mode, trimmed and lower-cased.
    QString pinningMode() const;
    bool isEnforcing() const;

    // Loads the anchors once, only when enforcing. Never fails: anchors that
    // cannot be read leave the system's trust in place.
    QCoro::Task<> loadTrustAnchors();
    // Sets the client's trust and its connection time-out.
    void install(HttpClient client, int connectTimeoutMs);

    // The loaded anchors, or nothing.
    std::optional<QList<QSslCertificate>> trustAnchors() const { return m_trustAnchors; }

    static inline const QString p12PathSetting = QStringLiteral("TLS_TRUST_ANCHORS_P12");
    static inline const QString p12PasswordSetting = QStringLiteral("TLS_TRUST_ANCHORS_P12_PASSWORD");
    static inline const QString derFolderSetting = QStringLiteral("TLS_TRUST_ANCHORS_DER_DIR");
    static constexpr int derAnchorCount = 8;

private:
    static QList<QSslCertificate> readPkcs12Anchors();
    static QList<QSslCertificate> readDerAnchors();

    QString m_mode;
    std::optional<QList<QSslCertificate>> m_trustAnchors;
    bool m_loadStarted = false;
    bool m_fallbackWarned = false;
};
