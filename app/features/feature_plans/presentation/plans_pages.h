#pragma once

#include "toolkit/page_controller.h"
#include "app/core/services/app_lifecycle.h"
#include "app/core/services/payment_return.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

class PlanScreenController;

// The plans page: a fresh registered PlanScreenController per visit, the
// sign-in check half a second after opening, the resume re-check.
class PlanScreenPage : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlanScreenController *controller READ controller CONSTANT)
    Q_PROPERTY(QString telegramHandle READ telegramHandle CONSTANT)
    Q_PROPERTY(QString termsPageUrl READ termsPageUrl CONSTANT)
    Q_PROPERTY(QString privacyPageUrl READ privacyPageUrl CONSTANT)

public:
    explicit PlanScreenPage(QObject *parent = nullptr);
    ~PlanScreenPage() override;

    PlanScreenController *controller() const { return m_controller; }
    QString telegramHandle() const;
    QString termsPageUrl() const;
    QString privacyPageUrl() const;

    Q_INVOKABLE void openTelegram();
    Q_INVOKABLE void applicationResumed();
    Q_INVOKABLE void showTextDialog(const QString &title, const QStringList &lines);
    Q_INVOKABLE static QString durationLabel(int days);

    static constexpr qint64 signedInCheckDelayMs = 500;

private:
    QCoro::Task<> _checkSignedInLater();

    QPointer<PlanScreenController> m_controller;
    bool m_disposed = false;
    DesktopLifecycleObserver m_lifecycle;
};

// The payment result page: the check after the first frame, once.
class PlanPaidPage : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlanScreenController *controller READ controller CONSTANT)
    Q_PROPERTY(QUrl starImage READ starImage CONSTANT)

public:
    explicit PlanPaidPage(QObject *parent = nullptr);

    PlanScreenController *controller() const { return m_controller; }
    PaymentReturnContext returnContext() const { return m_returnContext; }
    // The confetti piece: drawStar filled, as an image the particles take.
    static QUrl starImage();

    // The view calls it after its first frame.
    Q_INVOKABLE void startCheck();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void _close();

protected:
    void onRoute(const RouteEntry &route) override;

private:
    QPointer<PlanScreenController> m_controller;
    PaymentReturnContext m_returnContext;
    bool m_started = false;
};
