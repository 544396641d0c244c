#pragma once

#include "toolkit/page_controller.h"
#include "app/core/services/app_lifecycle.h"
#include "app/features/feature_credit_purchase/data/models/credit_package.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <optional>

class ServiceRegistry;

// The packages on offer, as the cards draw them.
class CreditPackageListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, CreditRole, BonusRole, DescriptionRole, PopularRole,
                ListPriceRole, FinalPriceRole, DiscountRole, HasDiscountRole };
    explicit CreditPackageListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setPackages(QList<CreditPackage> packages);

private:
    QList<CreditPackage> m_packages;
};

// The AI-token page's state: the packages, the balance, and the purchase
// whose payment waits for confirmation (kept across restarts).
class CreditPurchaseController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY updated)
    Q_PROPERTY(bool hasError READ hasError NOTIFY updated)
    Q_PROPERTY(qint64 balance READ balance NOTIFY updated)
    Q_PROPERTY(QString selectedPackageId READ selectedPackageId NOTIFY updated)
    Q_PROPERTY(QString purchasingPackageId READ purchasingPackageIdText NOTIFY updated)
    Q_PROPERTY(bool isPurchasing READ isPurchasing NOTIFY updated)
    Q_PROPERTY(CreditPackageListModel *packagesModel READ packagesModel CONSTANT)
    Q_PROPERTY(int packageCount READ packageCount NOTIFY updated)

public:
    explicit CreditPurchaseController(QObject *parent = nullptr);
    ~CreditPurchaseController() override;

    QCoro::Task<> loadPackages();
    QCoro::Task<> refreshBalance();
    QCoro::Task<> purchase(CreditPackage package);
    QCoro::Task<bool> checkPendingPayment();

    Q_INVOKABLE void retry();
    Q_INVOKABLE void buy(int index);
    Q_INVOKABLE void startPendingCheck();
    // The balance card's refresh: the pending checks behind a modal dialog,
    // then the balance.
    Q_INVOKABLE void refreshFromCard();
    Q_INVOKABLE void showInfo();

    bool isLoading() const { return m_isLoading; }
    bool hasError() const { return m_hasError; }
    qint64 balance() const { return m_balance; }
    QString selectedPackageId() const { return m_selectedPackage ? m_selectedPackage->id : QString(); }
    std::optional<QString> purchasingPackageId() const { return m_purchasingPackageId; }
    QString purchasingPackageIdText() const { return m_purchasingPackageId.value_or(QString()); }
    bool isPurchasing() const { return m_purchasingPackageId.has_value(); }
    std::optional<QString> pendingPaymentId() const { return m_pendingPaymentId; }
    void setPendingPaymentId(std::optional<QString> id);
    const QList<CreditPackage> &packages() const { return m_packages; }
    int packageCount() const { return int(m_packages.size()); }
    CreditPackageListModel *packagesModel() const { return m_model; }

    static constexpr int pageCheckAttempts = 6;

Q_SIGNALS:
    void updated();

private:
    QCoro::Task<> refreshSequence();
    void changed();

    QList<CreditPackage> m_packages;
    std::optional<CreditPackage> m_selectedPackage;
    bool m_isLoading = false;
    bool m_hasError = false;
    qint64 m_balance = 0;
    std::optional<QString> m_pendingPaymentId;
    std::optional<QString> m_purchasingPackageId;
    CreditPackageListModel *m_model = nullptr;
    DesktopLifecycleObserver m_lifecycle;
};

// A price text with "," between groups of three digits; text that is not a
// whole number stays as it is.
QString formatCreditPrice(const QString &price);

// The AI-token page's seam: the open page's balance read again.
void registerCreditPurchaseSeams(ServiceRegistry &registry);
