/*
 * Holds one optional snack and a list of open dialogs, which OverlayDialogModel reads in place as
 * its rows. Snacks and dialogs draw their ids from one counter that starts at 1, so 0 can stand
 * for none. An open dialog shares a completion signal and an answer slot with its waiters: close()
 * fills the slot, then finishes the signal, and the waiting coroutine reads the answer from there.
 * Snacks end through a detached timer that checks the id before it hides anything.
 */
#include "toolkit/overlay_host.h"

#include "toolkit/async.h"

#include <QPointer>

OverlayHost::OverlayHost(QObject *parent) : QObject(parent), m_model(new OverlayDialogModel(this)) {}

OverlayHost::~OverlayHost()
{
    // Whoever still waits for a dialog hears that it went away.
    const QList<DialogEntry> open = std::exchange(m_dialogs, {});
    // The answer slots were not written, so the waiters read an invalid QVariant. They hold the
    // shared pointers themselves and need nothing from the host.
    for (const DialogEntry &dialog : open)
        dialog.closed->finish();
}

int OverlayHost::showSnack(Snack snack)
{
    const int id = m_nextId++;
    m_snack = SnackEntry{id, std::move(snack.view), std::move(snack.properties), snack.durationMs,
                         std::move(snack.onAction)};
    Q_EMIT snackChanged();
    startDetached(expireSnack(id, m_snack->durationMs), QStringLiteral("[Overlay] snack timer"));
    return id;
}

QCoro::Task<> OverlayHost::expireSnack(int id, qint64 durationMs)
{
    // The host may be destroyed during the delay. If snack 1 runs 3000 ms and snack 2 replaces it
    // after 2000 ms, the first timer finds id 2 and leaves it alone.
    QPointer<OverlayHost> self(this);
    co_await Clock::instance().delay(durationMs);
    // A newer snack has its own timer.
    if (self && self->snackId() == id)
        self->hideSnack();
}

void OverlayHost::hideSnack()
{
    if (!m_snack)
        return;
    m_snack.reset();
    Q_EMIT snackChanged();
}

void OverlayHost::dismissSnack(int id)
{
    // A late swipe on a snack that has been replaced carries the old id and does nothing.
    if (snackId() == id)
        hideSnack();
}

void OverlayHost::triggerSnackAction(int id)
{
    if (!m_snack || m_snack->id != id || !m_snack->onAction)
        return;
    // hideSnack destroys the entry, so the action is copied out first. Running it last lets it
    // show a new snack that stays on screen.
    const std::function<void()> action = m_snack->onAction;
    hideSnack();
    action();
}

int OverlayHost::openDialog(const QString &view, const QVariantMap &properties)
{
    const int id = m_nextId++;
    const int row = int(m_dialogs.size());
    auto *model = static_cast<OverlayDialogModel *>(m_model);
    // The model has no copy of the rows, so the list may change only between the begin and end
    // calls; otherwise attached views lose step with it.
    model->beginInsertRows(QModelIndex(), row, row);
    m_dialogs.append(DialogEntry{id, view, properties, std::make_shared<detail::CompletionSignal>(),
                                 std::make_shared<QVariant>()});
    model->endInsertRows();
    Q_EMIT dialogsChanged();
    return id;
}

QCoro::Task<QVariant> OverlayHost::showDialog(QString view, QVariantMap properties)
{
    // Not a coroutine itself: the dialog is open when this returns, even if the task is not
    // awaited yet.
    return answerOf(openDialog(view, properties));
}

namespace {
QCoro::Task<QVariant> awaitAnswer(std::shared_ptr<detail::CompletionSignal> closed, std::shared_ptr<QVariant> answer)
{
    // Both pointers are parameters held by value, so they outlive the DialogEntry that close()
    // removes.
    co_await closed->next();
    const QVariant value = *answer;
    co_return value;
}
} // namespace

QCoro::Task<QVariant> OverlayHost::answerOf(int id)
{
    for (const DialogEntry &dialog : std::as_const(m_dialogs)) {
        if (dialog.id == id)
            return awaitAnswer(dialog.closed, dialog.answer);
    }
    return []() -> QCoro::Task<QVariant> { co_return QVariant(); }();
}

void OverlayHost::close(int id, const QVariant &answer)
{
    for (int row = 0; row < m_dialogs.size(); ++row) {
        if (m_dialogs.at(row).id != id)
            continue;
        auto *model = static_cast<OverlayDialogModel *>(m_model);
        model->beginRemoveRows(QModelIndex(), row, row);
        // Taken out as a copy, which keeps the signal and the answer slot alive for the steps
        // below.
        const DialogEntry dialog = m_dialogs.takeAt(row);
        model->endRemoveRows();
        *dialog.answer = answer;
        Q_EMIT dialogsChanged();
        // Comes last because it may resume a waiter that opens or closes other dialogs; the answer
        // is stored and the row gone by then.
        dialog.closed->finish();
        return;
    }
}

bool OverlayHost::closeTop()
{
    if (m_dialogs.isEmpty())
        return false;
    close(m_dialogs.last().id);
    return true;
}

QStringList OverlayHost::dialogViews() const
{
    QStringList views;
    for (const DialogEntry &dialog : m_dialogs)
        views << dialog.view;
    return views;
}

QVariantMap OverlayHost::topDialogProperties() const
{
    return m_dialogs.isEmpty() ? QVariantMap() : m_dialogs.last().properties;
}

int OverlayHost::topDialogId() const { return m_dialogs.isEmpty() ? 0 : m_dialogs.last().id; }

OverlayDialogModel::OverlayDialogModel(OverlayHost *host) : QAbstractListModel(host), m_host(host) {}

int OverlayDialogModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows exist only under the invalid root index.
    return parent.isValid() ? 0 : int(m_host->m_dialogs.size());
}

QVariant OverlayDialogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_host->m_dialogs.size())
        return {};
    const auto &dialog = m_host->m_dialogs.at(index.row());
    switch (role) {
    case DialogIdRole:
        return dialog.id;
    case ViewRole:
        return dialog.view;
    case PropertiesRole:
        return dialog.properties;
    default:
        return {};
    }
}

QHash<int, QByteArray> OverlayDialogModel::roleNames() const
{
    return {{DialogIdRole, "dialogId"}, {ViewRole, "view"}, {PropertiesRole, "properties"}};
}
