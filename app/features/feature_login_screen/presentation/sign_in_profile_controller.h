#pragma once

#include "app/core/resources/page_status.h"
#include "app/core/models/sign_in_params.h"
#include "toolkit/page_controller.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

// The first-login profile completion: the user confirms a name (and may pick
// an avatar) before the account is used. Submitting signs the account in,
// stores its keys, marks the set-up complete and leaves for the profile
// choice (v2) or the mature-content question or home (legacy).
class SignInProfileController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString familyName READ familyName WRITE setFamilyName NOTIFY familyNameChanged)
    Q_PROPERTY(PageStatusEnum::PageStatus loadStatus READ loadStatus NOTIFY loadStatusChanged)
    Q_PROPERTY(PageStatusEnum::PageStatus submitStatus READ submitStatus NOTIFY submitStatusChanged)
    Q_PROPERTY(QString pictureUrl READ pictureUrl NOTIFY pictureUrlChanged)
    // A local file path; empty while none is picked.
    Q_PROPERTY(QString pickedPicture READ pickedPicture NOTIFY pickedPictureChanged)
    // The read-only contact field: the phone, or the identity without one.
    Q_PROPERTY(QString contact READ contact NOTIFY signInParamsChanged)

public:
    explicit SignInProfileController(QObject *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    QString familyName() const { return m_familyName; }
    void setFamilyName(const QString &familyName);
    PageStatus loadStatus() const { return m_loadStatus; }
    PageStatus submitStatus() const { return m_submitStatus; }
    QString pictureUrl() const { return m_pictureUrl; }
    QString pickedPicture() const { return m_pickedPicture; }
    QString contact() const;

    const SignInParams &signInParams() const { return m_signInParams; }
    void setSignInParams(const SignInParams &params);

    // The first data: in v2 the display name only; in legacy the account's
    // first legacy profile (name, family name, picture, mature content).
    QCoro::Task<> load();
    // Splits the display name: the first word the name, the rest the family
    // name.
    void prefillName();
    // Camera or gallery, the picture, compressed: the new avatar.
    QCoro::Task<> pickAvatar();
    // Signs in with the confirmed name; see the class comment.
    QCoro::Task<> submit();

    // The trimmed name and family name joined by one blank (only the one
    // that is not empty when the other is).
    QString fullName() const;

    Q_INVOKABLE void startPickAvatar();
    Q_INVOKABLE void startSubmit();

    static inline const QString nameTitle = QStringLiteral("نام");
    static inline const QString nameMissingText = QStringLiteral("لطفا نام خود را وارد کنید");
    static inline const QString submitFailedTitle = QStringLiteral("خطا در ثبت اطلاعات");
    static inline const QString submitFailedFallback = QStringLiteral("اتصال به سرور برقرار نشد. دوباره تلاش کنید.");

Q_SIGNALS:
    void nameChanged();
    void familyNameChanged();
    void loadStatusChanged();
    void submitStatusChanged();
    void pictureUrlChanged();
    void pickedPictureChanged();
    void signInParamsChanged();

protected:
    void onRoute(const RouteEntry &route) override;

private:
    void setLoadStatus(PageStatus status);
    void setSubmitStatus(PageStatus status);
    void setPictureUrl(const QString &url);
    void setPickedPicture(const QString &path);
    QString signInMethod() const;

    SignInParams m_signInParams;
    QString m_name;
    QString m_familyName;
    PageStatus m_loadStatus = PageStatus::success;
    PageStatus m_submitStatus = PageStatus::empty;
    QString m_pictureUrl;
    QString m_pickedPicture;
};
