#pragma once

#include "app/core/resources/width_classes.h"
#include "app/features/feature_critism/data_sender_critism.h"
#include "toolkit/page_controller.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

// The feedback form's sending: an empty text is refused with a message;
// otherwise the user is asked to wait and the text is sent as typed. An
// answer beginning with "success" thanks the user and closes the page;
// anything else (another answer, a failed request) leaves the text in the
// form. Submissions are not locked: each one is answered on its own.
class CriticismPageController : public PageController
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit CriticismPageController(QObject *parent = nullptr);

    // The title page's width class, which the form's sizes follow:
    // "mobile", "tablet" or "desktop".
    Q_INVOKABLE QString widthClass(qreal width) const { return titlePageWidthName(width); }

    // True when the server accepted the text.
    QCoro::Task<bool> submit(QString text);
    Q_INVOKABLE void requestSubmit(const QString &text);

Q_SIGNALS:
    // The page is to close.
    void accepted();

private:
    // The page's one sender: its client lives as long as the page.
    DataSenderCritism m_sender;
};
