#pragma once

#include "toolkit/page_controller.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

class SupportPageController;

// The support page's own state: on open it replaces a chat controller left
// registered by an earlier page with a fresh one, and on close it deletes
// it.
class SupportPageState : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SupportPageController *controller READ controller CONSTANT)

public:
    explicit SupportPageState(QObject *parent = nullptr);
    ~SupportPageState() override;

    SupportPageController *controller() const { return m_controller.data(); }

private:
    QPointer<SupportPageController> m_controller;
};
