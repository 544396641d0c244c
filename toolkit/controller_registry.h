#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <typeindex>
#include <unordered_map>

// A controller with a close step of its own, which the registry runs when it
// deletes the controller by force (forceDelete), before the deletion.
class ClosableController
{
public:
    virtual ~ClosableController() = default;
    virtual void onClose() = 0;
};

// Screen controllers shared by several screens, one instance per type.
//
// Management is tied to the router: a controller put while a route is
// current is deleted when that route leaves the stack, unless it carries the
// permanent mark. Controllers put while no route is current stay, and so do
// controllers put detached (putDetached, putLazy): their owner decides when
// they go.
class ControllerRegistry
{
public:
    static ControllerRegistry &instance();

    template<typename T>
    T *put(T *controller, bool permanent = false)
    {
        putObject(std::type_index(typeid(T)), controller, permanent, false);
        return controller;
    }

    // Put without a tie to the current route: only forceDelete, remove or
    // another put ends it.
    template<typename T>
    T *putDetached(T *controller)
    {
        putObject(std::type_index(typeid(T)), controller, false, true);
        return controller;
    }

    // A lazy registration, detached from routes: `build` makes the instance
    // on the first get, and again on the first get after a forceDelete. An
    // instance that already exists stays.
    template<typename T>
    void putLazy(std::function<T *()> build)
    {
        putFactory(std::type_index(typeid(T)), [build] { return static_cast<QObject *>(build()); });
    }

    // A registered instance, or a lazy registration (which get would build).
    template<typename T>
    bool isRegistered() const
    {
        auto it = m_entries.find(std::type_index(typeid(T)));
        return it != m_entries.end() && (!it->second.object.isNull() || it->second.factory);
    }

    // The instance, built first from a lazy registration when it has none;
    // nullptr when nothing is registered.
    template<typename T>
    T *get()
    {
        return static_cast<T *>(getObject(std::type_index(typeid(T))));
    }

    // Deletes the instance at once, after its close step (ClosableController)
    // when it has one. A lazy registration stays, so the next get builds a new
    // instance; a plain one is gone.
    template<typename T>
    void forceDelete()
    {
        forceDeleteObject(std::type_index(typeid(T)));
    }

    // The registered instance, or nullptr (a lazy registration is not built).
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
    void putObject(std::type_index type, QObject *object, bool permanent, bool detached);
    void putFactory(std::type_index type, std::function<QObject *()> build);
    QObject *getObject(std::type_index type);
    void forceDeleteObject(std::type_index type);
    void removeObject(std::type_index type);
    void onRouteRemoved(int routeId);

    struct Entry
    {
        QPointer<QObject> object;
        bool permanent = false;
        int routeId = 0;
        std::function<QObject *()> factory;
    };
    std::unordered_map<std::type_index, Entry> m_entries;
};
