/*
 * Checks that the awaited store wrappers have reached the disk by the time they complete. Each row
 * starts with three keys, makes one change through a wrapper, then reads the file directly and
 * compares it with the store's view in memory.
 */
#include "app/core/services/local_store.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_key_value_store.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// What the callers of the store wrappers rely on: once an awaited write or
// removal completes, the file on disk holds it.
class TestLocalStore : public QObject
{
    Q_OBJECT
private:
    // Reads the file without going through the store, so a change held only in memory can't pass.
    // A file that can't be opened gives no entries, which fails the comparison.
    static QJsonObject entriesOnDisk(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("entries")).toObject();
    }

private Q_SLOTS:
    void awaitedChangeIsOnDisk_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("expected");
        // The expected keys are in alphabetical order, because QJsonObject::keys() returns them
        // sorted.
        QTest::newRow("write") << "write" << QStringList{"a", "b", "c", "written"};
        QTest::newRow("remove") << "remove" << QStringList{"b", "c"};
        QTest::newRow("remove several") << "remove several" << QStringList{"b"};
    }
    void awaitedChangeIsOnDisk()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, expected);
        TempKeyValueStore temp;
        auto &store = temp.store();
        for (const char *key : {"a", "b", "c"})
            store.write(QLatin1String(key), true);

        // The last branch also names a key that was never stored; it must not stop "a" and "c"
        // from being removed, leaving "b".
        if (change == QLatin1String("write"))
            runTask(localStoreWrite(QStringLiteral("written"), QStringLiteral("x")));
        else if (change == QLatin1String("remove"))
            runTask(localStoreRemove(QStringLiteral("a")));
        else
            runTask(localStoreRemoveKeys({QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("absent")}));

        // Read straight after the awaited call, with no extra wait or flush, since that is the
        // promise under test.
        QCOMPARE(entriesOnDisk(store.path()).keys(), expected);
        QCOMPARE(store.keys(), expected);
    }
};

QTEST_GUILESS_MAIN(TestLocalStore)
#include "tst_local_store.moc"
