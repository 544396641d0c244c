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

void ControllerRegistry::putObject(std::type_index type, QObject *object, bool permanent, bool detached)
{
    auto it = m_entries.find(type);
    if (it != m_entries.end() && it->second.object && it->second.object != object)
        delete it->second.object.data();
    m_entries[type] = Entry{object, permanent, detached ? 0 : Router::instance().currentRouteId(), {}};
}

void ControllerRegistry::putFactory(std::type_index type, std::function<QObject *()> build)
{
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

void ControllerRegistry::removeObject(std::type_index type)
{
    auto it = m_entries.find(type);
    if (it == m_entries.end())
        return;
    QPointer<QObject> object = it->second.object;
    m_entries.erase(it);
    delete object.data();
}

void ControllerRegistry::onRouteRemoved(int routeId)
{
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
    auto entries = std::move(m_entries);
    m_entries.clear();
    for (auto &entry : entries)
        delete entry.second.object.data();
}

std::size_t ControllerRegistry::size() const
{
    std::size_t n = 0;
    for (const auto &entry : m_entries)
        if (entry.second.object)
            ++n;
    return n;
}
