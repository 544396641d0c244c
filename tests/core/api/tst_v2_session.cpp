/*
 * Tests the stored login from three sides: the session object that keeps tokens, PIN and profile,
 * the freshness check on access tokens, and the one-time migration of older sign-in data. Tests
 * seed the plain key-value store or the fake keychain, run one session or migration call to its
 * end, and then read both stores directly to see where each value went. The fixture takes the
 * session from the service registry, so the migration and the tests act on the same objects.
 * Expiry tests set a fake clock to noon UTC on a fixed day. Data slots list the cases, and a slot
 * of the same name checks them one by one.
 */
#include "app/core/api/access_token.h"
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_auth_storage_migration.h"
#include "app/core/api/v2_session.h"
#include "app/core/services/secure_storage_service.h"
#include "platform/dotenv.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_keychain.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_metatypes.h"
#include "tests/support/test_services.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace {
// Encodes one token segment with the URL alphabet and no "=" padding, the form JWT segments take.
QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Joins header, payload and a literal ".signature" with dots. The last part is no real signature,
// so the rows that expect a fresh token also show that the freshness check looks at the payload
// alone.
QString tokenWithPayload(const QJsonObject &payload)
{
    return base64Url("{\"alg\":\"HS256\"}") + QLatin1Char('.')
           + base64Url(QJsonDocument(payload).toJson(QJsonDocument::Compact)) + QStringLiteral(".signature");
}

// Reads past the session straight from the plain store, so a test sees what was really written. A
// missing key comes back as an invalid QVariant, which the PIN test relies on.
QVariant storedValue(const QString &key)
{
    return KeyValueStore::instance().read(key);
}

// Adds to what is already stored and clears nothing. migrationRunsOnce depends on this: its second
// call must leave the first run's schema mark in place.
void storeAll(const QVariantMap &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        KeyValueStore::instance().write(it.key(), it.value());
}
} // namespace

// Each test gets a new temporary store and newly installed services from init(), so no row of a
// data-driven test sees what the row before it wrote.
class TestV2Session : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempKeyValueStore> m_store;
    // The keychain behind the installed storage service. Tests seed and inspect its items, and
    // compare its read counter to prove that a value came from memory.
    std::shared_ptr<FakeKeychain> m_keychain;
    std::shared_ptr<SecureStorageService> m_storage;
    std::shared_ptr<V2Session> m_session;

    V2Session &session() { return *m_session; }

private Q_SLOTS:
    void init()
    {
        // An empty environment leaves USE_V2_API unset, and with nothing stored either the v2 mode
        // is on. The migration tests need that, since the migration does nothing in legacy mode.
        DotEnv::instance().clear();
        m_store = std::make_unique<TempKeyValueStore>();
        // The session and the store the app registers; the migration finds
        // them in the registry too.
        m_keychain = installCoreServices();
        // Taken from the registry only after installCoreServices() has filled it.
        m_storage = locator().getShared<SecureStorageService>();
        m_session = locator().getShared<V2Session>();
    }
    void cleanup()
    {
        // The fixture lets go of its session and storage references first and removes the
        // temporary store last.
        m_session.reset();
        m_storage.reset();
        m_store.reset();
    }

    // Loading is what moves the token: ensureLoaded() finds the plain key, writes the value to the
    // keychain, sets the session marker and removes the plain copy. The token must then still be
    // readable through the session.
    void olderPlainRefreshTokenMovesIntoTheSecurePair()
    {
        storeAll({{"v2_refresh_token", "rt-old"}});
        runTask(session().ensureLoaded());
        QCOMPARE(m_keychain->items.value(SecureStorageService::refreshTokenKey), QStringLiteral("rt-old"));
        QCOMPARE(storedValue("v2_session_present"), QVariant(true));
        QVERIFY(!KeyValueStore::instance().contains(QStringLiteral("v2_refresh_token")));
        QCOMPARE(runTask(session().refreshToken()), std::optional<QString>(QStringLiteral("rt-old")));
    }

    // A plain PIN of an older version moves into its secure pair. Where the
    // keychain refuses, the pair's encrypted copy takes the plain key's place
    // and the PIN survives the next start.
    void plainPinMovesIntoItsPair_data()
    {
        QTest::addColumn<bool>("keychainWorks");
        QTest::newRow("keychain works") << true;
        QTest::newRow("keychain refuses") << false;
    }
    void plainPinMovesIntoItsPair()
    {
        QFETCH(bool, keychainWorks);
        // Assigns into the existing object instead of pointing m_keychain at a new one. The
        // storage service was installed with this object and would otherwise go on using the
        // working keychain.
        if (!keychainWorks)
            *m_keychain = FakeKeychain::refusing();
        storeAll({{"v2_profile_pin_token", "pin-1"}, {"v2_profile_pin_until", "2030-01-01T00:00:00Z"}});
        runTask(session().ensureLoaded());
        QCOMPARE(session().profilePinToken(), std::optional<QString>(QStringLiteral("pin-1")));
        QCOMPARE(session().profilePinUntil(), std::optional<QString>(QStringLiteral("2030-01-01T00:00:00Z")));

        // The fallback has the same key as the old plain PIN, so this one read tells the outcomes
        // apart: no value when the keychain took the PIN, an encrypted value when it refused.
        const QVariant plainKey = storedValue(SecureStorageService::profilePinTokenFallback);
        if (keychainWorks) {
            QCOMPARE(m_keychain->items.value(SecureStorageService::profilePinTokenKey), QStringLiteral("pin-1"));
            QVERIFY(!plainKey.isValid());
        } else {
            // The "v2:" prefix marks the encrypted form. A plain "pin-1" left under the key would
            // fail here.
            QVERIFY(plainKey.toString().startsWith(QStringLiteral("v2:")));
        }

        // The next start: a credential store of its own over the same keychain.
        V2Session restarted(std::make_shared<SecureStorageService>(m_keychain));
        // This session has nothing in memory, so the PIN can only come from the keychain or, in
        // the refusing row, from the encrypted copy.
        runTask(restarted.ensureLoaded());
        QCOMPARE(restarted.profilePinToken(), std::optional<QString>(QStringLiteral("pin-1")));
    }

    void hasSession_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<bool>("expected");
        QTest::newRow("refresh token but not logined") << QVariantMap{{"v2_refresh_token", "rt"}} << false;
        // The marker stands in for the refresh token: it lets the answer be given without waiting
        // for the keychain.
        QTest::newRow("logined and session marker, not loaded")
            << QVariantMap{{"logined", true}, {"v2_session_present", true}} << true;
        QTest::newRow("logined and plain refresh token") << QVariantMap{{"logined", true}, {"v2_refresh_token", "rt"}}
                                                         << true;
        QTest::newRow("logined only") << QVariantMap{{"logined", true}} << false;
        // Only a real boolean counts for "logined"; the text "true" does not. The use_v2_api
        // setting is laxer and takes that text.
        QTest::newRow("logined as text") << QVariantMap{{"logined", "true"}, {"v2_session_present", true}} << false;
    }
    void hasSession()
    {
        QFETCH(QVariantMap, values);
        QFETCH(bool, expected);
        storeAll(values);
        // Asked without ensureLoaded() before it, so the answer has to come from the plain store
        // alone.
        QCOMPARE(session().hasSession(), expected);
    }

    // A PIN belongs to one profile. Selecting that same profile again keeps it, while selecting
    // another removes token and expiry from memory and from the keychain, so that the old PIN
    // cannot return at the next load.
    void selectingAnotherProfileDropsThePin()
    {
        runTask(session().setProfilePin(QStringLiteral("pin-a"), QStringLiteral("prof-a"),
                                        QStringLiteral("2030-01-01T00:00:00Z")));
        runTask(session().selectProfile(QStringLiteral("prof-a")));
        QCOMPARE(session().profilePinToken(), std::optional<QString>(QStringLiteral("pin-a")));
        QVERIFY(m_keychain->items.contains(SecureStorageService::profilePinTokenKey));

        runTask(session().selectProfile(QStringLiteral("prof-b")));
        QCOMPARE(storedValue("v2_profile_id").toString(), QStringLiteral("prof-b"));
        QVERIFY(!session().profilePinToken());
        QVERIFY(!session().profilePinUntil());
        QVERIFY(!m_keychain->items.contains(SecureStorageService::profilePinTokenKey));
        QVERIFY(!m_keychain->items.contains(SecureStorageService::profilePinUntilKey));
    }

    // The clock stands at 12:00:00 UTC in each row. "12:30:00.000Z" is thus half an hour ahead and
    // valid, and "11:59:59" is just over. An expiry that cannot be parsed counts as invalid, not
    // as unlimited.
    void validProfilePin_data()
    {
        QTest::addColumn<QString>("until");
        QTest::addColumn<QString>("askedFor");
        QTest::addColumn<bool>("expected");
        QTest::newRow("an hour ahead") << "2025-03-21T13:00:00" << "prof-a" << true;
        QTest::newRow("ahead, in UTC") << "2025-03-21T12:30:00.000Z" << "prof-a" << true;
        QTest::newRow("passed") << "2025-03-21T11:59:59" << "prof-a" << false;
        QTest::newRow("not a date-time") << "tomorrow" << "prof-a" << false;
        // Same expiry as the first row, so the refusal can only come from the profile id.
        QTest::newRow("another profile") << "2025-03-21T13:00:00" << "prof-b" << false;
    }
    void validProfilePin()
    {
        QFETCH(QString, until);
        QFETCH(QString, askedFor);
        QFETCH(bool, expected);
        // Set up before the PIN is saved and alive until the check, so both happen at the same
        // instant.
        FakeClock clock(QDateTime(QDate(2025, 3, 21), QTime(12, 0), Qt::UTC));
        runTask(session().setProfilePin(QStringLiteral("pin-a"), QStringLiteral("prof-a"), until));
        QCOMPARE(session().hasValidProfilePin(askedFor), expected);
    }

    // A missing expiry means "leave it as it is", not "clear it": after the second call pin-2
    // stands with the expiry that was given for pin-1.
    void pinWithoutExpiryKeepsThePreviousOne()
    {
        runTask(session().setProfilePin(QStringLiteral("pin-1"), QStringLiteral("prof-a"),
                                        QStringLiteral("2030-01-01T00:00:00Z")));
        runTask(session().setProfilePin(QStringLiteral("pin-2"), QStringLiteral("prof-a"), std::nullopt));
        QCOMPARE(session().profilePinToken(), std::optional<QString>(QStringLiteral("pin-2")));
        QCOMPARE(session().profilePinUntil(), std::optional<QString>(QStringLiteral("2030-01-01T00:00:00Z")));
    }

    void saveLoginThenClear()
    {
        // Leftovers that saving has to deal with: the plain refresh token and the old token expiry
        // must go, and the schema mark must rise from 1 to 2. The mature content flag is here for
        // clear() to remove later.
        storeAll({{"v2_refresh_token", "rt-older"}, {"show_mature_content", true}, {"auth_schema_version", 1}});
        m_keychain->items.insert(SecureStorageService::tokenExpiryKey, QStringLiteral("2020"));
        runTask(session().saveLogin(QStringLiteral("at-1"), QStringLiteral("rt-1"), QStringLiteral("user-1"),
                                    QStringLiteral("dev-1"), QStringLiteral("prof-1")));
        QCOMPARE(m_keychain->items.value(SecureStorageService::authTokenKey), QStringLiteral("at-1"));
        QCOMPARE(m_keychain->items.value(SecureStorageService::refreshTokenKey), QStringLiteral("rt-1"));
        // The new login brings no expiry, so the old "2020" must not stay beside the new token.
        QVERIFY(!m_keychain->items.contains(SecureStorageService::tokenExpiryKey));
        QVERIFY(!KeyValueStore::instance().contains(QStringLiteral("v2_refresh_token")));
        // The user id is stored twice, as v2_user_id and as user_tag, and both login flags are
        // set. The schema mark of 2 keeps a later migration from treating this login as legacy.
        const QVariantMap expected{{"v2_session_present", true}, {"v2_user_id", "user-1"}, {"v2_device_id", "dev-1"},
                                   {"user_tag", "user-1"},       {"v2_profile_id", "prof-1"}, {"logined", true},
                                   {"user_logined", true},       {"auth_schema_version", 2}};
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(storedValue(it.key()), it.value());
        QVERIFY(session().hasSession());

        // The saved login counts as loaded: nothing is read back.
        const int reads = m_keychain->reads;
        // An unchanged read counter shows that the token was served from memory.
        QCOMPARE(runTask(session().refreshToken()), std::optional<QString>(QStringLiteral("rt-1")));
        QCOMPARE(m_keychain->reads, reads);

        // Clearing must empty the keychain as well as the plain keys; a token left in either could
        // bring the session back.
        runTask(session().clear());
        QVERIFY(!session().hasSession());
        QVERIFY(m_keychain->items.isEmpty());
        for (const char *key : {"v2_session_present", "v2_user_id", "v2_device_id", "user_tag", "v2_profile_id",
                                "logined", "show_mature_content", "sec_auth_token"})
            QVERIFY2(!KeyValueStore::instance().contains(QString::fromLatin1(key)), key);
        // This flag is written as false, whereas the keys in the loop above are removed.
        QCOMPARE(storedValue("user_logined"), QVariant(false));
        QVERIFY(!runTask(session().refreshToken()));
    }

    // A token is fresh only if its "exp" lies more than 120 s ahead: 200 s passes, 100 s fails,
    // and exactly 120 s fails too. Anything that yields no numeric "exp" counts as not fresh and
    // raises no error.
    void accessTokenFreshness_data()
    {
        // Worked out from the fixed date because the fake clock does not exist yet while rows are
        // built. It must stay equal to the time set in accessTokenFreshness().
        const qint64 now = QDateTime(QDate(2025, 3, 21), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<bool>("fresh");
        QTest::newRow("exp in 200 s") << std::optional(tokenWithPayload({{"exp", now + 200}})) << true;
        QTest::newRow("exp in 100 s") << std::optional(tokenWithPayload({{"exp", now + 100}})) << false;
        QTest::newRow("exp in exactly 120 s") << std::optional(tokenWithPayload({{"exp", now + 120}})) << false;
        // JSON numbers may have a fraction, so "exp" must not be required to be an integer.
        QTest::newRow("fractional exp, 200.9 s") << std::optional(tokenWithPayload({{"exp", now + 200.9}})) << true;
        // 900 s ahead would be fresh as a number, so it is the text type that gets this token
        // refused.
        QTest::newRow("exp as text") << std::optional(tokenWithPayload({{"exp", QString::number(now + 900)}}))
                                     << false;
        QTest::newRow("no exp") << std::optional(tokenWithPayload({{"sub", "u"}})) << false;
        QTest::newRow("no dot") << std::optional<QString>(QStringLiteral("opaque-token")) << false;
        QTest::newRow("payload not base64url") << std::optional<QString>(QStringLiteral("a.%%%.c")) << false;
        // This payload decodes and parses well but is a list, so there is no object to look up
        // "exp" in.
        QTest::newRow("payload a JSON list") << std::optional(QStringLiteral("a.") + base64Url("[1,2]") + ".c")
                                             << false;
        QTest::newRow("blank") << std::optional<QString>(QStringLiteral("  ")) << false;
        QTest::newRow("absent") << std::optional<QString>() << false;
    }
    void accessTokenFreshness()
    {
        QFETCH(std::optional<QString>, token);
        QFETCH(bool, fresh);
        FakeClock clock(QDateTime(QDate(2025, 3, 21), QTime(12, 0), Qt::UTC));
        QCOMPARE(isAccessTokenFresh(token), fresh);
    }

    // "before" seeds the store, "after" lists values to compare, and "gone" lists keys that must
    // be missing. A key in neither of the last two is not checked.
    void migration_data()
    {
        QTest::addColumn<QVariantMap>("before");
        QTest::addColumn<QVariantMap>("after");
        QTest::addColumn<QStringList>("gone");

        // A login flag without v2 credentials or a schema mark is legacy. The device id alone does
        // not count as a credential, yet it outlives the wipe.
        QTest::newRow("legacy sign-in is wiped, device id kept")
            << QVariantMap{{"user_logined", true}, {"user_status", "premium"}, {"v2_device_id", "dev-9"},
                           {"sec_auth_token", "v2:x:y"}, {"pending_sign_in_method", "google"}}
            << QVariantMap{{"v2_device_id", "dev-9"}, {"logined", false}, {"user_logined", false},
                           {"auth_schema_version", 2}}
            << QStringList{"user_status", "sec_auth_token", "pending_sign_in_method"};
        // Listing v2_device_id as gone shows that the migration does not make up an id where there
        // was none.
        QTest::newRow("device flags alone count as legacy once")
            << QVariantMap{{"logined", true}, {"Authorizedd", true}, {"user_status", "free"}}
            << QVariantMap{{"logined", false}, {"user_logined", false}, {"auth_schema_version", 2}}
            << QStringList{"user_status", "Authorizedd", "v2_device_id"};
        // The same kind of flags as in the row above, but the mark of 2 protects them, even though
        // no v2 credentials are stored.
        QTest::newRow("marked store is never wiped")
            << QVariantMap{{"auth_schema_version", 2}, {"user_logined", true}, {"logined", true},
                           {"Authorizedd", true}, {"user_status", "premium"}}
            << QVariantMap{{"user_logined", true}, {"user_status", "premium"}, {"auth_schema_version", 2}}
            << QStringList{};
        // Only "logined" is set beforehand. With v2 credentials present it decides, and
        // "user_logined" is brought into line with it.
        QTest::newRow("v2 session sets both flags")
            << QVariantMap{{"v2_session_present", true}, {"v2_user_id", "u1"}, {"logined", true},
                           {"user_status", "premium"}}
            << QVariantMap{{"logined", true}, {"user_logined", true}, {"user_status", "premium"},
                           {"auth_schema_version", 2}}
            << QStringList{};
        // The reverse case: "logined" is missing, so a lone "user_logined" is reset to false. The
        // credentials themselves stay.
        QTest::newRow("v2 credentials without a login clear the flags")
            << QVariantMap{{"v2_session_present", true}, {"v2_user_id", "u1"}, {"user_logined", true}}
            << QVariantMap{{"logined", false}, {"user_logined", false}, {"v2_user_id", "u1"}}
            << QStringList{};
        // Nothing to wipe, so only the mark is written. The flags are not created, not even as
        // false.
        QTest::newRow("clean store") << QVariantMap{} << QVariantMap{{"auth_schema_version", 2}}
                                     << QStringList{"logined", "user_logined"};
    }
    void migration()
    {
        QFETCH(QVariantMap, before);
        QFETCH(QVariantMap, after);
        QFETCH(QStringList, gone);
        storeAll(before);
        runTask(V2AuthStorageMigration::run());
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            QCOMPARE(storedValue(it.key()), it.value());
        for (const QString &key : gone)
            QVERIFY2(!KeyValueStore::instance().contains(key), qPrintable(key));
    }

    // Device authorisation sets "logined" and "Authorizedd" for every device;
    // the start after a wipe must not wipe again.
    void migrationRunsOnce()
    {
        // Unmarked legacy data: the first run wipes it, keychain included, keeps the device id and
        // writes the mark.
        storeAll({{"user_logined", true}, {"v2_device_id", "dev-9"}});
        m_keychain->items.insert(SecureStorageService::authTokenKey, QStringLiteral("legacy"));
        runTask(V2AuthStorageMigration::run());
        QVERIFY(m_keychain->items.isEmpty());

        // Without the mark these values would look just like the legacy row "device flags alone"
        // in migration_data() and be wiped.
        storeAll({{"logined", true}, {"Authorizedd", true}, {"user_status", "free"}, {"download_max", "5"}});
        runTask(V2AuthStorageMigration::run());
        QCOMPARE(storedValue("user_status"), QVariant(QStringLiteral("free")));
        QCOMPARE(storedValue("download_max"), QVariant(QStringLiteral("5")));
        QCOMPARE(storedValue("Authorizedd"), QVariant(true));
        QCOMPARE(storedValue("v2_device_id"), QVariant(QStringLiteral("dev-9")));
    }

    // In legacy mode even the schema mark is left out, so a later run in v2 mode still finds an
    // unmarked store and can migrate it.
    void migrationDoesNothingInLegacyMode()
    {
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), QStringLiteral("false"));
        storeAll({{"user_logined", true}, {"user_status", "premium"}});
        runTask(V2AuthStorageMigration::run());
        QCOMPARE(storedValue("user_status"), QVariant(QStringLiteral("premium")));
        QVERIFY(!KeyValueStore::instance().contains(QStringLiteral("auth_schema_version")));
    }

    // The environment comes first, then the stored setting, then the default, which is on. In the
    // environment "TRUE" and "1" switch it on; in the store a boolean or the text "true" decides,
    // but the text "1" does not switch it on.
    void serverGenerationSwitch_data()
    {
        QTest::addColumn<std::optional<QString>>("env");
        QTest::addColumn<QVariant>("storedValue");
        QTest::addColumn<bool>("on");
        QTest::newRow("env TRUE") << std::optional<QString>("TRUE") << QVariant(false) << true;
        QTest::newRow("env 1") << std::optional<QString>("1") << QVariant(false) << true;
        // The stored value is true here, so the result shows that an unrecognised environment
        // value means off and does not fall through to the store.
        QTest::newRow("env yes") << std::optional<QString>("yes") << QVariant(true) << false;
        QTest::newRow("stored false") << std::optional<QString>() << QVariant(false) << false;
        QTest::newRow("stored text true") << std::optional<QString>() << QVariant(QStringLiteral("true")) << true;
        QTest::newRow("stored text 1") << std::optional<QString>() << QVariant(QStringLiteral("1")) << false;
        QTest::newRow("neither") << std::optional<QString>() << QVariant() << true;
    }
    void serverGenerationSwitch()
    {
        QFETCH(std::optional<QString>, env);
        // This local hides the storedValue() helper for the rest of the function.
        QFETCH(QVariant, storedValue);
        QFETCH(bool, on);
        if (env)
            DotEnv::instance().set(QStringLiteral("USE_V2_API"), *env);
        // An invalid QVariant stands for "nothing stored", so the key is then not written at all.
        if (storedValue.isValid())
            KeyValueStore::instance().write(QStringLiteral("use_v2_api"), storedValue);
        QCOMPARE(useV2Api(), on);
    }
};

QTEST_GUILESS_MAIN(TestV2Session)
#include "tst_v2_session.moc"
