#pragma once

#include "app/core/models/profile_model.h"

#include <QObject>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ProfileUsecase;

// The account data behind the account page, app-wide: the profile record as
// last loaded and the refreshes of the subscription. Two notifications stay
// apart: `profileChanged` (the update id "profile", the controller's own
// loads) and `changed` (every listener, which rebuilds the account page).
class FeatureProfileController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY profileChanged)

public:
    static inline const QString errorTitle = QStringLiteral("خطا");
    static inline const QString noUserText = QStringLiteral("اطلاعات کاربر یافت نشد");
    static inline const QString connectionErrorText = QStringLiteral("خطا در اتصال به سرور");
    static inline const QString subscriptionTitle = QStringLiteral("اشتراک");
    static inline const QString subscriptionUpdatedText = QStringLiteral("وضعیت اشتراک به‌روزرسانی شد");
    static inline const QString subscriptionFailedText = QStringLiteral("به‌روزرسانی وضعیت اشتراک ناموفق بود");

    explicit FeatureProfileController(std::shared_ptr<ProfileUsecase> useCase, QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    const std::optional<ProfileModel> &profile() const { return m_profile; }

    // The registry's ready hook: a refresh started without waiting.
    void onReady();
    QCoro::Task<> refreshProfile();
    // Never throws; a thrown step shows the connection error, a success
    // without a record "no user", a failure result nothing. Loading ends in
    // every case.
    QCoro::Task<> _loadProfile();
    // The subscription card's refresh: the sync, the premium refresh and the
    // profile load, then a snack saying whether it worked.
    QCoro::Task<> refreshSubscriptionStatus();
    // "Notify every listener": the account page rebuilds.
    void notifyListeners() { Q_EMIT changed(); }

Q_SIGNALS:
    void profileChanged();
    void changed();

private:
    void setLoading(bool loading);

    std::shared_ptr<ProfileUsecase> m_useCase;
    bool m_loading = false;
    std::optional<ProfileModel> m_profile;
};

class ServiceRegistry;

// The profile tab's refresh (AccountPageRefresh): notifies every listener of
// the registered FeatureProfileController; nothing while none is registered.
void registerAccountPageRefresh(ServiceRegistry &registry);
