#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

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

    Q_PROPERTY(QVariantList profiles READ profiles NOTIFY profilesChanged)
    Q_PROPERTY(QVariantList avatars READ avatars NOTIFY avatarsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(int maxProfiles READ maxProfiles NOTIFY maxProfilesChanged)
    Q_PROPERTY(QVariant activeProfile READ activeProfile NOTIFY activeProfileChanged)
    Q_PROPERTY(bool canAddProfile READ canAddProfile NOTIFY canAddProfileChanged)

public:
    explicit ProfileSessionController(QObject *parent = nullptr);

    // QML's `ProfileSessionController` is the controller registry's one.
    static ProfileSessionController *create(QQmlEngine *, QJSEngine *);

    QVariantList profiles() const { return m_profiles; }
    QVariantList avatars() const { return m_avatars; }
    bool loading() const { return m_loading; }
    // A null text when there is no message.
    QString errorText() const { return m_errorText; }
    int maxProfiles() const { return m_maxProfiles; }
    // Invalid while no profile is in use.
    QVariant activeProfile() const { return m_activeProfile; }
    bool canAddProfile() const { return m_profiles.size() < m_maxProfiles; }

Q_SIGNALS:
    void profilesChanged();
    void avatarsChanged();
    void loadingChanged();
    void errorTextChanged();
    void maxProfilesChanged();
    void activeProfileChanged();
    void canAddProfileChanged();

protected:
    QVariantList m_profiles;
    QVariantList m_avatars;
    bool m_loading = false;
    QString m_errorText;
    int m_maxProfiles = 1;
    QVariant m_activeProfile;
};
