#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Settings of the credential store, the API host allow-list and the external
// link allow-list. Hosts of the service are provisioned per deployment; the
// values below are the development deployment's.
namespace SecuritySettings {

// Service name of the keychain items. Items written under another name are
// not found, so this never changes between releases.
inline const QString keychainService = QStringLiteral("lunaveo");

// Dotenv keys of the fallback cipher. Values already stored depend on them,
// so a deployment keeps the values it started with.
inline const QString fallbackKeyEnv = QStringLiteral("SECURE_STORAGE_KEY");
inline const QString legacyIvEnv = QStringLiteral("SECURE_STORAGE_LEGACY_IV");
inline const QString defaultFallbackKey = QStringLiteral("Pq7rTw2xLm9bKd4sZv6nHc3jGf8yWu5e");
inline const QString defaultLegacyIv = QStringLiteral("Xk5mRb8wQz2vNd7J");

// The UTF-8 bytes of the configured key (32 expected) and legacy IV (16).
QByteArray fallbackCipherKey();
QByteArray legacyFallbackIv();

// The service's own domain and the maker's domain.
inline const QString serviceDomain = QStringLiteral("orvanta.test");
inline const QString makerDomain = QStringLiteral("lunaveo.test");

// Hosts that API traffic may reach: the service's hosts, the maker's host and
// the local development addresses.
inline const QStringList apiHosts = {
    QStringLiteral("orvanta.test"),
    QStringLiteral("www.orvanta.test"),
    QStringLiteral("api.orvanta.test"),
    QStringLiteral("api-v2.orvanta.test"),
    QStringLiteral("pay.orvanta.test"),
    QStringLiteral("files.orvanta.test"),
    QStringLiteral("dl.orvanta.test"),
    QStringLiteral("edge.orvanta.test"),
    QStringLiteral("app.lunaveo.test"),
    QStringLiteral("localhost"),
    QStringLiteral("127.0.0.1"),
    QStringLiteral("10.0.2.2"),
};
// Every sub-host of these is allowed as well.
inline const QStringList apiHostSuffixes = {
    QStringLiteral(".orvanta.test"),
    QStringLiteral(".lunaveo.test"),
};

// Hosts that local mode reaches over plain HTTP.
inline const QStringList loopbackHosts = {
    QStringLiteral("localhost"),
    QStringLiteral("127.0.0.1"),
    QStringLiteral("::1"),
};

// Hosts whose links may be handed to the operating system.
inline const QStringList linkHosts = {
    QStringLiteral("orvanta.test"),
    QStringLiteral("www.orvanta.test"),
    QStringLiteral("api.orvanta.test"),
    QStringLiteral("api-v2.orvanta.test"),
    QStringLiteral("pay.orvanta.test"),
    QStringLiteral("files.orvanta.test"),
    QStringLiteral("dl.orvanta.test"),
    QStringLiteral("app.lunaveo.test"),
    QStringLiteral("instagram.com"),
    QStringLiteral("www.instagram.com"),
    QStringLiteral("t.me"),
    QStringLiteral("telegram.me"),
    QStringLiteral("myket.ir"),
    QStringLiteral("cafebazaar.ir"),
    QStringLiteral("play.google.com"),
    QStringLiteral("apps.apple.com"),
    QStringLiteral("apps.microsoft.com"),
    QStringLiteral("github.com"),
    QStringLiteral("www.github.com"),
    QStringLiteral("objects.githubusercontent.com"),
};
inline const QStringList linkHostSuffixes = {
    QStringLiteral(".orvanta.test"),
    QStringLiteral(".lunaveo.test"),
    QStringLiteral(".githubusercontent.com"),
};

// Hosts an update's download address may point at: the application stores
// (Google Play, the Apple App Store, the Microsoft Store), the code-hosting
// site (with and without "www", and its release-download host) and the
// service's own hosts; and every host under the suffixes.
inline const QStringList updateHosts = {
    QStringLiteral("play.google.com"),
    QStringLiteral("apps.apple.com"),
    QStringLiteral("apps.microsoft.com"),
    QStringLiteral("github.com"),
    QStringLiteral("www.github.com"),
    QStringLiteral("objects.githubusercontent.com"),
    QStringLiteral("orvanta.test"),
    QStringLiteral("www.orvanta.test"),
    QStringLiteral("api.orvanta.test"),
    QStringLiteral("api-v2.orvanta.test"),
    QStringLiteral("files.orvanta.test"),
    QStringLiteral("dl.orvanta.test"),
};
inline const QStringList updateHostSuffixes = {
    QStringLiteral(".orvanta.test"),
    QStringLiteral(".lunaveo.test"),
    QStringLiteral(".githubusercontent.com"),
};

// Hosts of the Android update destinations.
inline const QString googlePlayHost = QStringLiteral("play.google.com");
inline const QString appleAppStoreHost = QStringLiteral("apps.apple.com");
inline const QStringList codeHostingHosts = {QStringLiteral("github.com"), QStringLiteral("www.github.com")};
// The service's hosts that may serve an installer package directly, and the
// domains under which every host may.
inline const QStringList packageHosts = {
    QStringLiteral("orvanta.test"),     QStringLiteral("www.orvanta.test"), QStringLiteral("api.orvanta.test"),
    QStringLiteral("api-v2.orvanta.test"), QStringLiteral("pay.orvanta.test"), QStringLiteral("files.orvanta.test"),
    QStringLiteral("dl.orvanta.test"),
};
inline const QStringList packageDomains = {QStringLiteral("orvanta.test"), QStringLiteral("lunaveo.test")};

// The command that hands a link to the desktop: it receives the link as its
// only argument.
#ifdef Q_OS_MACOS
inline const QString systemOpenerProgram = QStringLiteral("open");
#else
inline const QString systemOpenerProgram = QStringLiteral("xdg-open");
#endif
// How long the opener may run before the link counts as handed over (some
// openers only return when the browser they started exits).
inline constexpr qint64 systemOpenerWaitMs = 15000;
}
