#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <typeindex>
#include <unordered_map>

// Screen controllers shared by several screens, one instance per type.
//
// Management is tied to the router: a controller put while a route is
// current is deleted when that route leaves the stack, unless it carries the
// permanent mark. Controllers put while no route is current stay.
class ControllerRegistry
{
public:
    static ControllerRegistry &instance();

    template<typename T>
    T *put(T *controller, bool permanent = false)
    {
        putObject(std::type_index(typeid(T)), controller, permanent);
        return controller;
    }

    template<typename T>
    bool isRegistered() const
    {
        auto it = m_entries.find(std::type_index(typeid(T)));
        return it != m_entries.end() && !it->second.object.isNull();
    }

    // The registered instance, or nullptr.
    template<typename T>
    T *find() const
    {
        auto it = m_entries.find(std::type_index(typeid(T)));
        return it == m_entries.end() ? nullptr : static_cast<T *>(it->second.object.data());
    }

    template<typename T>
    bool isPermanent() const
    {
        auto it = m_entries.find(std::type_index(typeid(T)));
        return it != m_entries.end() && it->second.permanent;
    }

    template<typename T>
    void remove()
    {
        removeObject(std::type_index(typeid(T)));
    }

    void clear();
    std::size_t size() const;

private:
    ControllerRegistry();
    void putObject(std::type_index type, QObject *object, bool permanent);
    void removeObject(std::type_index type);
    void onRouteRemoved(int routeId);

    struct Entry
    {
        QPointer<QObject> object;
        bool permanent = false;
        int routeId = 0;
    };
    std::unordered_map<std::type_index, Entry> m_entries;
};
