#pragma once

#include "app/core/config/orvanta_config.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The home shell's tab controller: which tab is shown (0 home, 1 films and
// series, 2 downloads, 3 profile, 4 categories, 5 AI assistant, 6 search,
// 7 settings), the compact flag of the navigation and the stored remote
// configuration the classic bottom bar shows its banner from. Tabs change
// only through selectTab, which keeps the profile and settings tabs for
// signed-in users. One instance lives in the controller registry.
class BottomAppBarController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Found in the controller registry")

    Q_PROPERTY(int selectedTab READ selectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(bool isCompact READ isCompact WRITE setIsCompact NOTIFY isCompactChanged)
    Q_PROPERTY(QVariantMap config READ configMap NOTIFY bannerChanged)

public:
    explicit BottomAppBarController(QObject *parent = nullptr);

    int selectedTab() const { return m_selectedTab; }
    bool isCompact() const { return m_isCompact; }
    void setIsCompact(bool compact);
    // The stored configuration as QML reads it; empty before reloadConfig.
    QVariantMap configMap() const;

    // Shows tab `tab` after the login gate of tabs 3 and 7; a refused gate
    // leaves the tab as it was. Clears the compact flag.
    Q_INVOKABLE void selectTab(int tab);
    // Reads the stored remote configuration again.
    Q_INVOKABLE void reloadConfig();
    // True when signed in; otherwise shows "خطا" with `message`, opens the
    // sign-in screen and answers false.
    bool requireLogin(const QString &message);

    std::optional<OrvantaConfig> config;
    // The login test of requireLogin (the signed-in state by default).
    std::function<bool()> isLoggedInTest;

    static QString settingsLoginMessage() { return QStringLiteral("برای دسترسی به تنظیمات ابتدا وارد حساب کاربری خود شوید"); }
    static QString sectionLoginMessage() { return QStringLiteral("برای دسترسی به این بخش ابتدا وارد حساب کاربری خود شوید"); }

Q_SIGNALS:
    // The "bottom_nav" views: the selected tab changed.
    void selectedTabChanged();
    void isCompactChanged();
    // The "banner" views: the configuration was read again.
    void bannerChanged();
    // Every other view of the shell.
    void updated();

protected:
    int m_selectedTab = 0;
    bool m_isCompact = false;
};
