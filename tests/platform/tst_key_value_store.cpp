#include "platform/key_value_store.h"
#include "tests/support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestKeyValueStore : public QObject
{
    Q_OBJECT
private:
    QString storePath() const { return m_dir.filePath(QStringLiteral("store.json")); }
    // Drops the in-memory state and opens the file again, as a new run would.
    void reopen()
    {
        KeyValueStore::instance().resetForTest();
        QVERIFY(KeyValueStore::instance().init(storePath()));
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(name));
        KeyValueStore::instance().resetForTest();
        QVERIFY(KeyValueStore::instance().init(storePath()));
    }

    void valuesKeepTheirTypeAcrossARun_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("boolean true") << QVariant(true);
        QTest::newRow("text true") << QVariant(QStringLiteral("true"));
        QTest::newRow("integer 1") << QVariant(1);
        QTest::newRow("double 1.0") << QVariant(1.0);
        QTest::newRow("large integer") << QVariant(qint64(9007199254740993));
        QTest::newRow("persian text") << QVariant(QStringLiteral("پروفایل ۱"));
        QTest::newRow("text list") << QVariant(QStringList{QStringLiteral("a"), QString()});
        QTest::newRow("nested map") << QVariant(QVariantMap{
            {"flag", true}, {"n", 1}, {"d", 1.5}, {"list", QVariantList{QStringLiteral("1"), 1, false}}});
    }
    void valuesKeepTheirTypeAcrossARun()
    {
        QFETCH(QVariant, value);
        auto &store = KeyValueStore::instance();
        QVERIFY(store.write(QStringLiteral("k"), value));
        reopen();
        const QVariant back = store.read(QStringLiteral("k"));
        QCOMPARE(back.typeId(), value.typeId() == QMetaType::LongLong && value.toLongLong() <= INT_MAX
                                    ? int(QMetaType::Int) : value.typeId());
        QCOMPARE(back, value);
    }

    void trueOneAndTextStayDistinct()
    {
        auto &store = KeyValueStore::instance();
        store.write(QStringLiteral("bool"), true);
        store.write(QStringLiteral("text"), QStringLiteral("true"));
        store.write(QStringLiteral("int"), 1);
        store.write(QStringLiteral("double"), 1.0);
        reopen();
        const QStringList keys{"bool", "text", "int", "double"};
        QList<int> types;
        for (const QString &key : keys)
            types << store.read(key).typeId();
        QCOMPARE(types, (QList<int>{QMetaType::Bool, QMetaType::QString, QMetaType::Int, QMetaType::Double}));
    }

    void removeAndNullWrite()
    {
        auto &store = KeyValueStore::instance();
        store.write(QStringLiteral("a"), 1);
        store.write(QStringLiteral("b"), 2);
        QVERIFY(store.remove(QStringLiteral("a")));
        QVERIFY(store.write(QStringLiteral("b"), QVariant()));
        reopen();
        QVERIFY(!store.contains(QStringLiteral("a")));
        QVERIFY(!store.contains(QStringLiteral("b")));
        QVERIFY(!store.read(QStringLiteral("a")).isValid());
    }

    void unreadableFileIsMovedAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("torn write") << QByteArray("{\"format\":1,\"entries\":{\"user_tag\":{\"t\":\"string\",\"v\":\"ab");
        QTest::newRow("not json") << QByteArray("\x00\x01garbage", 9);
        QTest::newRow("entry of unknown type") << QByteArray("{\"format\":1,\"entries\":{\"x\":{\"t\":\"blob\",\"v\":1}}}");
        QTest::newRow("entries not an object") << QByteArray("{\"format\":1,\"entries\":[]}");
    }
    void unreadableFileIsMovedAside()
    {
        QFETCH(QByteArray, bytes);
        {
            QFile file(storePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        LogCapture log;
        KeyValueStore::instance().resetForTest();
        auto &store = KeyValueStore::instance();
        QVERIFY(store.init(storePath()));
        QVERIFY(store.isPersistent());
        QVERIFY(store.keys().isEmpty());
        QCOMPARE(log.matching(QStringLiteral("unreadable store moved aside")).size(), 1);

        // The damaged bytes are kept beside the store, untouched.
        const QStringList aside = QDir(m_dir.path()).entryList({QStringLiteral("store.json.corrupt-*")});
        QCOMPARE(aside.size(), 1);
        QFile kept(m_dir.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);

        // The store works again and persists.
        QVERIFY(store.write(QStringLiteral("user_tag"), QStringLiteral("abc")));
        reopen();
        QCOMPARE(store.read(QStringLiteral("user_tag")), QVariant(QStringLiteral("abc")));
    }

    void unusableFolderKeepsValuesInMemoryUntilTheFileOpens()
    {
        {
            QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        auto &store = KeyValueStore::instance();
        store.resetForTest();
        QVERIFY(!store.init(m_dir.filePath(QStringLiteral("blocker/store.json"))));
        QVERIFY(store.isInitialized());
        QVERIFY(!store.isPersistent());
        QVERIFY(!store.lastError().isEmpty());
        QVERIFY(store.write(QStringLiteral("logined"), true));
        QCOMPARE(store.read(QStringLiteral("logined")), QVariant(true));

        // A later initialisation that reaches a file keeps what was written
        // in memory, over the file's older value.
        {
            QFile file(storePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{\"format\":1,\"entries\":{\"logined\":{\"t\":\"bool\",\"v\":false},\"fullName\":{\"t\":\"string\",\"v\":\"x\"}}}");
        }
        QVERIFY(store.init(storePath()));
        QVERIFY(store.isPersistent());
        reopen();
        QCOMPARE(store.read(QStringLiteral("logined")), QVariant(true));
        QCOMPARE(store.read(QStringLiteral("fullName")), QVariant(QStringLiteral("x")));
    }

    // A named container is a file of its own beside the store: what it saved
    // is there on the first read of the next run, and the default store does
    // not see its keys.
    void namedContainerKeepsItsOwnFile()
    {
        KeyValueStore::resetContainersForTest();
        QVERIFY(KeyValueStore::container(QStringLiteral("video_settings")).write(QStringLiteral("volume"), 0.5));
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("video_settings.json"))));
        QVERIFY(!KeyValueStore::instance().contains(QStringLiteral("volume")));

        KeyValueStore::resetContainersForTest();
        reopen();
        QCOMPARE(KeyValueStore::container(QStringLiteral("video_settings")).read(QStringLiteral("volume")),
                 QVariant(0.5));
        QVERIFY(!KeyValueStore::container(QStringLiteral("player_display")).contains(QStringLiteral("volume")));
        // A name that could leave the folder stays in memory.
        QVERIFY(KeyValueStore::container(QStringLiteral("../escape")).write(QStringLiteral("k"), 1));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("../escape.json"))));
        KeyValueStore::resetContainersForTest();
    }

    void initIsIdempotent()
    {
        auto &store = KeyValueStore::instance();
        store.write(QStringLiteral("a"), 1);
        QVERIFY(store.init());
        QVERIFY(store.init(storePath()));
        QCOMPARE(store.path(), storePath());
        QCOMPARE(store.read(QStringLiteral("a")), QVariant(1));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestKeyValueStore)
#include "tst_key_value_store.moc"
