#pragma once

#include "app/core/models/v2_profile.h"
#include "app/features/feature_profile/presentation/profile_list_models.h"
#include "toolkit/page_controller.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <optional>

// Creating a profile, or editing the one handed in the route arguments
// ({"profile": its fields}): name, type, avatar of that type and, when
// creating, a four-digit PIN that locks it.
class ProfileCreatePageController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool editMode READ editMode NOTIFY routeRead)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY pinChanged)
    Q_PROPERTY(bool isKids READ isKids NOTIFY isKidsChanged)
    Q_PROPERTY(bool pinEnabled READ pinEnabled WRITE setPinEnabled NOTIFY pinEnabledChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(bool loadingAvatars READ loadingAvatars NOTIFY loadingAvatarsChanged)
    Q_PROPERTY(AvatarListModel *avatars READ avatars CONSTANT)
    Q_PROPERTY(QString selectedAvatarId READ selectedAvatarId NOTIFY selectedAvatarChanged)
    Q_PROPERTY(QString selectedAvatarUrl READ selectedAvatarUrl NOTIFY selectedAvatarChanged)

public:
    static constexpr int nameLimit = 30;
    static inline const QString errorTitle = QStringLiteral("خطا");
    static inline const QString blankNameText = QStringLiteral("نام پروفایل را وارد کنید");
    static inline const QString pinLengthText = QStringLiteral("رمز ۴ رقمی را وارد کنید");
    static inline const QString saveFailedText = QStringLiteral("ذخیره پروفایل ناموفق بود");

    explicit ProfileCreatePageController(QObject *parent = nullptr);

    // The route arguments that open the page in edit mode.
    static QVariantMap editArguments(const V2Profile &profile);

    bool editMode() const { return m_editing.has_value(); }
    QString name() const { return m_name; }
    // At most 30 characters; more are cut.
    void setName(const QString &name);
    QString pin() const { return m_pin; }
    // Digits only (Persian and Arabic-Indic digits become ASCII), at most 4:
    // the keypad of the PIN page can type nothing else.
    void setPin(const QString &pin);
    bool isKids() const { return m_isKids; }
    bool pinEnabled() const { return m_pinEnabled; }
    void setPinEnabled(bool enabled);
    bool saving() const { return m_saving; }
    bool loadingAvatars() const { return m_loadingAvatars; }
    AvatarListModel *avatars() { return &m_avatars; }
    QString selectedAvatarId() const { return m_selectedAvatarId.value_or(QString()); }
    QString selectedAvatarUrl() const;

    // The type choice; loads that type's avatars.
    Q_INVOKABLE void chooseType(bool kids);
    Q_INVOKABLE void selectAvatar(const QString &id);
    Q_INVOKABLE void submit();
    Q_INVOKABLE void cancel();

    QCoro::Task<> _loadAvatars();
    QCoro::Task<> _submit();

Q_SIGNALS:
    void routeRead();
    void nameChanged();
    void pinChanged();
    void isKidsChanged();
    void pinEnabledChanged();
    void savingChanged();
    void loadingAvatarsChanged();
    void selectedAvatarChanged();

protected:
    void onRoute(const RouteEntry &route) override;

private:
    void setSaving(bool saving);
    void setLoadingAvatars(bool loading);
    bool isShown(int pageId) const;

    std::optional<V2Profile> m_editing;
    QString m_name;
    QString m_pin;
    bool m_isKids = false;
    bool m_pinEnabled = false;
    bool m_saving = false;
    bool m_loadingAvatars = true;
    AvatarListModel m_avatars;
    std::optional<QString> m_selectedAvatarId;
    quint64 m_avatarGeneration = 0;
};
