// Writes to the key-value store without pause until it is killed:
//
//   key_value_writer <store file>
//
// It fills the store with 2,000 entries, then writes keys "awaited-<n>" one
// after another, each together with a change nobody awaits, and prints each
// awaited key once its write has completed (the rewrite that holds it is on
// disk). A test kills it at any moment and checks that every printed key is
// in the file and that the file reads back whole.

#include "platform/key_value_store.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <cstdio>

namespace {

QCoro::Task<> writeUntilKilled(KeyValueStore *store)
{
    for (int i = 0; i < 2000; ++i)
        store->write(QStringLiteral("filler-%1").arg(i), QStringLiteral("value %1 ").arg(i).repeated(4));
    for (int i = 0;; ++i) {
        const QString key = QStringLiteral("awaited-%1").arg(i);
        store->write(key, i);
        store->write(QStringLiteral("filler-%1").arg(i % 2000), i);
        if (!co_await store->flushed()) {
            std::fprintf(stderr, "key_value_writer: %s\n", qPrintable(store->lastError()));
            QCoreApplication::exit(1);
            co_return;
        }
        std::printf("%s\n", qPrintable(key));
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: key_value_writer <store file>\n");
        return 2;
    }
    auto &store = KeyValueStore::instance();
    if (!store.init(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "key_value_writer: %s\n", qPrintable(store.lastError()));
        return 2;
    }
    writeUntilKilled(&store);
    return QCoreApplication::exec();
}
