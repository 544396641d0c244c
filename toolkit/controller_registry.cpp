/*
 * Keeps controllers by type, or by type and tag, and ties them to the route that was current when
 * they were put. Entries hold a QPointer, so a controller destroyed elsewhere reads as null, and a
 * route id, where 0 means no tie. Router::routeRemoved leads to onRouteRemoved, which lets go of
 * what belonged to that route. The removal methods take an entry out, or empty it, before its
 * object is deleted, so a destructor or close step that calls back in does not find the dying
 * instance.
 */
#include "toolkit/controller_registry.h"

#include "toolkit/router.h"

ControllerRegistry &ControllerRegistry::instance()
{
    static ControllerRegistry registry;
    return registry;
}

ControllerRegistry::ControllerRegistry()
{
    QObject::connect(&Router::instance(), &Router::routeRemoved, &Router::instance(),
                     [this](int id) { onRouteRemoved(id); });
}

// Replacing an instance deletes the old one without its close step; putting the same pointer again
// just renews its mark and route. The fresh Entry carries no factory, so a put also ends a lazy
// registration of the type.
void ControllerRegistry::putObject(std::type_index type, QObject *object, bool permanent, bool detached)
{
    auto it = m_entries.find(type);
    if (it != m_entries.end() && it->second.object && it->second.object != object)
        delete it->second.object.data();
    m_entries[type] = Entry{object, permanent, detached ? 0 : Router::instance().currentRouteId(), {}};
}

void ControllerRegistry::putFactory(std::type_index type, std::function<QObject *()> build)
{
    // An instance that is already there stays, and route 0 detaches it, so it outlives the page it
    // was put on.
    Entry &entry = m_entries[type];
    entry.factory = std::move(build);
    entry.routeId = 0;
}

QObject *ControllerRegistry::getObject(std::type_index type)
{
    auto it = m_entries.find(type);
    if (it == m_entries.end())
        return nullptr;
    if (!it->second.object && it->second.factory) {
        QObject *built = it->second.factory();
        // The factory may itself have touched the registry.
        it = m_entries.find(type);
        // The factory dropped its own registration: the caller still gets the object, but the
        // registry does not hold it.
        if (it == m_entries.end())
            return built;
        it->second.object = built;
    }
    return it->second.object.data();
}

void ControllerRegistry::forceDeleteObject(std::type_index type)
{
    auto it = m_entries.find(type);
    if (it == m_entries.end())
        return;
    // onClose may delete the controller itself; the QPointer then turns null and the delete below
    // does nothing.
    QPointer<QObject> object = it->second.object;
    if (it->second.factory)
        it->second.object.clear();
    else
        m_entries.erase(it);
    if (!object)
        return;
    if (auto *closable = dynamic_cast<ClosableController *>(object.data()))
        closable->onClose();
    delete object.data();
}

// Unlike forceDeleteObject, this drops a factory together with the instance and runs no close
// step.
void ControllerRegistry::removeObject(std::type_index type)
{
    auto it = m_entries.find(type);
    if (it == m_entries.end())
        return;
    QPointer<QObject> object = it->second.object;
    m_entries.erase(it);
    delete object.data();
}

namespace {
// Runs the close step of a controller that has one.
void closeController(QObject *object)
{
    if (auto *closable = dynamic_cast<ClosableController *>(object))
        closable->onClose();
}
} // namespace

void ControllerRegistry::putTaggedObject(std::type_index type, const QString &tag, QObject *object, bool owned)
{
    for (auto it = m_tagged.begin(); it != m_tagged.end(); ++it) {
        if (it->type != type || it->tag != tag)
            continue;
        // Copied because the erase ends the element, and `it` with it; that is also why the loop
        // must stop after this match.
        const TaggedEntry old = *it;
        m_tagged.erase(it);
        if (old.owned && old.object && old.object != object)
            delete old.object.data();
        break;
    }
    // Appending moves a renewed tag to the end, where it wins ties in topTaggedObject.
    m_tagged.push_back(TaggedEntry{type, tag, object, Router::instance().currentRouteId(), owned});
}

QObject *ControllerRegistry::findTaggedObject(std::type_index type, const QString &tag) const
{
    for (const TaggedEntry &entry : m_tagged) {
        if (entry.type == type && entry.tag == tag)
            return entry.object.data();
    }
    return nullptr;
}

void ControllerRegistry::removeTaggedObject(std::type_index type, const QString &tag)
{
    for (auto it = m_tagged.begin(); it != m_tagged.end(); ++it) {
        if (it->type != type || it->tag != tag)
            continue;
        const TaggedEntry old = *it;
        m_tagged.erase(it);
        if (old.owned)
            delete old.object.data();
        return;
    }
}

QObject *ControllerRegistry::topTaggedObject(std::type_index type) const
{
    // The page highest on the stack wins; entries whose route is not on the
    // stack come below every page, the one put last first.
    const QList<RouteEntry> &stack = Router::instance().stack();
    QObject *best = nullptr;
    // Starts below -1, so that an entry off the stack can still win when nothing better exists.
    // With route ids 4 and 7 on the stack, an entry of route 7 gets position 1 and beats one of
    // route 4 at 0, whichever was put first.
    qsizetype bestPosition = -2;
    for (const TaggedEntry &entry : m_tagged) {
        if (entry.type != type || !entry.object)
            continue;
        qsizetype position = -1;
        for (qsizetype i = 0; i < stack.size(); ++i) {
            if (stack[i].id == entry.routeId && entry.routeId != 0)
                position = i;
        }
        if (position >= bestPosition) {
            bestPosition = position;
            best = entry.object.data();
        }
    }
    return best;
}

void ControllerRegistry::onRouteRemoved(int routeId)
{
    if (routeId != 0) {
        // Collected first, because a close step may put or remove tagged controllers, which would
        // invalidate an iterator over m_tagged.
        std::vector<TaggedEntry> released;
        for (auto it = m_tagged.begin(); it != m_tagged.end();) {
            if (it->routeId == routeId) {
                released.push_back(*it);
                it = m_tagged.erase(it);
            } else {
                ++it;
            }
        }
        for (const TaggedEntry &entry : released) {
            if (!entry.object)
                continue;
            closeController(entry.object.data());
            if (entry.owned)
                entry.object->deleteLater();
        }
    }
    // Untagged controllers go without a close step here. deleteLater keeps them alive until the
    // event loop runs, so other listeners to the same signal can still reach them.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (!it->second.permanent && !it->second.factory && it->second.routeId == routeId && routeId != 0) {
            QPointer<QObject> object = it->second.object;
            it = m_entries.erase(it);
            if (object)
                object->deleteLater();
        } else {
            ++it;
        }
    }
}

void ControllerRegistry::clear()
{
    // Destructors that call back in meet an empty registry. A moved-from container has no
    // specified content, hence the explicit clear.
    auto entries = std::move(m_entries);
    m_entries.clear();
    auto tagged = std::move(m_tagged);
    m_tagged.clear();
    for (auto &entry : entries)
        delete entry.second.object.data();
    for (auto &entry : tagged) {
        if (entry.owned)
            delete entry.object.data();
    }
}

// Counts living instances: an unbuilt lazy registration or an entry whose object is gone adds
// nothing.
std::size_t ControllerRegistry::size() const
{
    std::size_t n = 0;
    for (const auto &entry : m_entries)
        if (entry.second.object)
            ++n;
    for (const auto &entry : m_tagged)
        if (entry.object)
            ++n;
    return n;
}
