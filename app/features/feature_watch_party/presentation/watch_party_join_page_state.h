#pragma once

#include "toolkit/page_controller.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

class WatchPartyController;

// The join page: an invite code typed (or handed over by a link whose join
// failed), joined when the user presses the button; the lobby then replaces
// the page. The session's failures are shown once, on the page.
class WatchPartyJoinPageState : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    explicit WatchPartyJoinPageState(QObject *parent = nullptr);

    // The field's limit.
    static constexpr int maxCodeLength = 16;

    QString code() const { return m_code; }
    void setCode(const QString &code);
    QString errorText() const { return m_errorText; }
    bool isLoading() const;

    QCoro::Task<> _join();
    Q_INVOKABLE void join();

Q_SIGNALS:
    void codeChanged();
    void errorTextChanged();
    void isLoadingChanged();

protected:
    void onRoute(const RouteEntry &route) override;

private:
    void setErrorText(const QString &text);

    WatchPartyController *_ctrl;
    QString m_code;
    QString m_errorText;
};
