#pragma once

#include "app/core/models/v2_profile.h"
#include "app/features/feature_profile/presentation/profile_list_models.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <optional>

class QQmlEngine;
class QJSEngine;

// The one app-wide holder of the account's viewing profiles, the avatar
// catalogue, the plan's profile limit and the profile in use. Registered once,
// with the permanent mark, and found by type.
class ProfileSessionController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(ProfileListModel *profiles READ profiles CONSTANT)
    Q_PROPERTY(AvatarListModel *avatars READ avatars CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(int maxProfiles READ maxProfiles NOTIFY maxProfilesChanged)
    Q_PROPERTY(QVariant activeProfile READ activeProfile NOTIFY activeProfileChanged)
    Q_PROPERTY(bool canAddProfile READ canAddProfile NOTIFY canAddProfileChanged)

public:
    // Waits of a load, in milliseconds of the process clock.
    static constexpr qint64 limitCapMs = 6000;
    static constexpr qint64 avatarsCapMs = 8000;
    static constexpr qint64 profilesCapMs = 12000;
    static constexpr qint64 retryPauseMs = 400;
    static inline const QString slowConnectionText =
        QStringLiteral("اتصال کند بود — با پروفایل ذخیره‌شده می‌توانید ادامه دهید");
    static inline const QString loadFailedText = QStringLiteral("خطا در بارگذاری پروفایل‌ها");

    // No default argument: a QML singleton that can be built without
    // arguments is built that way, its create() never called, and QML would
    // follow a second controller of its own beside the registry's.
    explicit ProfileSessionController(QObject *parent);

    // QML's `ProfileSessionController` is the controller registry's one.
    static ProfileSessionController *create(QQmlEngine *, QJSEngine *);
    // The registered controller; made and registered permanently when
    // missing (which starts a load).
    static ProfileSessionController *ensureRegistered();

    ProfileListModel *profiles() { return &m_profiles; }
    AvatarListModel *avatars() { return &m_avatars; }
    QList<V2Profile> profileList() const { return m_profiles.items(); }
    bool loading() const { return m_loading; }
    // A null text when there is no message.
    QString errorText() const { return m_errorText; }
    int maxProfiles() const { return m_maxProfiles; }
    // Invalid while no profile is in use; otherwise the profile's fields.
    QVariant activeProfile() const;
    std::optional<V2Profile> active() const { return m_activeProfile; }
    bool canAddProfile() const { return m_profiles.count() < m_maxProfiles; }

    // Loads the limit, the avatars and the profiles with bounded waits;
    // reports through the members and never fails. When loads overlap, only
    // the latest one's answers are applied, and `loading` ends with it.
    QCoro::Task<> loadProfiles();
    // Starts loadProfiles without waiting.
    Q_INVOKABLE void reload();
    // Makes `profile` the one in use: stored through the session (with the
    // lock flag and type seen), then active.
    QCoro::Task<bool> selectProfile(V2Profile profile);

    // The starting load made when the controller is registered: only with a
    // v2 session, since the profile calls need one. The start-up body
    // registers the controller before it sets up the v2 client; a load
    // started then waits for the body, so its first try can succeed.
    void startInitialLoad();

Q_SIGNALS:
    void loadingChanged();
    void errorTextChanged();
    void maxProfilesChanged();
    void activeProfileChanged();
    void canAddProfileChanged();

private:
    void setLoading(bool loading);
    void setErrorText(const QString &text);
    void setMaxProfiles(int max);
    void setActive(const std::optional<V2Profile> &profile);

    ProfileListModel m_profiles;
    AvatarListModel m_avatars;
    bool m_loading = false;
    QString m_errorText;
    int m_maxProfiles = 1;
    std::optional<V2Profile> m_activeProfile;
    quint64 m_loadGeneration = 0;
};

// Stores what is known of the selected profile beside its id: its lock flag
// and type.
QCoro::Task<> rememberSelectedProfile(V2Profile profile);

class ServiceRegistry;
// The session's profile in use, as the home's profile button reads it
// (ActiveProfileSource).
void registerActiveProfileSource(ServiceRegistry &registry);
