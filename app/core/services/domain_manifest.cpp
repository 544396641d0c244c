/*
 * Turns a signed JSON list of API domains into checked entries and keeps a copy for later starts.
 * A download goes from fetchDomainManifest through the signature check and the field checks to the
 * local store and the runtime host list; loadCachedManifest reads the stored copy back and repeats
 * both checks. The signature is taken over the text canonicalJson builds, so any change to that
 * text makes manifests signed for the old form fail. DomainManifestDocument::fromJson knows
 * nothing of signatures, so DomainManifestVerifier has to run before it. Both loading paths turn
 * exceptions into an empty or logged result.
 */
#include "app/core/services/domain_manifest.h"

#include "app/core/utils/url_text.h"

#include "platform/clock.h"
#include "app/core/config/addressing_settings.h"
#include "app/core/security/network_security_policy.h"
#include "app/core/services/domain_diagnostics.h"
#include "app/core/services/local_store.h"
#include "platform/debug_log.h"
#include "platform/dotenv.h"
#include "platform/json_value.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <sodium.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {
// A manifest whose "healthPath" differs from this text in any way is refused by fromJson.
const QString kEdgeHealthPath = QStringLiteral("/api/health/edge");

// Orders by raw 16-bit units, not by code points: U+1F600 starts with the unit D83D and so sorts
// before U+FF01, although its code point is higher. The signer has to use the same order, or the
// signed bytes differ.
bool codeUnitLess(const QString &a, const QString &b)
{
    return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size(),
                                        [](char16_t x, char16_t y) { return x < y; });
}

void appendUnicodeEscape(QString &out, char16_t unit)
{
    out += QStringLiteral("\\u") + QStringLiteral("%1").arg(uint(unit), 4, 16, QLatin1Char('0'));
}

// Works on UTF-16 units so that it can tell a surrogate pair from half of one. Inside the switch,
// "continue" moves on to the next unit of the loop, so a unit with a short escape never reaches
// the checks below.
void writeText(QString &out, const QString &text)
{
    out += QLatin1Char('"');
    const auto *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype count = text.size();
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t unit = units[i];
        switch (unit) {
        case u'"': out += QStringLiteral("\\\""); continue;
        case u'\\': out += QStringLiteral("\\\\"); continue;
        case 8: out += QStringLiteral("\\b"); continue;
        case 9: out += QStringLiteral("\\t"); continue;
        case 10: out += QStringLiteral("\\n"); continue;
        case 12: out += QStringLiteral("\\f"); continue;
        case 13: out += QStringLiteral("\\r"); continue;
        default: break;
        }
        if (unit < 0x20) {
            appendUnicodeEscape(out, unit);
        } else if (QChar::isHighSurrogate(unit)) {
            // A complete pair is copied as it is, and the extra step of the index keeps its second
            // half from being taken for an unpaired one.
            if (i + 1 < count && QChar::isLowSurrogate(units[i + 1])) {
                out += QChar(unit);
                out += QChar(units[i + 1]);
                ++i;
            } else {
                // A lone surrogate has no UTF-8 form, so the later toUtf8 would replace it; the
                // escape keeps the unit's value in the signed bytes.
                appendUnicodeEscape(out, unit);
            }
        } else if (QChar::isLowSurrogate(unit)) {
            appendUnicodeEscape(out, unit);
        } else {
            out += QChar(unit);
        }
    }
    out += QLatin1Char('"');
}

// The text depends on the value alone, so 1, 1.0 and 1e0 all give "1", and 2.50 gives "2.5". The
// bound of 1e21 keeps larger whole numbers out of the plain decimal form.
void writeNumber(QString &out, double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e21) {
        // Integers in plain decimal ("-0" is written "0").
        out += QString::number(value == 0 ? 0.0 : value, 'f', 0);
        return;
    }
    // The manifest's own fields are integers; other numbers use the shortest
    // form that reads back to the same value.
    out += QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Recurses through objects and arrays, appending to one shared string. For example, {"b": 1.0,
// "a": [true, null]} becomes {"a":[true,null],"b":1}.
void writeCanonical(QString &out, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        QStringList keys = object.keys();
        std::sort(keys.begin(), keys.end(), codeUnitLess);
        out += QLatin1Char('{');
        bool first = true;
        for (const QString &key : keys) {
            if (!first)
                out += QLatin1Char(',');
            first = false;
            writeText(out, key);
            out += QLatin1Char(':');
            writeCanonical(out, object.value(key));
        }
        out += QLatin1Char('}');
        return;
    }
    case QJsonValue::Array: {
        out += QLatin1Char('[');
        bool first = true;
        for (const QJsonValue &item : value.toArray()) {
            if (!first)
                out += QLatin1Char(',');
            first = false;
            writeCanonical(out, item);
        }
        out += QLatin1Char(']');
        return;
    }
    case QJsonValue::String: writeText(out, value.toString()); return;
    case QJsonValue::Bool: out += value.toBool() ? QStringLiteral("true") : QStringLiteral("false"); return;
    case QJsonValue::Double: writeNumber(out, value.toDouble()); return;
    case QJsonValue::Null:
    case QJsonValue::Undefined: out += QStringLiteral("null"); return;
    }
}

// sodium_init returns 0 on the first success, 1 when already initialised and -1 on failure, hence
// the test for >= 0. The static runs it once, so a failure also lasts for the life of the process.
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Accepts times with or without milliseconds. Text without a zone suffix is read by Qt as local
// time, which is why the caller converts to UTC before comparing.
std::optional<QDateTime> parseIsoDateTime(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

// The upper bound makes the later cast to int exact. 0, 2.5 and the text "3" are all refused.
bool isPositiveInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return number == std::floor(number) && number > 0 && number <= std::numeric_limits<int>::max();
}

// Fails in two ways: a "host" or "baseUrl" that is not text throws, while any other flaw returns
// nothing. In either case fromJson yields no document, so one bad entry costs the whole list.
std::optional<ManifestDomain> domainFromJson(const QJsonValue &entry)
{
    if (!entry.isObject())
        return std::nullopt;
    const QJsonObject object = entry.toObject();
    const QJsonValue hostValue = object.value(QStringLiteral("host"));
    const QJsonValue baseValue = object.value(QStringLiteral("baseUrl"));
    if (!hostValue.isString())
        throw std::invalid_argument("manifest domain \"host\" is not text");
    if (!baseValue.isString())
        throw std::invalid_argument("manifest domain \"baseUrl\" is not text");

    // Lower-cased before the comparison below, so "API" in one field and "api" in the other still
    // match.
    const QString host = hostValue.toString().toLower();
    const QUrl base(baseValue.toString(), QUrl::StrictMode);
    if (host.isEmpty() || host.contains(QLatin1Char('*')) || host.contains(QLatin1Char('/')))
        return std::nullopt;
    // QUrl::host leaves out the port, so a base URL with port 8443 passes here when its host
    // matches.
    if (!base.isValid() || host != base.host().toLower())
        return std::nullopt;
    if (base.scheme().toLower() != QLatin1String("https") || base.host().isEmpty() || !base.userInfo().isEmpty())
        return std::nullopt;
    if (!base.path().isEmpty() && base.path() != QLatin1String("/"))
        return std::nullopt;
    const QJsonValue priority = object.value(QStringLiteral("priority"));
    if (!isPositiveInteger(priority))
        return std::nullopt;

    // The base is rebuilt from the checked host rather than copied, so a trailing slash or port
    // does not reach the stored candidates.
    ManifestDomain domain;
    domain.host = host;
    domain.baseUrl = QStringLiteral("https://") + host;
    domain.priority = int(priority.toDouble());
    // Just the JSON boolean true counts; a missing field, 1 or the text "true" leaves the domain
    // not preferred.
    domain.preferred = object.value(QStringLiteral("preferred")) == QJsonValue(true);
    return domain;
}

// A relative setting is resolved against the executable's directory, so the result does not depend
// on the working directory at launch.
QString publicKeyFilePath()
{
    const QString configured = AddressingSettings::value(AddressingSettings::domainManifestPublicKeyFileKey,
                                                         AddressingSettings::domainManifestPublicKeyFile);
    if (QDir::isAbsolutePath(configured))
        return configured;
    return QDir(QCoreApplication::applicationDirPath()).filePath(configured);
}

// Makes no check of its own: the caller must have verified the signature and parsed the document.
// The arguments are taken by value because the coroutine still uses them after it resumes from the
// write.
QCoro::Task<> storeAndAdmit(QJsonObject manifest, QString signature, DomainManifestDocument document)
{
    // The signature is stored beside the manifest, under the same two keys the server's answer
    // uses, because loadCachedManifest verifies the pair again.
    const QJsonObject stored{{QStringLiteral("manifest"), manifest}, {QStringLiteral("signature"), signature}};
    co_await localStoreWrite(domainManifestCacheKey,
                             QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    // Runs after the write, so if the write throws, no host is admitted.
    for (const ManifestDomain &domain : document.domains) {
        const QString host = domain.host.trimmed().toLower();
        if (!host.isEmpty())
            NetworkSecurityPolicy::addRuntimeHost(host);
    }
}
} // namespace

QString canonicalJson(const QJsonValue &value)
{
    QString out;
    writeCanonical(out, value);
    return out;
}

// A missing key reads as an undefined value and fails like a wrong one. An empty "domains" array
// is accepted and gives a document without domains.
std::optional<DomainManifestDocument> DomainManifestDocument::fromJson(const QJsonObject &manifest,
                                                                     std::optional<QDateTime> checkedAt)
{
    if (manifest.value(QStringLiteral("v")) != QJsonValue(1))
        return std::nullopt;
    if (manifest.value(QStringLiteral("service")) != QJsonValue(lunaveoServiceName))
        return std::nullopt;
    if (manifest.value(QStringLiteral("healthPath")) != QJsonValue(kEdgeHealthPath))
        return std::nullopt;
    if (!parseIsoDateTime(manifest.value(QStringLiteral("issuedAt"))))
        return std::nullopt;
    const auto expires = parseIsoDateTime(manifest.value(QStringLiteral("expiresAt")));
    const QDateTime now = checkedAt.value_or(Clock::instance().now());
    // An expiry equal to the current moment already counts as expired.
    if (!expires || expires->toUTC() <= now.toUTC())
        return std::nullopt;
    const QJsonValue domains = manifest.value(QStringLiteral("domains"));
    if (!domains.isArray())
        return std::nullopt;

    DomainManifestDocument document;
    // Returns at the first unusable entry instead of skipping it, so a document holds either the
    // full list or does not exist.
    for (const QJsonValue &entry : domains.toArray()) {
        const auto domain = domainFromJson(entry);
        if (!domain)
            return std::nullopt;
        document.domains.append(*domain);
    }
    return document;
}

// The sizes are checked before any pointer is passed on, because libsodium reads a fixed 32 bytes
// of key and 64 bytes of signature whatever the array holds.
bool DomainManifestVerifier::verifyWithKey(const QJsonObject &manifest, const QString &signature,
                                           const QByteArray &publicKey)
{
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES || signature.trimmed().isEmpty() || !sodiumReady())
        return false;
    // Strict decoding fails on a stray character, where Qt's default would skip it and decode the
    // rest.
    const auto decoded =
        QByteArray::fromBase64Encoding(signature.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != crypto_sign_BYTES)
        return false;
    const QByteArray message = canonicalJson(manifest).toUtf8();
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(decoded.decoded.constData()),
                                       reinterpret_cast<const unsigned char *>(message.constData()),
                                       quint64(message.size()),
                                       reinterpret_cast<const unsigned char *>(publicKey.constData()))
           == 0;
}

// A missing key, a wrong signature and an exception all come back as false, so callers cannot tell
// them apart.
QCoro::Task<bool> DomainManifestVerifier::verify(QJsonObject manifest, QString signature)
{
    try {
        const auto key = co_await loadManifestPublicKey();
        if (!key)
            co_return false;
        co_return verifyWithKey(manifest, signature, *key);
    } catch (...) {
        co_return false;
    }
}

std::optional<QByteArray> decodeEd25519PublicKeyPem(const QString &pem)
{
    // Comment lines have to go first: once the line breaks are removed below, nothing would mark
    // where a "#" line ends.
    QStringList kept;
    for (const QString &line : pem.split(QLatin1Char('\n'))) {
        if (!line.trimmed().startsWith(QLatin1Char('#')))
            kept.append(line);
    }
    QString body = kept.join(QLatin1Char('\n'));
    body.remove(QStringLiteral("-----BEGIN PUBLIC KEY-----"));
    body.remove(QStringLiteral("-----END PUBLIC KEY-----"));
    QString compact;
    // Also removes the carriage returns that splitting on the line feed leaves in files with
    // Windows line ends.
    for (const QChar c : body) {
        if (!c.isSpace())
            compact += c;
    }
    if (compact.isEmpty())
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(compact.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    if (decoded.decoded.size() == 32)
        return decoded.decoded;
    // The DER form is a 12-byte header followed by the 32 key bytes, 12 + 32 = 44, so the key
    // starts at offset 12.
    if (decoded.decoded.size() == 44)
        return decoded.decoded.mid(12, 32);
    return std::nullopt;
}

// The key file is opened just when the configured PEM text is blank. A file that cannot be opened
// gives no key, and then every verification fails.
QCoro::Task<std::optional<QByteArray>> loadManifestPublicKey()
{
    QString pem = AddressingSettings::domainManifestPublicKeyPem;
    if (pem.trimmed().isEmpty()) {
        QFile file(publicKeyFilePath());
        if (!file.open(QIODevice::ReadOnly))
            co_return std::nullopt;
        pem = QString::fromUtf8(file.readAll());
    }
    co_return decodeEd25519PublicKeyPem(pem);
}

// Every failure, from an absent entry to an exception, gives the same empty result. The signature
// is checked at each load, so a stored copy that was altered, or that no longer matches the
// configured key, is dropped.
QCoro::Task<std::optional<DomainManifestDocument>> loadCachedManifest(bool ignoreExpiry)
{
    try {
        const QVariant stored = localStoreRead(domainManifestCacheKey);
        if (stored.typeId() != QMetaType::QString || stored.toString().isEmpty())
            co_return std::nullopt;
        const auto object = JsonValue::decodeObject(stored.toString().toUtf8());
        if (!object)
            co_return std::nullopt;
        const QJsonValue manifest = QJsonValue::fromVariant(object->value(QStringLiteral("manifest")));
        const QJsonValue signature = QJsonValue::fromVariant(object->value(QStringLiteral("signature")));
        if (!manifest.isObject() || !signature.isString())
            co_return std::nullopt;
        const bool authentic = co_await DomainManifestVerifier::verify(manifest.toObject(), signature.toString());
        if (!authentic)
            co_return std::nullopt;

        // Relaxing the expiry leaves the other checks in force: the expiry must still be a
        // readable time, and it must lie after 1970.
        if (!ignoreExpiry)
            co_return DomainManifestDocument::fromJson(manifest.toObject());
        // An expired copy still names bases worth trying: its expiry is
        // checked against the epoch.
        co_return DomainManifestDocument::fromJson(manifest.toObject(), QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    } catch (...) {
        co_return std::nullopt;
    }
}

// Nothing is returned; the outcome shows in the local store, the host list and the diagnostics
// log. An earlier stored copy stays in place unless the new manifest passes every check.
QCoro::Task<> fetchDomainManifest(HttpClient client, QString base)
{
    bool failed = false;
    try {
        RequestOptions request;
        request.method = QStringLiteral("GET");
        // Trailing slashes are removed so that the joined URL has a single slash before "api".
        request.path = withoutTrailingSlashes(base) + QStringLiteral("/api/public/domain-manifest");
        request.responseType = ResponseType::json;
        request.sendTimeoutMs = AddressingSettings::manifestFetchTimeoutMs;
        request.receiveTimeoutMs = AddressingSettings::manifestFetchTimeoutMs;
        request.validateStatus = [](int status) { return status == 200; };
        const HttpResponse response = co_await client.fetch(request);

        const auto body = JsonValue::objectIn(response.data);
        if (!body)
            co_return;
        // The manifest is checked and stored in Qt's JSON form: its signature
        // covers a canonical text in which a number is written by its value.
        const QJsonValue manifest = QJsonValue::fromVariant(body->value(QStringLiteral("manifest")));
        const QJsonValue signature = QJsonValue::fromVariant(body->value(QStringLiteral("signature")));
        if (!manifest.isObject() || !signature.isString())
            co_return;
        const bool authentic = co_await DomainManifestVerifier::verify(manifest.toObject(), signature.toString());
        // Logged under its own name to set a failed signature check apart from a failed request.
        // An answer of the wrong shape, or an authentic manifest that fromJson refuses by
        // returning nothing, ends without a log entry.
        if (!authentic) {
            DomainDiagnostics::log(0, QStringLiteral("manifest_rejected"), base);
            co_return;
        }
        const auto document = DomainManifestDocument::fromJson(manifest.toObject());
        if (!document)
            co_return;
        co_await storeAndAdmit(manifest.toObject(), signature.toString(), *document);
    } catch (...) {
        failed = true;
    }
    // The early exits above have already left the coroutine, so this logs just exceptions,
    // including the one domainFromJson throws for a host that is not text.
    if (failed)
        DomainDiagnostics::log(0, QStringLiteral("manifest_fetch_failed"), base);
}
