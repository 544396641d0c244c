#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqml.h>

#include <cmath>
#include <limits>
#include <optional>

// The sizes of the v2 home views for a window width: cards, gaps, paddings,
// titles and the hero grow along a straight line from the narrow end (800 or
// less) to the wide end (1300 or more). QML reads it as a value.
class HomeV2LayoutMetrics
{
    Q_GADGET
    QML_VALUE_TYPE(homeV2LayoutMetrics)
    Q_PROPERTY(double posterWidth MEMBER posterWidth CONSTANT)
    Q_PROPERTY(double posterHeight MEMBER posterHeight CONSTANT)
    Q_PROPERTY(double landscapeWidth MEMBER landscapeWidth CONSTANT)
    Q_PROPERTY(double landscapeHeight MEMBER landscapeHeight CONSTANT)
    Q_PROPERTY(double cardGap MEMBER cardGap CONSTANT)
    Q_PROPERTY(double sectionSpacing MEMBER sectionSpacing CONSTANT)
    Q_PROPERTY(double horizontalPadding MEMBER horizontalPadding CONSTANT)
    Q_PROPERTY(double sectionTitleSize MEMBER sectionTitleSize CONSTANT)
    Q_PROPERTY(double heroHeightFraction MEMBER heroHeightFraction CONSTANT)
    Q_PROPERTY(double contentMaxWidth MEMBER contentMaxWidth CONSTANT)

public:
    double posterWidth = 118;
    double posterHeight = 168;
    double landscapeWidth = 200;
    double landscapeHeight = 118;
    double cardGap = 12;
    double sectionSpacing = 24;
    double horizontalPadding = 16;
    double sectionTitleSize = 17;
    double heroHeightFraction = 0.58;
    // Unbounded in the compact set.
    double contentMaxWidth = std::numeric_limits<double>::infinity();

    // The compact set, whatever the width.
    static HomeV2LayoutMetrics compact() { return {}; }
    // `wide` is the nearest scope's flag, absent without a scope (then the
    // metrics follow the width as if it were on).
    static HomeV2LayoutMetrics forWidth(std::optional<bool> wide, double width);

    bool operator==(const HomeV2LayoutMetrics &) const = default;
};

class HomeV2WideLayoutScope;

// What a view below a scope reads: `HomeV2WideLayoutScope.metrics` (and the
// scope's width and flag). The nearest scope is looked up from the view's
// ancestors; without one the metrics follow the window's width.
class HomeV2WideLayoutScopeAttached : public QObject
{
    Q_OBJECT
    Q_PROPERTY(HomeV2LayoutMetrics metrics READ metrics NOTIFY changed)
    Q_PROPERTY(bool hasScope READ hasScope NOTIFY changed)
    Q_PROPERTY(double width READ width NOTIFY changed)
    Q_PROPERTY(bool wide READ wide NOTIFY changed)

public:
    explicit HomeV2WideLayoutScopeAttached(QObject *owner);

    HomeV2LayoutMetrics metrics() const;
    bool hasScope() const { return scope() != nullptr; }
    double width() const;
    bool wide() const;
    HomeV2WideLayoutScope *scope() const;

Q_SIGNALS:
    void changed();

private:
    void resolve();
    void watchWindow(QQuickWindow *window);

    QPointer<QQuickItem> m_item;
    // Held as its base: a scope being destroyed reparents its views from
    // ~QQuickItem, when it is no longer a scope, and must read as none.
    QPointer<QQuickItem> m_scope;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_scopeConnection;
    QMetaObject::Connection m_windowConnection;
    QList<QMetaObject::Connection> m_parentConnections;
};

// Placed by the home shell above its tab pages: the width it measured and
// whether the wide desktop layout is in force. Views below it find it with
// the attached property; they hear of a change only when the width or the
// flag really changed.
class HomeV2WideLayoutScope : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(HomeV2WideLayoutScopeAttached)
    Q_PROPERTY(double scopeWidth READ scopeWidth WRITE setScopeWidth NOTIFY scopeChanged)
    Q_PROPERTY(bool wide READ wide WRITE setWide NOTIFY scopeChanged)

public:
    explicit HomeV2WideLayoutScope(QQuickItem *parent = nullptr);

    double scopeWidth() const { return m_width; }
    void setScopeWidth(double width);
    bool wide() const { return m_wide; }
    void setWide(bool wide);

    // The nearest scope above `item` (the item itself excluded).
    static HomeV2WideLayoutScope *maybeOf(const QQuickItem *item);

    static HomeV2WideLayoutScopeAttached *qmlAttachedProperties(QObject *object);

Q_SIGNALS:
    void scopeChanged();

private:
    double m_width = 0;
    bool m_wide = false;
};
