#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The home views' decisions for QML (singleton `HomeViewRules`); each is one
// of the tested rules of home_v2_content_rules.h, home_v2_hero_rules.h and
// home_navigation_rules.h.
class HomeViewRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit HomeViewRules(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE bool sideNavCollapsed(double windowWidth) const;
    Q_INVOKABLE double sideNavWidth(bool collapsed) const;
    Q_INVOKABLE QString sideNavSelectedItem(int tab) const;
    // [{label, selectedIcon, icon, tab}] of the bottom navigation.
    Q_INVOKABLE QVariantList shownDestinations() const;
    Q_INVOKABLE int selectedPosition(int tab) const;
    Q_INVOKABLE double pillAlignment(int position, int count, bool rightToLeft) const;

    // Selects a home tab through the registered tab controller.
    Q_INVOKABLE void selectTab(int tab) const;

    Q_INVOKABLE bool topBarCompact(double width) const;
    // -1 when the field takes the free space.
    Q_INVOKABLE double searchFieldWidth(double width) const;
    // {title, subtitle, subtitleLeftToRight, avatarUrl, loggedIn} of the
    // profile button, from the sign-in state, the active profile and the
    // stored names.
    Q_INVOKABLE QVariantMap profileFace() const;

    // {width, height, stripHeight} of a poster row's cards for the metrics.
    Q_INVOKABLE QVariantMap posterCardSize(double screenWidth, bool wide, bool landscape) const;
    Q_INVOKABLE QString posterHeroTag(const QString &rowKey, const QString &tag, int index) const;
    // -1: the card does not fade.
    Q_INVOKABLE double cardFadeStart(int index) const;
    // Opens "/play_list" for a row map while "logined" is the boolean true.
    Q_INVOKABLE void openSeeAll(const QVariantMap &row) const;

    Q_INVOKABLE bool continueGridFeatured(double width, int count) const;
    Q_INVOKABLE int continueSimpleColumns(double width, int count) const;
    Q_INVOKABLE double continueFeaturedHeight(double width) const;
    // -1: no progress bar.
    Q_INVOKABLE double continueProgress(const QVariant &subtitle) const;
    Q_INVOKABLE QString continuePoster(const QVariantMap &item, bool featured) const;
    Q_INVOKABLE QString posterUrl(const QVariantMap &item, bool hero) const;

    // {columns, rows, rowHeight (0 when free)}.
    Q_INVOKABLE QVariantMap genrePanelGrid(int chipCount, double width, double gridHeight) const;

    // "skeleton", "error", "v2" or "legacy".
    Q_INVOKABLE QString contentState(bool hasController, int status, bool hasRows, bool v2) const;
    // The legacy update notice: this build is older than `androidVersion`.
    Q_INVOKABLE bool legacyUpdateDue(const QVariant &androidVersion) const;
    Q_INVOKABLE double classicBarHeight(int tab, const QVariantMap &config) const;
    Q_INVOKABLE int classicSelectedItem(int tab) const;
    // The classic bar's banner tap: its link, when it has one, opens outside.
    Q_INVOKABLE void openClassicBanner(const QVariantMap &config) const;
    // The classic rows' views: the component for a row (empty when the row
    // has no cards or its view is not part of this build) and the genre strip
    // at the column's end (empty unless "logined" is the boolean true).
    Q_INVOKABLE QString classicRowView(const QString &viewName, int itemCount) const;
    Q_INVOKABLE QString classicGenreStripView() const;

    // The v2 interface is on.
    Q_INVOKABLE bool v2Mode() const;
};
