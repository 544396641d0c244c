#pragma once

#include "app/core/services/seams_messages.h"
#include "toolkit/async.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

// A dialog presenter for tests: records every dialog it is asked to show
// and answers it with `answer`, at once or, with `holdAnswers`, when the
// test calls release() (closeTopDialog() answers the top one dismissed).
class FakeDialogPresenter : public DialogPresenter
{
public:
    struct Shown
    {
        QString dialog;
        QVariantMap properties;
    };

    QList<Shown> shown;
    QVariant answer;
    bool holdAnswers = false;
    // Another dialog or sheet is open.
    bool otherDialogOpen = false;
    int closeRequests = 0;

    QCoro::Task<QVariant> showDialog(QString dialog, QVariantMap properties) override;
    bool isDialogOrSheetOpen() const override { return otherDialogOpen || !m_open.isEmpty(); }
    void closeTopDialog() override;

    int openCount() const { return int(m_open.size()); }
    // Answers every dialog still open with `answer`.
    void release(const QVariant &answer);

private:
    struct Pending
    {
        detail::CompletionSignal closed;
        QVariant answer;
    };
    QList<std::shared_ptr<Pending>> m_open;
};
