/*
 * Answers a dialog at once or parks its caller on a Pending entry, which closeTopDialog() or
 * release() removes and finishes.
 */
#include "tests/support/fake_dialog_presenter.h"

QCoro::Task<QVariant> FakeDialogPresenter::showDialog(QString dialog, QVariantMap properties)
{
    shown.append(Shown{dialog, properties});
    if (!holdAnswers) {
        // A copy: every dialog gets the same answer.
        const QVariant given = answer;
        co_return given;
    }
    auto pending = std::make_shared<Pending>();
    m_open.append(pending);
    co_await pending->closed.next();
    co_return pending->answer;
}

void FakeDialogPresenter::closeTopDialog()
{
    ++closeRequests;
    if (m_open.isEmpty())
        return;
    const std::shared_ptr<Pending> top = m_open.takeLast();
    // The entry's answer was never set, so the caller gets an invalid QVariant.
    top->closed.finish();
}

void FakeDialogPresenter::release(const QVariant &value)
{
    // Emptied before callers resume, so a dialog they open stays out of this release.
    const QList<std::shared_ptr<Pending>> open = m_open;
    m_open.clear();
    for (const std::shared_ptr<Pending> &pending : open) {
        pending->answer = value;
        pending->closed.finish();
    }
}
