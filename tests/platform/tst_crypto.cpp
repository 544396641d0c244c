#include "platform/crypto.h"

#include <QTest>

class TestCrypto : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The CBC-AES256 vector of NIST SP 800-38A (F.2.5); PKCS7 adds one block
    // of padding after the four given ones.
    void matchesKnownAnswer()
    {
        const QByteArray key = QByteArray::fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
        const QByteArray iv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
        const QByteArray plain = QByteArray::fromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                                     "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
        const QByteArray expected = QByteArray::fromHex("f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
                                                        "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");
        const QByteArray cipher = Crypto::aes256CbcEncrypt(key, iv, plain);
        QCOMPARE(cipher.size(), plain.size() + 16);
        QCOMPARE(cipher.left(64), expected);
        QCOMPARE(Crypto::aes256CbcDecrypt(key, iv, cipher), plain);
    }

    void refusesBadInput()
    {
        const QByteArray key(32, 'k');
        const QByteArray iv(16, 'i');
        QVERIFY_THROWS_EXCEPTION(CryptoError, Crypto::aes256CbcEncrypt(QByteArray(31, 'k'), iv, "x"));
        QVERIFY_THROWS_EXCEPTION(CryptoError, Crypto::aes256CbcEncrypt(key, QByteArray(8, 'i'), "x"));
        QVERIFY_THROWS_EXCEPTION(CryptoError, Crypto::aes256CbcDecrypt(key, iv, QByteArray(15, 'c')));
        // A whole block whose padding does not check out under another key.
        const QByteArray cipher = Crypto::aes256CbcEncrypt(key, iv, "secret");
        QVERIFY_THROWS_EXCEPTION(CryptoError, Crypto::aes256CbcDecrypt(QByteArray(32, 'x'), iv, cipher));
    }

    void randomBytesDiffer()
    {
        const QByteArray a = Crypto::secureRandomBytes(16);
        QCOMPARE(a.size(), 16);
        QVERIFY(a != Crypto::secureRandomBytes(16));
    }
};

QTEST_GUILESS_MAIN(TestCrypto)
#include "tst_crypto.moc"
