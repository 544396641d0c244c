#pragma once

#include "toolkit/page_controller.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

// The welcome page of the first run. While it shows, it makes a new user tag,
// registers it with the legacy server (legacy mode only) and runs the device
// authorisation; its start button works once that is over, whatever the
// outcome. Starting records that onboarding is finished and opens home.
class ObBoardingScreenController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY readyChanged)

public:
    explicit ObBoardingScreenController(QObject *parent = nullptr);

    bool ready() const { return m_ready; }
    QString buttonLabel() const;

    // The page opened: starts the registration without awaiting it.
    Q_INVOKABLE void start();
    // The start button, Enter and Select.
    Q_INVOKABLE void _start();
    // The start button's share of the window width: 90 % on a mobile-wide
    // window, 70 % on a tablet-wide one, 40 % on a desktop.
    Q_INVOKABLE static qreal buttonWidthFraction(qreal windowWidth);

    QCoro::Task<> _bootstrap();
    static QCoro::Task<> _registerUser();
    static QCoro::Task<> _registerLegacyDevice(QString userTag);
    QCoro::Task<> _finish();

Q_SIGNALS:
    void readyChanged();

private:
    bool m_ready = false;
    bool m_started = false;
};
