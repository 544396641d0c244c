#pragma once

#include "app/core/models/map_list_model.h"
#include "toolkit/page_controller.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// One tile of the settings tab: `id` names its action.
struct SettingsTileSpec
{
    QString id;
    QString icon;
    QString title;
    QString subtitle;
    QColor accent;
    bool chevron = true;
};

struct SettingsSectionSpec
{
    QString title;
    QString icon;
    QList<SettingsTileSpec> tiles;
};

// The sections of the settings tab, in their one-column order; the device
// tile only while signed in, the support tile only on the legacy server.
QList<SettingsSectionSpec> homeSettingsSections(bool signedIn, bool v2);
// From 820 available the sections stand in two columns.
bool homeSettingsTwoColumns(double width);

// Tab 7 of the home: read again on every build (`rebuild`), it offers the
// account, the library, preferences, devices and the app as tiles.
class HomeSettingsScreenController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loggedIn READ loggedIn NOTIFY rebuilt)
    Q_PROPERTY(QVariantMap profile READ profile NOTIFY rebuilt)
    Q_PROPERTY(QString activeProfileName READ activeProfileName NOTIFY rebuilt)
    Q_PROPERTY(QAbstractListModel *sections READ sectionsModel CONSTANT)

public:
    explicit HomeSettingsScreenController(QObject *parent = nullptr);

    bool loggedIn() const { return m_loggedIn; }
    QVariantMap profile() const { return m_profile; }
    QString activeProfileName() const { return m_activeProfileName; }
    QAbstractListModel *sectionsModel() { return &m_sections; }
    const QList<SettingsSectionSpec> &sections() const { return m_specs; }

    // Reads the sign-in state, the stored profile, the active profile and
    // the mode again.
    Q_INVOKABLE void rebuild();
    // The tiles of section `index`.
    Q_INVOKABLE QAbstractListModel *tilesOf(int index);
    Q_INVOKABLE bool twoColumns(double width) const { return homeSettingsTwoColumns(width); }
    // Runs a tile's action.
    Q_INVOKABLE void activate(const QString &tileId);

    static inline const QString signOutTitle = QStringLiteral("خروج از حساب");
    static inline const QString signOutQuestion = QStringLiteral("آیا از خروج از حساب کاربری مطمئن هستید؟");
    static inline const QString signOutConfirm = QStringLiteral("بله، خارج شو");

Q_SIGNALS:
    void rebuilt();

protected:
    void onRoute(const RouteEntry &route) override;

private:
    bool m_loggedIn = false;
    QVariantMap m_profile;
    QString m_activeProfileName;
    QList<SettingsSectionSpec> m_specs;
    MapListModel m_sections;
    QList<MapListModel *> m_tiles;
};
