#pragma once

#include "toolkit/page_controller.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <optional>

// The screen that keeps looking for an API base when the splash found none:
// it says why it cannot connect, retries by itself on a timer and offers a
// manual retry. Once a base answers it takes the splash's own road on
// (StartRoad): the session, the update gate, then onboarding or the first
// screen. It offers no way to type an address.
class DomainAddressingScreenController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    Q_PROPERTY(bool isFirstLaunch READ isFirstLaunch NOTIFY stateChanged)

public:
    explicit DomainAddressingScreenController(QObject *parent = nullptr);
    ~DomainAddressingScreenController() override;

    bool busy() const { return m_busy; }
    bool failed() const { return m_failed; }
    QString statusText() const { return m_statusText; }
    bool isFirstLaunch() const { return m_isFirstLaunch; }
    bool retryArmed() const { return m_retryArmed; }

    // What the screen does when it opens, and the retry button: a manual
    // attempt.
    Q_INVOKABLE void start();
    Q_INVOKABLE void retry();

    // One search; `manual` for the opening attempt and the retry button.
    QCoro::Task<> _attempt(bool manual);
    // Arms the automatic retry (cancelling a pending one).
    void _scheduleRetry();
    // What follows a found base; false when applying it failed.
    QCoro::Task<bool> _onResolved();

    // The automatic retry's delay: until `nextRetryAt` when it is set (2 s
    // when that has passed), else 5 s.
    static qint64 retryDelayMs(const std::optional<QDateTime> &nextRetryAt, const QDateTime &now);

Q_SIGNALS:
    void stateChanged();

protected:
    void onRoute(const RouteEntry &route) override;

private:
    void setStatus(const QString &text);
    // The failed state for the outage the last search recorded.
    void showFailure(bool manual);

    bool m_busy = false;
    bool m_failed = false;
    QString m_statusText;
    bool m_isFirstLaunch = false;
    bool m_started = false;
    bool m_retryArmed = false;
    // Bumped to cancel the pending retry.
    quint64 m_retryGeneration = 0;
};
