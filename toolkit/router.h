#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

// One page of the navigation stack.
struct RouteEntry
{
    // How the page comes in and goes: the app's fade, or sliding in from the
    // reading side (a page pushed directly that asks for it).
    enum class Transition { standard, slide };

    int id = 0;
    QString name;      // the location as navigated ("/detail/abc?x=1"), or "/" + class name
    QString pattern;   // the table path that matched ("/detail/:tag"), empty for direct pushes
    QString screen;    // QML type that renders the page
    QVariantMap params; // ":name" parameters and query parameters, decoded
    QVariant arguments;
    QVariantMap screenArguments; // what the route hands to its screen
    bool direct = false;
    Transition transition = Transition::standard; // "transition": "slide" in the map

    QVariantMap toMap() const;
    // The page as QML hands it back; missing keys stay empty.
    static RouteEntry fromMap(const QVariantMap &map);
};

// The result of matching a location against one table path.
struct RouteMatch
{
    QString location;
    QVariantMap params;
    QVariant arguments;
};

// A row of the route table.
struct RouteDefinition
{
    QString pattern;
    QString screen;
    // Builds what the route passes to its screen; may be empty.
    std::function<QVariantMap(const RouteMatch &)> screenArguments;
};

// Named routes with ":name" and query parameters, arguments and the three
// navigation verbs. A QML StackView renders the stack from the signals.
class Router : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString currentRoute READ currentRoute NOTIFY stackChanged)
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)

public:
    enum class Verb { ToNamed, Off, OffAll, Push, Back, PushAndRemoveAll };
    Q_ENUM(Verb)

    static Router &instance();
    static Router *create(class QQmlEngine *, class QJSEngine *);

    void setRoutes(std::vector<RouteDefinition> routes);
    void addRoute(RouteDefinition route);
    const std::vector<RouteDefinition> &routes() const { return m_routes; }

    // Matches a location ("/detail/a%2Fb?x=1") against the table.
    const RouteDefinition *match(const QString &location, QVariantMap *params) const;

    // Push by name. Answers false when no route matches. With
    // `preventDuplicates`, nothing is pushed when `location` is already the
    // current route (the answer is then true).
    Q_INVOKABLE bool toNamed(const QString &location, const QVariant &arguments = QVariant(),
                             bool preventDuplicates = false);
    // Replace the current page; nothing happens when `location` is current.
    Q_INVOKABLE bool off(const QString &location, const QVariant &arguments = QVariant());
    // Replace the page `id` and every page above it with one new page; the
    // pages below stay. Answers false when `id` is not on the stack or no
    // route matches.
    bool offFrom(int id, const QString &location, const QVariant &arguments = QVariant());
    // Replace the page `fromId` and every page above it with a screen given
    // directly (not from the table), under the route name `name` (a page
    // that stands in for the route it replaces keeps that route's name).
    bool replaceWithScreen(int fromId, const QString &name, const QString &screen,
                           const QVariant &arguments = QVariant());
    // Replace the whole stack.
    Q_INVOKABLE bool offAll(const QString &location, const QVariant &arguments = QVariant());
    // Push a screen directly, not by name; its route name is "/" + className.
    Q_INVOKABLE void push(const QString &className, const QString &screen, const QVariant &arguments = QVariant());
    void push(const QString &className, const QString &screen, const QVariant &arguments,
              RouteEntry::Transition transition);
    // Replace the whole stack with a screen pushed directly, not by name
    // (route name "/" + className).
    Q_INVOKABLE void pushAndRemoveAll(const QString &className, const QString &screen,
                                      const QVariant &arguments = QVariant());
    // Pop the top page; false when only one page is left.
    Q_INVOKABLE bool back();
    // Pop pages from the top for as long as the top route's name contains
    // `text` (never the last page); answers how many were popped.
    int backWhileNameContains(const QString &text);

    QString currentRoute() const;
    int depth() const { return int(m_stack.size()); }
    const QList<RouteEntry> &stack() const { return m_stack; }
    const RouteEntry *current() const { return m_stack.isEmpty() ? nullptr : &m_stack.last(); }
    int currentRouteId() const { return m_stack.isEmpty() ? 0 : m_stack.last().id; }
    Q_INVOKABLE QVariantMap currentEntry() const;
    Q_INVOKABLE QVariantMap entry(int id) const;
    bool contains(int id) const;
    // The page `id` while it is on the stack, else nullptr.
    const RouteEntry *find(int id) const;

    // Completes when the page `id` has left the stack (at once when it is not
    // on the stack), for callers that wait until a pushed page is closed.
    QCoro::Task<> untilRemoved(int id);
    // Completes when the page `id` has left the stack and so has every page
    // that replaced it in its place (off, offFrom, replaceWithScreen): the
    // end of what a pushed route became.
    QCoro::Task<> untilEnded(int id);

    // Drops every page without signalling (tests).
    void resetForTest();

Q_SIGNALS:
    void stackChanged();
    // QML renders these.
    void pushed(const QVariantMap &page);
    void replaced(const QVariantMap &page);
    void resetTo(const QVariantMap &page);
    // The page replaces the stack's pages from position `index` (0 = bottom) up.
    void replacedFrom(const QVariantMap &page, int index);
    void popped();
    // Every navigation, for logs and tests.
    void navigated(Router::Verb verb, const QString &name);
    // A page left the stack (its unmarked controllers are released).
    void routeRemoved(int id);

private:
    explicit Router(QObject *parent = nullptr);
    bool build(const QString &location, const QVariant &arguments, RouteEntry *entry) const;
    RouteEntry directEntry(const QString &className, const QString &screen, const QVariant &arguments);
    void removeEntry(const RouteEntry &entry);
    void logNavigation(Verb verb, const QString &name);

    void replaceFrom(int index, RouteEntry entry, const QString &name);

    std::vector<RouteDefinition> m_routes;
    // The page that took the place of a replaced one, by id.
    QHash<int, int> m_successors;
    QList<RouteEntry> m_stack;
    int m_nextId = 1;
};
