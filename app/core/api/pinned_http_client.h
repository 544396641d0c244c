#pragma once

#include "platform/http_client.h"

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QCoro/QCoroTask>

#include <optional>

// Which certificates the API clients trust. The build's pinning mode decides:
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
    // The build's mode, trimmed and lower-cased.
    static QString pinningMode();
    static bool isEnforcing();

    // Loads the anchors once per process, only when enforcing. Never fails:
    // anchors that cannot be read leave the system's trust in place.
    static QCoro::Task<> loadTrustAnchors();
    // Sets the client's trust and its connection time-out.
    static void install(HttpClient client, int connectTimeoutMs);

    // The loaded anchors, or nothing.
    static std::optional<QList<QSslCertificate>> trustAnchors() { return s_trustAnchors; }

    static inline const QString p12PathSetting = QStringLiteral("TLS_TRUST_ANCHORS_P12");
    static inline const QString p12PasswordSetting = QStringLiteral("TLS_TRUST_ANCHORS_P12_PASSWORD");
    static inline const QString derFolderSetting = QStringLiteral("TLS_TRUST_ANCHORS_DER_DIR");
    static constexpr int derAnchorCount = 8;

    // Tests: another mode (empty restores the build's), and a fresh state.
    static void setPinningModeForTest(const QString &mode);
    static void resetForTest();

private:
    static QList<QSslCertificate> readPkcs12Anchors();
    static QList<QSslCertificate> readDerAnchors();

    static inline std::optional<QList<QSslCertificate>> s_trustAnchors;
    static inline bool s_loadStarted = false;
    static inline bool s_fallbackWarned = false;
};
