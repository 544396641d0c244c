#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The settings sections of the desktop shell's sidebar, in sidebar order.
namespace SettingsDesktopSectionEnum {
Q_NAMESPACE
QML_NAMED_ELEMENT(SettingsDesktopSection)
enum class SettingsDesktopSection { profiles, subscription, devices, notifications, mature, history, favorites, watchlist };
Q_ENUM_NS(SettingsDesktopSection)
}
using SettingsDesktopSection = SettingsDesktopSectionEnum::SettingsDesktopSection;

// What the settings shell and the settings overview decide: the sidebar's
// form, its navigation, the back button, the account hero's texts.
namespace SettingsDesktop {
// Narrower than this, the sidebar shows icons only.
inline constexpr qreal fullSidebarWidth = 1080;
// From this width the account hero stands in one row.
inline constexpr qreal heroRowWidth = 620;
// Up to this width a settings frame shows its page unchanged.
inline constexpr qreal frameNarrowWidth = 600;

bool sidebarCompact(qreal shellWidth);
qreal sidebarWidth(qreal shellWidth);
// The width of the box a frame centres its page in; nullopt: the page is
// shown unchanged.
std::optional<qreal> frameBoxWidth(qreal available, qreal maxWidth);
// A sidebar item: nothing when its route is the current one; signed in,
// the current route is replaced by it; signed out, the sign-in message and
// page.
void openSectionRoute(const QString &route);
// The overview item and the header's back button: a showing snack message
// is closed first; else the top route is removed when there is one below.
void goBack();
// "اشتراک فعال" (with " · " and the Persian-calendar date when `expiry` is
// given) for a premium user, else "اشتراک رایگان".
QString subscriptionBadgeText(bool premium, const std::optional<QDateTime> &expiry);
// "yyyy/MM/dd" in the Persian (solar) calendar.
QString jalaliDate(const QDateTime &date);
// The profile's name trimmed, or "کاربر Lunaveo".
QString accountName(const QString &name);
// The identifier trimmed, or "حساب کاربری Lunaveo".
QString accountIdentifier(const QString &identifier);
// An e-mail address is laid out left to right.
bool identifierIsLeftToRight(const QString &identifier);
// The installed version, "name+build"; "..." until it is known.
QString versionText();
}

// The same for the views (singleton `SettingsDesktopLogic`).
class SettingsDesktopLogic : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit SettingsDesktopLogic(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE bool sidebarCompact(qreal shellWidth) const { return SettingsDesktop::sidebarCompact(shellWidth); }
    Q_INVOKABLE qreal sidebarWidth(qreal shellWidth) const { return SettingsDesktop::sidebarWidth(shellWidth); }
    // -1: shown unchanged.
    Q_INVOKABLE qreal frameBoxWidth(qreal available, qreal maxWidth) const
    {
        return SettingsDesktop::frameBoxWidth(available, maxWidth).value_or(-1);
    }
    Q_INVOKABLE bool heroInOneRow(qreal width) const { return width >= SettingsDesktop::heroRowWidth; }
    // The sidebar's groups: [{label, items: [{label, icon, route, section}]}];
    // the overview item has section -1 and no route.
    Q_INVOKABLE QVariantList sidebarGroups() const;
    Q_INVOKABLE void openSectionRoute(const QString &route) const { SettingsDesktop::openSectionRoute(route); }
    Q_INVOKABLE void goBack() const { SettingsDesktop::goBack(); }
    // The subscription badge of the signed-in user: {text, premium}.
    Q_INVOKABLE QVariantMap subscriptionBadge() const;
    Q_INVOKABLE QString accountName(const QString &name) const { return SettingsDesktop::accountName(name); }
    Q_INVOKABLE QString accountIdentifier(const QString &identifier) const
    {
        return SettingsDesktop::accountIdentifier(identifier);
    }
    Q_INVOKABLE bool identifierIsLeftToRight(const QString &identifier) const
    {
        return SettingsDesktop::identifierIsLeftToRight(identifier);
    }
    Q_INVOKABLE QString versionText() const { return SettingsDesktop::versionText(); }
    // "مدیریت پروفایل": the profile management page unless it is current.
    Q_INVOKABLE void openProfileManage() const;
};
