/*
 * Chooses which certificates an HTTP client accepts and applies that choice to the clients handed
 * in. The mode fixed at construction gates both steps: loadTrustAnchors() reads anchors from disk,
 * first a PKCS#12 bundle, then a folder of DER files, and install() puts the result into a
 * client's TLS settings. Loading has to come before install(), which uses only what m_trustAnchors
 * holds at that moment. The readers report a problem by throwing, so a source that fails part-way
 * hands over none of its anchors.
 */
#include "app/core/api/pinned_http_client.h"

#include "platform/debug_log.h"
#include "platform/dotenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>

namespace {
std::runtime_error failure(const QString &text)
{
    return std::runtime_error(text.toStdString());
}

// A configured file name, resolved in the configuration folder when relative.
QString configuredPath(const QString &setting)
{
    const QString value = envValue(setting).value_or(QString()).trimmed();
    // A setting that holds only blanks was trimmed to nothing above and counts as not set.
    if (value.isEmpty())
        throw failure(setting + QStringLiteral(" is not set"));
    if (QFileInfo(value).isAbsolute())
        return value;
    return QDir(DotEnv::configDir()).filePath(value);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw failure(QStringLiteral("cannot read ") + path + QStringLiteral(": ") + file.errorString());
    return file.readAll();
}

// Takes the oldest entry of OpenSSL's error queue and empties the rest, so a later failure cannot
// report a leftover. Call it right after the OpenSSL call that failed.
QString openSslError()
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return QStringLiteral("unknown OpenSSL error");
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(text);
}

// Copies through DER, the form Qt can read. The X509 stays the caller's to free.
QSslCertificate toCertificate(X509 *x509)
{
    unsigned char *der = nullptr;
    // With a null output pointer i2d_X509 allocates the buffer itself, hence the OPENSSL_free once
    // the bytes are copied.
    const int size = i2d_X509(x509, &der);
    if (size <= 0)
        throw failure(QStringLiteral("a certificate of the bundle cannot be encoded"));
    const QByteArray bytes(reinterpret_cast<const char *>(der), size);
    OPENSSL_free(der);
    return QSslCertificate(bytes, QSsl::Der);
}
} // namespace

PinnedHttpClient::PinnedHttpClient(QString mode)
    : m_mode(mode.isEmpty() ? QStringLiteral(LUNAVEO_CERT_PINNING_MODE) : std::move(mode))
{
}

QString PinnedHttpClient::pinningMode() const
{
    return m_mode.trimmed().toLower();
}

bool PinnedHttpClient::isEnforcing() const
{
    const QString mode = pinningMode();
    return mode == QLatin1String("enforce") || mode == QLatin1String("strict");
}

QList<QSslCertificate> PinnedHttpClient::readPkcs12Anchors()
{
    const QByteArray bytes = readFile(configuredPath(p12PathSetting));
    const QByteArray password = envValue(p12PasswordSetting).value_or(QString()).toUtf8();

    // d2i_PKCS12 moves the pointer it is given past what it parsed, so it gets a separate cursor
    // and not the array's own pointer.
    const unsigned char *cursor = reinterpret_cast<const unsigned char *>(bytes.constData());
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> bundle(d2i_PKCS12(nullptr, &cursor, bytes.size()),
                                                           &PKCS12_free);
    if (!bundle)
        throw failure(QStringLiteral("not a PKCS#12 file: ") + openSslError());
    EVP_PKEY *key = nullptr;
    X509 *leaf = nullptr;
    STACK_OF(X509) *chain = nullptr;
    // On success the key, the leaf and the chain belong to this method and must each be freed.
    if (!PKCS12_parse(bundle.get(), password.constData(), &key, &leaf, &chain))
        throw failure(QStringLiteral("cannot open the bundle: ") + openSslError());
    // Only the certificates matter; a key in the bundle is dropped unused.
    EVP_PKEY_free(key);

    QList<QSslCertificate> anchors;
    // An exception is held back until the leaf and the chain are freed, because these plain C
    // objects have no destructor to release them on the way out.
    std::exception_ptr error;
    try {
        if (leaf)
            anchors.append(toCertificate(leaf));
        // The chain stays null when the bundle has no further certificates.
        for (int i = 0; chain && i < sk_X509_num(chain); ++i)
            anchors.append(toCertificate(sk_X509_value(chain, i)));
    } catch (...) {
        error = std::current_exception();
    }
    X509_free(leaf);
    sk_X509_pop_free(chain, X509_free);
    if (error)
        std::rethrow_exception(error);
    if (anchors.isEmpty())
        throw failure(QStringLiteral("the bundle holds no certificate"));
    return anchors;
}

QList<QSslCertificate> PinnedHttpClient::readDerAnchors()
{
    const QDir folder(configuredPath(derFolderSetting));
    QList<QSslCertificate> anchors;
    // The whole numbered set is required: if anchor_3.der is missing or malformed, the method
    // throws and the two anchors already read are discarded.
    for (int i = 1; i <= derAnchorCount; ++i) {
        const QString path = folder.filePath(QStringLiteral("anchor_%1.der").arg(i));
        const QSslCertificate certificate(readFile(path), QSsl::Der);
        if (certificate.isNull())
            throw failure(path + QStringLiteral(" is not a DER certificate"));
        anchors.append(certificate);
    }
    return anchors;
}

QCoro::Task<> PinnedHttpClient::loadTrustAnchors()
{
    if (!isEnforcing() || m_loadStarted)
        co_return;
    // Set before any work, so a failed load is not tried again in this run.
    m_loadStarted = true;
    const QString mode = pinningMode();
    try {
        // Assigned only when the reader returns, so a bundle that throws leaves the member
        // untouched for the DER attempt.
        m_trustAnchors = readPkcs12Anchors();
        debugLog(QStringLiteral("🔒 TLS pinning active (") + mode + QLatin1Char(')'));
        co_return;
    } catch (const std::exception &error) {
        logWarning(QStringLiteral("PKCS#12 anchors rejected (") + QString::fromUtf8(error.what())
                 + QStringLiteral("); trying DER"));
    }
    try {
        m_trustAnchors = readDerAnchors();
        debugLog(QStringLiteral("🔒 TLS pinning active (") + mode + QLatin1Char(')'));
    } catch (const std::exception &error) {
        m_trustAnchors.reset();
        logWarning(QStringLiteral("TLS pinning anchors failed to load; using system trust: ")
                 + QString::fromUtf8(error.what()));
    }
}

void PinnedHttpClient::install(HttpClient client, int connectTimeoutMs)
{
    HttpTlsConfig tls = HttpTlsConfig::systemTrust();
    if (isEnforcing()) {
        if (m_trustAnchors) {
            tls = HttpTlsConfig::anchorsOnly(*m_trustAnchors);
        } else if (!m_fallbackWarned) {
            m_fallbackWarned = true;
            logWarning(QStringLiteral("CERT_PINNING_MODE=enforce but anchors are not loaded; falling back to "
                                    "system trust for this process"));
        }
    }
    client.setTls(tls);
    const HttpClientSettings settings = client.settings();
    // setTimeouts() takes all three values together, so the current receive and send time-outs are
    // read first and passed back unchanged.
    client.setTimeouts(connectTimeoutMs, settings.receiveTimeoutMs, settings.sendTimeoutMs);
}
