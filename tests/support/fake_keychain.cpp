/*
 * Serves an in-memory hash, counting each operation at the call and carrying it out after a wait.
 * The refuse flags are read after that wait, so changing one in between still counts.
 */
#include "tests/support/fake_keychain.h"

#include <QTimer>
#include <QCoro/QCoroTimer>

namespace {
// Every call completes on a later turn of the event loop, as the system
// keychain does.
QCoro::Task<> nextTurn()
{
    // Lives in the coroutine frame, so it outlasts the suspension.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}
}

QCoro::Task<std::optional<QString>> FakeKeychain::read(QString key)
{
    ++reads;
    co_await nextTurn();
    if (refuseReads)
        throw KeychainError(QStringLiteral("keychain is locked"));
    const auto it = items.constFind(key);
    // A stored empty string still gives a set optional; only a missing key gives none.
    co_return it == items.constEnd() ? std::nullopt : std::optional<QString>(it.value());
}

QCoro::Task<> FakeKeychain::write(QString key, QString value)
{
    ++writes;
    co_await nextTurn();
    if (refuseWrites)
        throw KeychainError(QStringLiteral("keychain is locked"));
    items.insert(key, value);
}

QCoro::Task<> FakeKeychain::remove(QString key)
{
    ++deletes;
    co_await nextTurn();
    if (refuseDeletes)
        throw KeychainError(QStringLiteral("keychain is locked"));
    items.remove(key);
}
