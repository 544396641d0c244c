/*
 * Checks the storage of credentials, which live in the keychain or, when it refuses, as encrypted
 * text in the key-value store. Each credential has a pair of keys, one for each place. A write the
 * keychain accepts removes the store copy, and a read that finds only a store copy moves it into
 * the keychain. writeSecure() returns whether the keychain took the value, so many tests expect
 * false and then look for the encrypted copy. The fake keychain's items, refusal flags and read
 * counter show what the service did behind its answers.
 */
#include "app/core/config/security_settings.h"
#include "app/core/services/secure_storage_service.h"
#include "platform/crypto.h"
#include "platform/dotenv.h"
#include "tests/support/fake_keychain.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/run_task.h"

#include <QRegularExpression>
#include <QTest>
#include <QCoro/QCoroTask>

#include <cstring>
#include <memory>
#include <new>

namespace {
// The key pair of one credential: the first names the copy in the store, the second the keychain
// item. readSecure() and writeSecure() take them in this order but deletePair() takes the keychain
// key first, and a swap would still compile.
const QString fallbackKey = SecureStorageService::authTokenFallback;
const QString keychainKey = SecureStorageService::authTokenKey;

// Tasks can only be moved, hence the parameter by value. Returning the expression directly also
// works for a task without a result.
template<typename T>
T wait(QCoro::Task<T> task)
{
    return runTask(std::move(task));
}

// Each call makes a new fake, so no items or counters are shared between services.
std::shared_ptr<FakeKeychain> refusingKeychain()
{
    return std::make_shared<FakeKeychain>(FakeKeychain::refusing());
}

// Gives the text as it lies in the store, still encrypted, where readSecure() would decrypt it.
QString stored(const QString &key)
{
    return KeyValueStore::instance().read(key).toString();
}
}

class TestSecureStorageService : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempKeyValueStore> m_store;

private Q_SLOTS:
    void init()
    {
        m_store = std::make_unique<TempKeyValueStore>();
        // Without a key setting the service encrypts with the default fallback key. Tests that
        // want another key set it themselves.
        DotEnv::instance().clear();
    }
    void cleanup() { m_store.reset(); }

    // A service replaced while its calls wait for the keychain: the calls
    // finish with the keychain's answer and leave the old service's memory
    // alone (here overwritten, so any use of it would crash).
    void callsOutliveTheService_data()
    {
        QTest::addColumn<int>("call");
        QTest::newRow("read") << 0;
        QTest::newRow("write") << 1;
        QTest::newRow("token save") << 2;
    }
    void callsOutliveTheService()
    {
        QFETCH(int, call);
        auto keychain = std::make_shared<FakeKeychain>();
        keychain->items.insert(keychainKey, QStringLiteral("token-1"));
        // Raw memory lets the test end the object's life by hand and still own the bytes. With a
        // heap object, freed memory might keep its old content and hide a late access.
        alignas(SecureStorageService) unsigned char memory[sizeof(SecureStorageService)];
        auto *storage = new (memory) SecureStorageService(keychain);
        // What the call read, shared with it: it may outlive a failed step.
        const auto read = std::make_shared<std::optional<QString>>();
        // The lambda captures nothing and takes all it needs as parameters. A coroutine copies its
        // parameters into its frame but not the captures, and this lambda object is gone at the
        // end of the statement, while the call is still running.
        const auto run = startTask([](SecureStorageService *s, int which, std::shared_ptr<std::optional<QString>> out)
                                       -> QCoro::Task<> {
            if (which == 0)
                *out = co_await s->readSecure(fallbackKey, keychainKey);
            else if (which == 1)
                co_await s->writeSecure(fallbackKey, keychainKey, QStringLiteral("token-2"));
            else
                co_await s->saveAccessToken(QStringLiteral("token-3"));
        }(storage, call, read));
        // The call has been started but is only awaited below, so the service is destroyed in the
        // middle of it.
        storage->~SecureStorageService();
        std::memset(memory, 0xff, sizeof memory);
        // Runs the event loop until the call is done. A single check would look before the waiting
        // coroutine had a chance to resume.
        QTRY_VERIFY(run->done);
        QVERIFY(!run->error);
        // The keychain began with token-1, so for the two writing calls a different value proves
        // that the write went through after the service was gone.
        if (call == 0)
            QCOMPARE(*read, std::optional<QString>(QStringLiteral("token-1")));
        else
            QCOMPARE(keychain->items.value(keychainKey), call == 1 ? QStringLiteral("token-2") : QStringLiteral("token-3"));
    }

    void workingKeychainLeavesNoFallback()
    {
        auto keychain = std::make_shared<FakeKeychain>();
        SecureStorageService storage(keychain);
        // An older copy in the store. If it outlived the successful write, a later fallback read
        // could bring back an outdated token.
        KeyValueStore::instance().write(fallbackKey, QStringLiteral("v2:old:copy"));

        QVERIFY(wait(storage.writeSecure(fallbackKey, keychainKey, QStringLiteral("token-1"))));
        QCOMPARE(keychain->items.value(keychainKey), QStringLiteral("token-1"));
        QVERIFY(!KeyValueStore::instance().contains(fallbackKey));
        QCOMPARE(wait(storage.readSecure(fallbackKey, keychainKey)).value(), QStringLiteral("token-1"));
    }

    void refusingKeychainEncryptsWithFreshIv()
    {
        SecureStorageService storage(refusingKeychain());
        // The stored form is a version mark, the IV and the ciphertext, both in base64 and
        // separated by colons. The IV has to be stored along with the text, since it changes with
        // each write.
        static const QRegularExpression form(QStringLiteral("^v2:([A-Za-z0-9+/=]+):([A-Za-z0-9+/=]+)$"));

        QVERIFY(!wait(storage.writeSecure(fallbackKey, keychainKey, QStringLiteral("token-1"))));
        const QString first = stored(fallbackKey);
        const auto match = form.match(first);
        QVERIFY2(match.hasMatch(), qPrintable(first));
        // AES works on blocks of 16 bytes, and CBC needs an IV of exactly one block.
        QCOMPARE(QByteArray::fromBase64(match.captured(1).toLatin1()).size(), 16);
        QVERIFY(!first.contains(QStringLiteral("token-1")));

        // The same value once more: with a repeated IV the two stored texts would be identical and
        // show that the token had not changed.
        QVERIFY(!wait(storage.writeSecure(fallbackKey, keychainKey, QStringLiteral("token-1"))));
        const QString second = stored(fallbackKey);
        QVERIFY(form.match(second).hasMatch());
        QVERIFY(first != second);
        // Compares the IV parts alone, so the difference between the two texts is pinned on the IV
        // and not just on the ciphertext.
        QCOMPARE(form.match(first).captured(1) == form.match(second).captured(1), false);

        // The store copy serves reads while the keychain stays refused.
        QCOMPARE(wait(storage.readSecure(fallbackKey, keychainKey)).value(), QStringLiteral("token-1"));
        // The read must not use up the copy. The keychain did not take it over, so this is the
        // only one left.
        QVERIFY(form.match(stored(fallbackKey)).hasMatch());
    }

    void readMovesFallbackIntoKeychain()
    {
        SecureStorageService storage(refusingKeychain());
        QVERIFY(!wait(storage.writeSecure(fallbackKey, keychainKey, QStringLiteral("token-1"))));
        QVERIFY(KeyValueStore::instance().contains(fallbackKey));

        auto working = std::make_shared<FakeKeychain>();
        // The same service goes on with a keychain that works but holds nothing, so the value can
        // only come from the store.
        storage.setKeychain(working);
        QCOMPARE(wait(storage.readSecure(fallbackKey, keychainKey)).value(), QStringLiteral("token-1"));
        QCOMPARE(working->items.value(keychainKey), QStringLiteral("token-1"));
        // The copy may go now because the keychain holds the value.
        QVERIFY(!KeyValueStore::instance().contains(fallbackKey));
    }

    void legacyFallbackReadWithFixedIv()
    {
        // The older format has no version mark and stores no IV, so reading it depends on the
        // fixed IV from the settings. The Persian digits show that the text is treated as UTF-8 on
        // the way in and out.
        const QByteArray cipher = Crypto::aes256CbcEncrypt(SecuritySettings::defaultFallbackKey.toUtf8(),
                                                           SecuritySettings::defaultLegacyIv.toUtf8(),
                                                           QStringLiteral("۰۹۱۲ legacy").toUtf8());
        KeyValueStore::instance().write(fallbackKey, QString::fromLatin1(cipher.toBase64()));
        auto keychain = std::make_shared<FakeKeychain>();
        SecureStorageService storage(keychain);

        QCOMPARE(wait(storage.readSecure(fallbackKey, keychainKey)).value(), QStringLiteral("۰۹۱۲ legacy"));
        // The keychain receives the decrypted text, not the stored cipher.
        QCOMPARE(keychain->items.value(keychainKey), QStringLiteral("۰۹۱۲ legacy"));
        QVERIFY(!KeyValueStore::instance().contains(fallbackKey));
    }

    // Text that cannot be decrypted is returned as it is, since it may be a credential stored in
    // the clear. Only a "v2:" text with the wrong number of parts counts as absent. For those rows
    // the expected text is not looked at.
    void decryptFallback_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain credential of an old version") << QStringLiteral("plain-token!") << true
                                                            << QStringLiteral("plain-token!");
        // Passing the base64 step is not enough. When decryption fails, the stored text comes
        // back, not its decoded bytes.
        QTest::newRow("base64 but not ciphertext") << QStringLiteral("YWJjZA==") << true << QStringLiteral("YWJjZA==");
        // Three parts, so the shape is right, but "*" is not a base64 character. This takes the
        // same way out as any other failed decryption.
        QTest::newRow("v2 with bad base64") << QStringLiteral("v2:***:***") << true << QStringLiteral("v2:***:***");
        // Splitting at the colons gives v2, a, b and c: four parts where three are needed.
        QTest::newRow("v2 with four parts") << QStringLiteral("v2:a:b:c") << false << QString();
        QTest::newRow("v2 with two parts") << QStringLiteral("v2:abc") << false << QString();
    }

    void decryptFallback()
    {
        QFETCH(QString, stored);
        QFETCH(bool, present);
        QFETCH(QString, expected);
        SecureStorageService storage(std::make_shared<FakeKeychain>());
        const std::optional<QString> text = storage.decryptFallback(stored);
        QCOMPARE(text.has_value(), present);
        // The optional is read only when a value is expected, because the absent rows leave it
        // empty.
        if (present)
            QCOMPARE(*text, expected);
    }

    void undecryptableFallbackMovesAsItIs()
    {
        KeyValueStore::instance().write(fallbackKey, QStringLiteral("plain-token!"));
        auto keychain = std::make_shared<FakeKeychain>();
        SecureStorageService storage(keychain);
        // Someone with a token from before encryption stays signed in: the read returns it and
        // also moves it to the keychain.
        QCOMPARE(wait(storage.readSecure(fallbackKey, keychainKey)).value(), QStringLiteral("plain-token!"));
        QCOMPARE(keychain->items.value(keychainKey), QStringLiteral("plain-token!"));
    }

    void fourPartFallbackReadsAbsent()
    {
        KeyValueStore::instance().write(fallbackKey, QStringLiteral("v2:a:b:c"));
        auto keychain = std::make_shared<FakeKeychain>();
        SecureStorageService storage(keychain);
        QVERIFY(!wait(storage.readSecure(fallbackKey, keychainKey)));
        // A malformed copy must not be moved over, or the keychain would serve it as a credential
        // from then on.
        QVERIFY(keychain->items.isEmpty());
    }

    // Failures are logged by key and cause, never with the credential.
    void failuresLogNoSecret()
    {
        // Has to exist before the calls whose messages it is to catch.
        LogCapture log;
        SecureStorageService storage(refusingKeychain());
        QVERIFY(!wait(storage.writeSecure(fallbackKey, keychainKey, QStringLiteral("s3cret-token"))));
        // The value comes from the store copy, yet the keychain was asked first and its refusal
        // logged. One write and one read thus produce both messages checked below.
        QVERIFY(wait(storage.readSecure(fallbackKey, keychainKey)));
        QVERIFY(!log.matching(QStringLiteral("SecureStorage unavailable for secure_auth_token: ")).isEmpty());
        QVERIFY(!log.matching(QStringLiteral("SecureStorage read failed for secure_auth_token: ")).isEmpty());
        QVERIFY(log.matching(QStringLiteral("s3cret-token")).isEmpty());
    }

    void refusedReadsFallBackToStoreCopy()
    {
        auto keychain = std::make_shared<FakeKeychain>();
        // Refuses reads as well as writes, so the value can come from neither the keychain nor a
        // completed move into it.
        keychain->refuseReads = true;
        keychain->refuseWrites = true;
        SecureStorageService storage(keychain);
        QVERIFY(!wait(storage.writeSecure(fallbackKey, keychainKey, QStringLiteral("token-2"))));
        QCOMPARE(wait(storage.readSecure(fallbackKey, keychainKey)).value(), QStringLiteral("token-2"));
    }

    // A keychain that still holds an older value but refuses to take the new
    // one must not hand the older value back.
    void refusedWriteDoesNotLeaveOlderValueInFront()
    {
        auto keychain = std::make_shared<FakeKeychain>();
        keychain->items.insert(keychainKey, QStringLiteral("old-token"));
        // Reads still work and would return old-token. The service therefore cannot simply prefer
        // the keychain whenever it answers.
        keychain->refuseWrites = true;
        SecureStorageService storage(keychain);
        QVERIFY(!wait(storage.writeSecure(fallbackKey, keychainKey, QStringLiteral("new-token"))));
        // The test fixes only the result. Whether the old item is removed or passed over is left
        // to the service.
        QCOMPARE(wait(storage.readSecure(fallbackKey, keychainKey)).value(), QStringLiteral("new-token"));
    }

    void memoryCopySavesKeychainRoundTrips()
    {
        auto keychain = std::make_shared<FakeKeychain>();
        keychain->items.insert(keychainKey, QStringLiteral("token-1"));
        SecureStorageService storage(keychain);
        QCOMPARE(wait(storage.readSecure(fallbackKey, keychainKey)).value(), QStringLiteral("token-1"));
        QCOMPARE(wait(storage.readSecure(fallbackKey, keychainKey)).value(), QStringLiteral("token-1"));
        // Two reads but one visit to the keychain: the second was answered from memory.
        QCOMPARE(keychain->reads, 1);

        // A write replaces the copy; a delete empties it.
        QVERIFY(wait(storage.writeSecure(fallbackKey, keychainKey, QStringLiteral("token-2"))));
        QCOMPARE(wait(storage.readSecure(fallbackKey, keychainKey)).value(), QStringLiteral("token-2"));
        wait(storage.deletePair(keychainKey, fallbackKey));
        // The absence is remembered too, so this read does not ask the keychain either. The
        // counter below still stands at 1 after the write, the delete and two more reads.
        QVERIFY(!wait(storage.readSecure(fallbackKey, keychainKey)));
        QCOMPARE(keychain->reads, 1);

        // A refused read is remembered for the run: later reads, of any key,
        // go straight to the encrypted copies instead of waiting for the
        // keychain to fail again.
        auto locked = std::make_shared<FakeKeychain>();
        locked->items.insert(keychainKey, QStringLiteral("token-3"));
        locked->refuseReads = true;
        locked->refuseWrites = true;
        // Setting a keychain also drops the memory copies. Otherwise the deleted token would still
        // be remembered as absent.
        storage.setKeychain(locked);
        // The refused write leaves an encrypted copy of the tag in the store, which the read of
        // another key needs further down.
        QVERIFY(!wait(storage.writeSecure(QStringLiteral("sec_user_tag"), QStringLiteral("secure_user_tag"),
                                          QStringLiteral("tag-1"))));
        // token-3 is in the keychain but cannot be read, and the store has no copy, so the result
        // is empty.
        QVERIFY(!wait(storage.readSecure(fallbackKey, keychainKey)));
        // The one attempt that failed. The refused write before it did not count as a read.
        QCOMPARE(locked->reads, 1);
        QCOMPARE(wait(storage.readSecure(QStringLiteral("sec_user_tag"), QStringLiteral("secure_user_tag"))).value(),
                 QStringLiteral("tag-1"));
        // Still 1 although this is a different key: the refusal is remembered for the keychain as
        // a whole and not key by key.
        QCOMPARE(locked->reads, 1);
        // Another keychain (the next run) is asked again.
        locked->refuseReads = false;
        // It is the same object as before, so the call itself has to forget the refusal, without
        // comparing old and new.
        storage.setKeychain(locked);
        QCOMPARE(wait(storage.readSecure(fallbackKey, keychainKey)).value(), QStringLiteral("token-3"));
    }

    void saveAccessTokenDropsTokenExpiry()
    {
        auto keychain = std::make_shared<FakeKeychain>();
        // The expiry belongs to the previous token and would be wrong for the new one. It is
        // seeded in both places because both have to be emptied.
        keychain->items.insert(SecureStorageService::tokenExpiryKey, QStringLiteral("2024-01-01"));
        KeyValueStore::instance().write(SecureStorageService::tokenExpiryFallback, QStringLiteral("v2:x:y"));
        SecureStorageService storage(keychain);
        wait(storage.saveAccessToken(QStringLiteral("access")));
        QCOMPARE(keychain->items.value(keychainKey), QStringLiteral("access"));
        QVERIFY(!keychain->items.contains(SecureStorageService::tokenExpiryKey));
        QVERIFY(!KeyValueStore::instance().contains(SecureStorageService::tokenExpiryFallback));
    }

    void clearAllRemovesEveryPairAndSessionKeys()
    {
        // The names are written out rather than taken from the service's constants, so a renamed
        // key shows up here instead of leaving old items behind unnoticed.
        const QStringList keychainKeys = {QStringLiteral("secure_auth_token"),    QStringLiteral("secure_refresh_token"),
                                          QStringLiteral("secure_user_tag"),      QStringLiteral("secure_user_auth"),
                                          QStringLiteral("secure_device_id"),     QStringLiteral("secure_token_expiry"),
                                          QStringLiteral("secure_profile_pin_token"),
                                          QStringLiteral("secure_profile_pin_until")};
        // The first eight are the partners of the keychain keys above, in the same order. The last
        // two exist only in the store and have to be cleared on their own.
        const QStringList storeKeys = {QStringLiteral("sec_auth_token"),       QStringLiteral("sec_refresh_token"),
                                       QStringLiteral("sec_user_tag"),         QStringLiteral("sec_user_auth"),
                                       QStringLiteral("sec_device_id"),        QStringLiteral("sec_token_expiry"),
                                       QStringLiteral("v2_profile_pin_token"), QStringLiteral("v2_profile_pin_until"),
                                       QStringLiteral("v2_refresh_token"),     QStringLiteral("v2_session_present")};
        auto keychain = std::make_shared<FakeKeychain>();
        for (const QString &key : keychainKeys)
            keychain->items.insert(key, QStringLiteral("secret"));
        // A foreign item that must survive: clearing goes by known keys and does not empty the
        // keychain.
        keychain->items.insert(QStringLiteral("other_item"), QStringLiteral("kept"));
        for (const QString &key : storeKeys)
            KeyValueStore::instance().write(key, QStringLiteral("secret"));
        // Also outside the cleared set, although sec_device_id, which looks much like it, is
        // removed.
        KeyValueStore::instance().write(QStringLiteral("v2_device_id"), QStringLiteral("device"));
        SecureStorageService storage(keychain);
        // Puts the token into the memory copy, so the last check of this test can show that
        // clearAll() empties that as well.
        QCOMPARE(wait(storage.readSecure(fallbackKey, keychainKey)).value(), QStringLiteral("secret"));

        wait(storage.clearAll());
        // Comparing the whole list covers both sides at once: nothing extra is left and the
        // foreign item is still there.
        QCOMPARE(keychain->items.keys(), QStringList{QStringLiteral("other_item")});
        for (const QString &key : storeKeys)
            QVERIFY2(!KeyValueStore::instance().contains(key), qPrintable(key));
        QCOMPARE(stored(QStringLiteral("v2_device_id")), QStringLiteral("device"));
        // The memory copy went with the items.
        QVERIFY(!wait(storage.readSecure(fallbackKey, keychainKey)));
    }

    void clearAllWithRefusingKeychainStillClearsStore()
    {
        SecureStorageService storage(refusingKeychain());
        QVERIFY(!wait(storage.writeSecure(fallbackKey, keychainKey, QStringLiteral("token"))));
        // A keychain that refuses must not stop the clearing halfway, or the encrypted copy would
        // bring the session back.
        wait(storage.clearAll());
        QVERIFY(!KeyValueStore::instance().contains(fallbackKey));
        QVERIFY(!wait(storage.readSecure(fallbackKey, keychainKey)));
    }

    void keyFromSettings()
    {
        // 32 characters make the 32 bytes that an AES-256 key needs. The setting is made before
        // the service is built and cleared before the second one is, so the test holds whether the
        // key is read at construction or on use.
        DotEnv::instance().set(SecuritySettings::fallbackKeyEnv, QStringLiteral("0123456789abcdef0123456789ABCDEF"));
        SecureStorageService custom(refusingKeychain());
        QVERIFY(!wait(custom.writeSecure(fallbackKey, keychainKey, QStringLiteral("token"))));
        const QString written = stored(fallbackKey);
        // Shows that the text is sound under its own key, so the failure under the default key
        // comes from the key alone.
        QCOMPARE(custom.decryptFallback(written).value(), QStringLiteral("token"));

        // Under the default key the same text does not decrypt: it comes back
        // unchanged.
        DotEnv::instance().clear();
        SecureStorageService defaults(refusingKeychain());
        QCOMPARE(defaults.decryptFallback(written).value(), written);
    }

    void badKeySettingLosesValueWithoutStoringIt()
    {
        // Nine characters cannot serve as an AES-256 key, so there is nothing to encrypt with.
        DotEnv::instance().set(SecuritySettings::fallbackKeyEnv, QStringLiteral("too-short"));
        SecureStorageService storage(refusingKeychain());
        QVERIFY(!wait(storage.writeSecure(fallbackKey, keychainKey, QStringLiteral("token"))));
        // The value is given up rather than written in the clear. writeSecure() returns false here
        // as it does after a stored fallback, so false alone does not tell a caller that a copy
        // exists.
        QVERIFY(!KeyValueStore::instance().contains(fallbackKey));
    }
};

// Gives the tests an application object without a GUI, whose event loop the waiting coroutines
// need to resume.
QTEST_GUILESS_MAIN(TestSecureStorageService)
#include "tst_secure_storage_service.moc"
