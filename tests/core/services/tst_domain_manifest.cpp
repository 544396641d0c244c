/*
 * Follows a signed domain manifest from canonical JSON text through signature verification and
 * field checks to the copy kept in the store. The helpers start from one valid manifest and change
 * a single field, so a failing row points at the rule that field breaks. Signing and verifying
 * meet in canonicalJson(): the tests sign its UTF-8 bytes, and the verifier gets the JSON object
 * plus the base64 signature. init() has to run before each test, because the key-value store, the
 * clock and the public key path reach the tested code from outside its arguments.
 */
#include "app/core/security/network_security_policy.h"
#include "app/core/services/domain_manifest.h"
#include "platform/dotenv.h"
#include "tests/support/fake_clock.h"
#include "tests/support/manifest_signer.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <sodium.h>

#include <stdexcept>

namespace {
// This file must hold the public half of the key pair TestSigner signs with. If the two drift
// apart, each test that expects a signature to be accepted fails.
const QString kPublicKeyFile = manifestTestPublicKeyFile;
using TestSigner = ManifestSigner;

QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Besides the plain fields, the two entries hold forms that parsing has to accept and normalise: a
// host in mixed case, a base URL with a port, one with a trailing slash, and a preferred flag
// given as text. parsedDomains() depends on these exact values, and the expiry rows depend on the
// dates.
QJsonObject validManifest()
{
    return QJsonObject{
        {"v", 1},
        {"service", "lunaveo-api"},
        {"healthPath", "/api/health/edge"},
        {"issuedAt", "2025-03-20T12:00:00Z"},
        {"expiresAt", "2025-03-28T12:00:00.000Z"},
        {"domains", QJsonArray{QJsonObject{{"host", "Eu.Orvanta.test"},
                                           {"baseUrl", "https://eu.orvanta.test:8443"},
                                           {"priority", 2},
                                           {"preferred", true}},
                               QJsonObject{{"host", "mirror.example"},
                                           {"baseUrl", "https://mirror.example/"},
                                           {"priority", 5},
                                           {"preferred", "true"}}}},
    };
}

// Changes the first entry and leaves mirror.example as it was. Qt's toArray() and toObject()
// return copies, so the edited entry has to be put back into the array and the array back into the
// manifest; without both steps the result would equal validManifest().
QJsonObject withDomainField(const QString &key, const QJsonValue &value)
{
    QJsonObject manifest = validManifest();
    QJsonArray domains = manifest["domains"].toArray();
    QJsonObject first = domains[0].toObject();
    first[key] = value;
    domains[0] = first;
    manifest["domains"] = domains;
    return manifest;
}

QJsonObject withField(const QString &key, const QJsonValue &value)
{
    QJsonObject manifest = validManifest();
    // An undefined value stands for a key that is absent, which is how the "no expiry" row drops
    // expiresAt. A JSON null would be stored as a value instead.
    if (value.isUndefined())
        manifest.remove(key);
    else
        manifest[key] = value;
    return manifest;
}
}

class TestDomainManifest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempKeyValueStore> m_store;
    std::unique_ptr<FakeClock> m_clock;

private Q_SLOTS:
    void init()
    {
        m_store = std::make_unique<TempKeyValueStore>();
        // Noon on 21 March lies between issuedAt (20 March) and expiresAt (28 March), so the
        // unchanged manifest is in date. An expiry of 11:59:59 that day is then exactly one second
        // past.
        m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2025, 3, 21), QTime(12, 0), Qt::UTC));
        DotEnv::instance().setValues({{"DOMAIN_MANIFEST_PUBLIC_KEY_FILE", kPublicKeyFile}});
        installRunState();
    }
    void cleanup()
    {
        locator().reset();
        m_clock.reset();
        m_store.reset();
    }

    void canonicalJsonGoldenVectors_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("keys sorted at every depth, no whitespace")
            << QJsonValue(object("{ \"b\": 1, \"a\": { \"d\": [3, {\"z\": true, \"y\": null}], \"c\": \"x\" } }"))
            << "{\"a\":{\"c\":\"x\",\"d\":[3,{\"y\":null,\"z\":true}]},\"b\":1}";
        // UTF-16 code units: U+1F600 (D83D DE00) sorts before U+FF01.
        QTest::newRow("code-unit key order")
            << QJsonValue(QJsonObject{{"b", 1}, {"B", 2}, {"10", 3}, {"9", 4}, {QString::fromUtf8("é"), 5},
                                      {QString::fromUtf8("😀"), 6}, {QString::fromUtf8("！"), 7}, {"", 8}})
            << QString::fromUtf8("{\"\":8,\"10\":3,\"9\":4,\"B\":2,\"b\":1,\"é\":5,\"😀\":6,\"！\":7}");
        QTest::newRow("escapes and raw characters")
            << QJsonValue(QString::fromUtf8("q\"b\\s/t\tn\nr\rf\fb\bu\x01\x1f é ✓ 😀"))
            << QString::fromUtf8("\"q\\\"b\\\\s/t\\tn\\nr\\rf\\fb\\bu\\u0001\\u001f é ✓ 😀\"");
        // Half a surrogate pair has no UTF-8 encoding, and Qt would put a replacement character in
        // its place. Escaping it keeps strings that differ in such a unit from producing the same
        // signed bytes.
        QTest::newRow("unpaired surrogates")
            << QJsonValue(QString(QChar(0xD800)) + QStringLiteral("x") + QString(QChar(0xDC0F)))
            << "\"\\ud800x\\udc0f\"";
        // A number's spelling must not affect the signature: 1.0 becomes 1, 1e3 becomes 1000 and
        // negative zero loses its sign. The last value is 2^53 - 1, the top of the range in which
        // a double holds every integer exactly.
        QTest::newRow("integers in plain decimal")
            << QJsonValue(QJsonArray{1, -5, 0, 1.0, 1e3, -0.0, 9007199254740991.0})
            << "[1,-5,0,1,1000,0,9007199254740991]";
        QTest::newRow("list order kept") << QJsonValue(QJsonArray{"b", "a", false}) << "[\"b\",\"a\",false]";
    }
    void canonicalJsonGoldenVectors()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, expected);
        QCOMPARE(canonicalJson(value), expected);
    }

    void nonAsciiIsSignedAsUtf8Bytes()
    {
        const QByteArray bytes = canonicalJson(QJsonObject{{"n", QString::fromUtf8("é\t")}}).toUtf8();
        QCOMPARE(bytes, QByteArray("{\"n\":\"\xc3\xa9\\t\"}"));
    }

    void publicKeyPem_data()
    {
        const TestSigner signer;
        QTest::addColumn<QString>("pem");
        QTest::addColumn<QByteArray>("key");
        QFile file(kPublicKeyFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTest::newRow("SPKI with comment lines") << QString::fromUtf8(file.readAll()) << signer.publicKey;
        QTest::newRow("raw 32 bytes") << "-----BEGIN PUBLIC KEY-----\n" + QString::fromLatin1(signer.publicKey.toBase64())
                                             + "\n-----END PUBLIC KEY-----\n"
                                      << signer.publicKey;
        QTest::newRow("another length") << QString::fromLatin1(QByteArray(48, 'k').toBase64()) << QByteArray();
        QTest::newRow("not base64") << "-----BEGIN PUBLIC KEY-----\n!!!\n-----END PUBLIC KEY-----" << QByteArray();
        QTest::newRow("only comments") << "# nothing here\n" << QByteArray();
    }
    void publicKeyPem()
    {
        QFETCH(QString, pem);
        QFETCH(QByteArray, key);
        const auto decoded = decodeEd25519PublicKeyPem(pem);
        QCOMPARE(decoded.value_or(QByteArray()), key);
    }

    void signatureCoversTheCanonicalForm()
    {
        const TestSigner signer;
        const QJsonObject manifest = validManifest();
        const QString signature = signer.sign(canonicalJson(manifest).toUtf8());
        QVERIFY(runTask(DomainManifestVerifier::verify(manifest, signature)));

        // The same document written in another key order and with whitespace.
        const QByteArray respaced = QJsonDocument(manifest).toJson(QJsonDocument::Indented);
        // Parsing discards the layout of the text, so both forms reach the same canonical bytes.
        // The two spaces in front of the signature must not spoil its base64 decoding.
        QVERIFY(runTask(DomainManifestVerifier::verify(object(respaced), QStringLiteral("  ") + signature)));
    }

    void anyChangeBreaksTheSignature_data()
    {
        QTest::addColumn<QJsonObject>("changed");
        QJsonObject manifest = validManifest();
        QTest::newRow("a value") << withDomainField(QStringLiteral("priority"), 3);
        QJsonObject keyCase = manifest;
        keyCase.insert(QStringLiteral("HealthPath"), keyCase.take(QStringLiteral("healthPath")));
        QTest::newRow("the case of a key") << keyCase;
        QJsonArray domains = manifest["domains"].toArray();
        QJsonObject swapped = manifest;
        // Canonical form sorts object keys but keeps list order, so swapping the two entries
        // yields different signed bytes.
        swapped["domains"] = QJsonArray{domains[1], domains[0]};
        QTest::newRow("the order of the domains") << swapped;
        QTest::newRow("an added key") << withField(QStringLiteral("extra"), 0);
    }
    void anyChangeBreaksTheSignature()
    {
        QFETCH(QJsonObject, changed);
        const TestSigner signer;
        const QString signature = signer.sign(canonicalJson(validManifest()).toUtf8());
        QVERIFY(!runTask(DomainManifestVerifier::verify(changed, signature)));
    }

    void unusableSignaturesAndKeys()
    {
        const TestSigner signer;
        const QJsonObject manifest = validManifest();
        const QString signature = signer.sign(canonicalJson(manifest).toUtf8());
        QVERIFY(!runTask(DomainManifestVerifier::verify(manifest, QString())));
        QVERIFY(!runTask(DomainManifestVerifier::verify(manifest, QStringLiteral("not*base64"))));
        // An Ed25519 signature has 64 bytes. This one is proper base64 but decodes to 63, so it
        // has to be refused for its length.
        QVERIFY(!runTask(DomainManifestVerifier::verify(manifest, QString::fromLatin1(QByteArray(63, 'x').toBase64()))));
        // This comes last because it takes the working key away. The signature passed next is a
        // good one, so the refusal can come from the missing key alone.
        DotEnv::instance().setValues({{"DOMAIN_MANIFEST_PUBLIC_KEY_FILE", QStringLiteral("/nonexistent/key.pem")}});
        QVERIFY(!runTask(DomainManifestVerifier::verify(manifest, signature)));
    }

    void manifestChecks_data()
    {
        QTest::addColumn<QJsonObject>("manifest");
        QTest::addColumn<bool>("valid");
        QTest::newRow("valid") << validManifest() << true;
        QTest::newRow("version as text") << withField(QStringLiteral("v"), "1") << false;
        QTest::newRow("version 2") << withField(QStringLiteral("v"), 2) << false;
        QTest::newRow("other service") << withField(QStringLiteral("service"), "other") << false;
        QTest::newRow("other health path") << withField(QStringLiteral("healthPath"), "/api/health") << false;
        QTest::newRow("issuedAt unreadable") << withField(QStringLiteral("issuedAt"), "yesterday") << false;
        QTest::newRow("expired a second ago") << withField(QStringLiteral("expiresAt"), "2025-03-21T11:59:59Z") << false;
        QTest::newRow("no expiry") << withField(QStringLiteral("expiresAt"), QJsonValue::Undefined) << false;
        QTest::newRow("domains not a list") << withField(QStringLiteral("domains"), QJsonObject()) << false;
        QTest::newRow("empty domain list") << withField(QStringLiteral("domains"), QJsonArray()) << true;
        // A priority has to be a whole JSON number above zero: 0, 1.5 and the text "1" are
        // refused, while the valid manifest's 2 and 5 pass.
        QTest::newRow("priority 0") << withDomainField(QStringLiteral("priority"), 0) << false;
        QTest::newRow("priority with a fraction") << withDomainField(QStringLiteral("priority"), 1.5) << false;
        QTest::newRow("priority as text") << withDomainField(QStringLiteral("priority"), "1") << false;
        QTest::newRow("wildcard host") << withDomainField(QStringLiteral("host"), "*.orvanta.test") << false;
        QTest::newRow("host with a slash") << withDomainField(QStringLiteral("host"), "eu.orvanta.test/x") << false;
        // The host must be the one in baseUrl, apart from letter case: Eu.Orvanta.test matches
        // eu.orvanta.test, us.orvanta.test does not.
        QTest::newRow("host not matching the base") << withDomainField(QStringLiteral("host"), "us.orvanta.test")
                                                    << false;
        QTest::newRow("base with a path") << withDomainField(QStringLiteral("baseUrl"), "https://eu.orvanta.test/api")
                                          << false;
        QTest::newRow("plain http base") << withDomainField(QStringLiteral("baseUrl"), "http://eu.orvanta.test")
                                         << false;
        QTest::newRow("base with user info")
            << withDomainField(QStringLiteral("baseUrl"), "https://u@eu.orvanta.test") << false;
        QTest::newRow("entry not an object") << withField(QStringLiteral("domains"), QJsonArray{"eu.orvanta.test"})
                                             << false;
    }
    void manifestChecks()
    {
        QFETCH(QJsonObject, manifest);
        QFETCH(bool, valid);
        QCOMPARE(DomainManifestDocument::fromJson(manifest).has_value(), valid);
    }

    void parsedDomains()
    {
        const auto document = DomainManifestDocument::fromJson(validManifest());
        QVERIFY(document);
        // The port is dropped; only the literal true makes a domain preferred.
        QCOMPARE(document->domains,
                 (QList<ManifestDomain>{{"eu.orvanta.test", "https://eu.orvanta.test", 2, true},
                                        {"mirror.example", "https://mirror.example", 5, false}}));
        // A host of the wrong JSON type throws instead of returning an empty result, so a caller
        // of fromJson() has two kinds of failure to handle.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 DomainManifestDocument::fromJson(withDomainField(QStringLiteral("host"), 7)));
    }

    void storedCopyIsVerifiedOnEveryRead()
    {
        QVERIFY(!runTask(loadCachedManifest(true)));
        const TestSigner signer;
        // Expired a second ago.
        const QJsonObject manifest = withField(QStringLiteral("expiresAt"), "2025-03-21T11:59:59Z");
        const QString signature = signer.sign(canonicalJson(manifest).toUtf8());
        // The stored entry pairs the manifest with its signature. Its compact JSON text is not
        // what was signed: reading has to rebuild the canonical form from the parsed manifest.
        const QJsonObject stored{{"manifest", manifest}, {"signature", signature}};
        m_store->store().write(domainManifestCacheKey,
                               QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
        // Passing true admits a manifest past its expiry, though its signature must still hold;
        // passing false a few lines down refuses the same entry.
        const auto withExpired = runTask(loadCachedManifest(true));
        QVERIFY(withExpired);
        QCOMPARE(withExpired->domains.size(), 2);
        QVERIFY(!runTask(loadCachedManifest(false)));
        // The epoch held only for that read: a later check runs at the
        // clock's time again.
        QVERIFY(!DomainManifestDocument::fromJson(manifest));

        // The old signature stays beside a changed manifest. That manifest expires on 28 March and
        // is otherwise well formed, so the signature is the sole reason to refuse it.
        QJsonObject forged = stored;
        forged["manifest"] = withDomainField(QStringLiteral("priority"), 1);
        m_store->store().write(domainManifestCacheKey,
                               QString::fromUtf8(QJsonDocument(forged).toJson(QJsonDocument::Compact)));
        QVERIFY(!runTask(loadCachedManifest(true)));
    }
};

QTEST_GUILESS_MAIN(TestDomainManifest)
#include "tst_domain_manifest.moc"
