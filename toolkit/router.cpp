/*
 * Keeps the stack of open pages and turns locations into entries by matching them against the
 * route table; push and its relatives name a screen directly and skip the table. A navigation
 * changes the stack first, then emits navigated, the signal for its kind of change, routeRemoved
 * for the pages that left, top first, and finally stackChanged. Listeners to routeRemoved can
 * therefore rely on the stack being up to date. The coroutines at the end wait on that signal, and
 * m_successors tells them which page took the place of a replaced one.
 */
#include "toolkit/router.h"

#include "toolkit/async.h"

#include "platform/debug_log.h"

#include <QJSEngine>
#include <QJSValue>
#include <QQmlEngine>
#include <QPointer>
#include <QUrlQuery>
#include <QCoro/QCoroSignal>

#include <algorithm>

#include <optional>

QVariantMap RouteEntry::toMap() const
{
    return QVariantMap{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("pattern"), pattern},
        {QStringLiteral("screen"), screen},
        {QStringLiteral("params"), params},
        {QStringLiteral("arguments"), arguments},
        {QStringLiteral("screenArguments"), screenArguments},
        {QStringLiteral("direct"), direct},
        {QStringLiteral("transition"), transition == Transition::slide ? QStringLiteral("slide") : QString()},
    };
}

// The counterpart of toMap, so the keys must agree. Missing keys give empty values and id 0, and a
// transition other than "slide" keeps the entry's default.
RouteEntry RouteEntry::fromMap(const QVariantMap &map)
{
    RouteEntry entry;
    entry.id = map.value(QStringLiteral("id")).toInt();
    entry.name = map.value(QStringLiteral("name")).toString();
    entry.pattern = map.value(QStringLiteral("pattern")).toString();
    entry.screen = map.value(QStringLiteral("screen")).toString();
    entry.params = map.value(QStringLiteral("params")).toMap();
    entry.arguments = map.value(QStringLiteral("arguments"));
    entry.screenArguments = map.value(QStringLiteral("screenArguments")).toMap();
    entry.direct = map.value(QStringLiteral("direct")).toBool();
    if (map.value(QStringLiteral("transition")).toString() == QLatin1String("slide"))
        entry.transition = Transition::slide;
    return entry;
}

namespace {
// Arguments given from QML arrive as a JavaScript value; routes and screens
// read them as plain maps, lists and values.
QVariant plainArguments(const QVariant &arguments)
{
    if (arguments.metaType() == QMetaType::fromType<QJSValue>())
        return arguments.value<QJSValue>().toVariant();
    return arguments;
}
} // namespace

Router::Router(QObject *parent) : QObject(parent) {}

Router &Router::instance()
{
    // Allocated on the heap and not destroyed at exit, so static objects that go down late can
    // still reach it.
    static Router *router = new Router();
    return *router;
}

Router *Router::create(QQmlEngine *, QJSEngine *)
{
    Router *router = &instance();
    // Without this the QML engine could take ownership of the singleton and delete an object that
    // C++ goes on using.
    QJSEngine::setObjectOwnership(router, QJSEngine::CppOwnership);
    return router;
}

void Router::setRoutes(std::vector<RouteDefinition> routes) { m_routes = std::move(routes); }

void Router::addRoute(RouteDefinition route) { m_routes.push_back(std::move(route)); }

// The first route that fits wins, so the order of the table matters. For the pattern /title/:id,
// the location /title/12?tab=2 gives the segments "", "title" and "12", and params id=12 and
// tab=2. The result points into m_routes and holds until the table is changed; `params` is left
// untouched when nothing matches.
const RouteDefinition *Router::match(const QString &location, QVariantMap *params) const
{
    const int queryAt = location.indexOf(QLatin1Char('?'));
    const QString path = queryAt >= 0 ? location.left(queryAt) : location;
    const QString query = queryAt >= 0 ? location.mid(queryAt + 1) : QString();
    const QStringList segments = path.split(QLatin1Char('/'));

    for (const RouteDefinition &route : m_routes) {
        const QStringList pattern = route.pattern.split(QLatin1Char('/'));
        // Segment counts must be equal, so a trailing slash makes a different location: /title/12/
        // has four segments and does not fit /title/:id.
        if (pattern.size() != segments.size())
            continue;
        QVariantMap found;
        bool ok = true;
        for (int i = 0; i < pattern.size() && ok; ++i) {
            if (pattern[i].startsWith(QLatin1Char(':'))) {
                // Decoded after the split, so an escaped slash stays inside its value: a%2Fb
                // becomes a/b in one parameter. An empty value rejects the route.
                const QString value = QUrl::fromPercentEncoding(segments[i].toUtf8());
                if (value.isEmpty())
                    ok = false;
                else
                    found.insert(pattern[i].mid(1), value);
            } else {
                // Fixed segments are compared as they stand, with case and without decoding.
                ok = pattern[i] == segments[i];
            }
        }
        if (!ok)
            continue;
        if (!query.isEmpty()) {
            const QUrlQuery q(query);
            // Inserted after the path parameters, so a query item of the same name replaces the
            // path's value, and the last of several equal names stays.
            for (const auto &item : q.queryItems(QUrl::FullyDecoded))
                found.insert(item.first, item.second);
        }
        if (params)
            *params = found;
        return &route;
    }
    return nullptr;
}

// Fills everything but the id, which the caller assigns. Callers build before they touch the
// stack, so an unknown location leaves the stack as it was and uses up no id.
bool Router::build(const QString &location, const QVariant &arguments, RouteEntry *entry) const
{
    QVariantMap params;
    const RouteDefinition *route = match(location, &params);
    if (!route) {
        logWarning(QStringLiteral("[Router] no route for %1").arg(location));
        return false;
    }
    entry->name = location;
    entry->pattern = route->pattern;
    entry->screen = route->screen;
    entry->params = params;
    entry->arguments = plainArguments(arguments);
    // The route's function receives the arguments already converted from JavaScript, the same
    // value the entry stores.
    if (route->screenArguments)
        entry->screenArguments = route->screenArguments(RouteMatch{location, params, entry->arguments});
    return true;
}

void Router::logNavigation(Verb verb, const QString &name)
{
    // Indexed by the numeric value of Verb, so the order here must follow the enum.
    static const char *names[] = {"toNamed", "off", "offAll", "push", "back", "pushAndRemoveAll"};
    debugLog(QStringLiteral("ℹ️ [Router] %1 %2").arg(QLatin1String(names[int(verb)]), name));
    Q_EMIT navigated(verb, name);
}

// The entry must be off the stack by now: untilRemoved checks the stack when this signal wakes it
// and would otherwise go on waiting.
void Router::removeEntry(const RouteEntry &entry) { Q_EMIT routeRemoved(entry.id); }

bool Router::toNamed(const QString &location, const QVariant &arguments, bool preventDuplicates)
{
    // Compares the whole location, query included, with the top page alone. A duplicate counts as
    // success, but nothing is emitted and the new arguments are dropped.
    if (preventDuplicates && !m_stack.isEmpty() && m_stack.last().name == location)
        return true;
    RouteEntry entry;
    if (!build(location, arguments, &entry))
        return false;
    entry.id = m_nextId++;
    m_stack.append(entry);
    logNavigation(Verb::ToNamed, location);
    Q_EMIT pushed(entry.toMap());
    Q_EMIT stackChanged();
    return true;
}

bool Router::off(const QString &location, const QVariant &arguments)
{
    // The same page on top is left as it is, as in toNamed, but here without a switch to turn that
    // off.
    if (!m_stack.isEmpty() && m_stack.last().name == location)
        return true;
    RouteEntry entry;
    if (!build(location, arguments, &entry))
        return false;
    entry.id = m_nextId++;
    std::optional<RouteEntry> old;
    if (!m_stack.isEmpty())
        old = m_stack.takeLast();
    // Recorded before routeRemoved goes out, because that signal may resume untilEnded, which
    // looks the successor up at once. On an empty stack there is no predecessor to link and the
    // entry is simply added.
    if (old)
        m_successors.insert(old->id, entry.id);
    m_stack.append(entry);
    logNavigation(Verb::Off, location);
    Q_EMIT replaced(entry.toMap());
    if (old)
        removeEntry(*old);
    Q_EMIT stackChanged();
    return true;
}

// Replaces the page `id` together with everything above it. Unlike off, it does not check for the
// same location, so a page can be replaced by a fresh copy of itself.
bool Router::offFrom(int id, const QString &location, const QVariant &arguments)
{
    const auto at = std::find_if(m_stack.cbegin(), m_stack.cend(), [id](const RouteEntry &e) { return e.id == id; });
    if (at == m_stack.cend())
        return false;
    RouteEntry entry;
    if (!build(location, arguments, &entry))
        return false;
    replaceFrom(int(at - m_stack.cbegin()), entry, location);
    return true;
}

bool Router::replaceWithScreen(int fromId, const QString &name, const QString &screen, const QVariant &arguments)
{
    const auto at =
        std::find_if(m_stack.cbegin(), m_stack.cend(), [fromId](const RouteEntry &e) { return e.id == fromId; });
    if (at == m_stack.cend())
        return false;
    RouteEntry entry;
    entry.name = name;
    entry.screen = screen;
    entry.arguments = plainArguments(arguments);
    // Without a route definition there is nothing to derive screen arguments from, so a map is
    // handed on as it is; for other values they stay empty.
    if (entry.arguments.typeId() == QMetaType::QVariantMap)
        entry.screenArguments = entry.arguments.toMap();
    entry.direct = true;
    replaceFrom(int(at - m_stack.cbegin()), entry, name);
    return true;
}

// Takes `entry` by value to give it its id. With ids 1, 2 and 3 on the stack, index 1 and next id
// 4, the stack becomes 1, 4; both 2 and 3 get 4 as successor, and routeRemoved is emitted for 3,
// then 2.
void Router::replaceFrom(int index, RouteEntry entry, const QString &name)
{
    entry.id = m_nextId++;
    const QList<RouteEntry> old = m_stack.mid(index);
    m_stack.remove(index, m_stack.size() - index);
    m_stack.append(entry);
    for (const RouteEntry &gone : old)
        m_successors.insert(gone.id, entry.id);
    logNavigation(Verb::Off, name);
    Q_EMIT replacedFrom(entry.toMap(), index);
    for (auto it = old.crbegin(); it != old.crend(); ++it)
        removeEntry(*it);
    Q_EMIT stackChanged();
}

// Records no successors, so a wait in untilEnded on one of the old pages ends here instead of
// moving on to the new one.
bool Router::offAll(const QString &location, const QVariant &arguments)
{
    RouteEntry entry;
    if (!build(location, arguments, &entry))
        return false;
    entry.id = m_nextId++;
    const QList<RouteEntry> old = m_stack;
    m_stack.clear();
    m_stack.append(entry);
    logNavigation(Verb::OffAll, location);
    Q_EMIT resetTo(entry.toMap());
    for (auto it = old.crbegin(); it != old.crend(); ++it)
        removeEntry(*it);
    Q_EMIT stackChanged();
    return true;
}

// Makes an entry outside the route table, with no pattern or params. It cannot fail, so it takes
// its id right away.
RouteEntry Router::directEntry(const QString &className, const QString &screen, const QVariant &arguments)
{
    RouteEntry entry;
    entry.id = m_nextId++;
    entry.name = QLatin1Char('/') + className;
    entry.screen = screen;
    entry.arguments = plainArguments(arguments);
    if (entry.arguments.typeId() == QMetaType::QVariantMap)
        entry.screenArguments = entry.arguments.toMap();
    entry.direct = true;
    return entry;
}

void Router::push(const QString &className, const QString &screen, const QVariant &arguments)
{
    push(className, screen, arguments, RouteEntry::Transition::standard);
}

void Router::push(const QString &className, const QString &screen, const QVariant &arguments,
                  RouteEntry::Transition transition)
{
    RouteEntry entry = directEntry(className, screen, arguments);
    entry.transition = transition;
    m_stack.append(entry);
    logNavigation(Verb::Push, entry.name);
    Q_EMIT pushed(entry.toMap());
    Q_EMIT stackChanged();
}

// Like offAll, this leaves the old pages without successors, but it has no location to match and
// so no failure to report.
void Router::pushAndRemoveAll(const QString &className, const QString &screen, const QVariant &arguments)
{
    const RouteEntry entry = directEntry(className, screen, arguments);
    const QList<RouteEntry> old = m_stack;
    m_stack.clear();
    m_stack.append(entry);
    logNavigation(Verb::PushAndRemoveAll, entry.name);
    Q_EMIT resetTo(entry.toMap());
    for (auto it = old.crbegin(); it != old.crend(); ++it)
        removeEntry(*it);
    Q_EMIT stackChanged();
}

bool Router::back()
{
    // The last page stays: with one entry or none there is nothing to go back to.
    if (m_stack.size() <= 1)
        return false;
    const RouteEntry old = m_stack.takeLast();
    logNavigation(Verb::Back, old.name);
    Q_EMIT popped();
    removeEntry(old);
    Q_EMIT stackChanged();
    return true;
}

// Runs a full back() for each page, with its signals, and stops at the first name that does not
// match or at the last page. From /home, /title/1, /title/2 the text "title" pops 2. An empty text
// is contained in any name and so leaves one page.
int Router::backWhileNameContains(const QString &text)
{
    int popped = 0;
    while (!m_stack.isEmpty() && m_stack.last().name.contains(text) && back())
        ++popped;
    return popped;
}

QString Router::currentRoute() const { return m_stack.isEmpty() ? QString() : m_stack.last().name; }

QVariantMap Router::currentEntry() const { return m_stack.isEmpty() ? QVariantMap() : m_stack.last().toMap(); }

// Returns a copy as a map, empty when the page is not on the stack.
QVariantMap Router::entry(int id) const
{
    for (const RouteEntry &e : m_stack)
        if (e.id == id)
            return e.toMap();
    return {};
}

// The pointer leads into m_stack, so use or copy it before the next navigation.
const RouteEntry *Router::find(int id) const
{
    for (const RouteEntry &entry : m_stack) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

bool Router::contains(int id) const
{
    return std::any_of(m_stack.cbegin(), m_stack.cend(), [id](const RouteEntry &e) { return e.id == id; });
}

// Completes without waiting when the page is not on the stack. Removals of other pages also wake
// it, hence the loop.
QCoro::Task<> Router::untilRemoved(int id)
{
    QPointer<Router> self(this);
    // Each removal wakes the waiter once; the stack itself decides whether the
    // page is gone.
    while (self && contains(id)) {
        // finish() resumes this coroutine before it returns: the signal must
        // outlive that call, so it goes later, from the event loop (or with
        // the router).
        auto *removed = new detail::CompletionSignal;
        removed->setParent(this);
        // `removed` is the context object, so the connection ends when it is deleted; each pass
        // makes its own pair.
        QObject::connect(this, &Router::routeRemoved, removed, [removed] { removed->finish(); });
        co_await removed->next();
        removed->deleteLater();
    }
}

// Follows a page through its replacements: if 3 was replaced by 4 and 4 by 6, a wait on 3 ends
// when 6 leaves without a successor. A new entry gets a higher id than those it replaces, so the
// chain cannot loop. Links are kept after use, so a wait begun after the replacement still finds
// them.
QCoro::Task<> Router::untilEnded(int id)
{
    QPointer<Router> self(this);
    for (;;) {
        co_await untilRemoved(id);
        // The router may be gone after the wait, so `self` is tested before m_successors is read.
        if (!self || !m_successors.contains(id))
            co_return;
        id = m_successors.value(id);
    }
}

void Router::resetForTest()
{
    // Cleared before the removals go out, so waiters in untilEnded finish instead of following an
    // old link. The id counter runs on, which keeps ids from earlier pages from coming back, and
    // only routeRemoved is emitted.
    m_successors.clear();
    const QList<RouteEntry> old = m_stack;
    m_stack.clear();
    for (const RouteEntry &e : old)
        removeEntry(e);
}
