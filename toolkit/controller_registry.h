#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <typeindex>
#include <unordered_map>
#include <vector>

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
//
// A screen that can be on the stack more than once (a title page pushed on
// top of another) puts its controllers under a tag of its own route
// (putTagged): each page then has its own instance, released with that
// route. A lookup by type (get, find) that has no untagged instance reaches
// the tagged instance of the page highest on the stack.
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

    // Puts `controller` under `tag`, tied to the current route: it is released
    // (its close step run, see ClosableController) when that route leaves the
    // stack. With `owned` the registry deletes it then; otherwise its owner
    // (for example the view that made it) does, and the registry only forgets
    // it. Another controller under the same type and tag is replaced (and
    // deleted when it was owned).
    template<typename T>
    T *putTagged(const QString &tag, T *controller, bool owned = true)
    {
        putTaggedObject(std::type_index(typeid(T)), tag, controller, owned);
        return controller;
    }

    // The instance under `tag`, or nullptr.
    template<typename T>
    T *findTagged(const QString &tag) const
    {
        return static_cast<T *>(findTaggedObject(std::type_index(typeid(T)), tag));
    }

    // Forgets the instance under `tag` (deleted when the registry owns it).
    template<typename T>
    void removeTagged(const QString &tag)
    {
        removeTaggedObject(std::type_index(typeid(T)), tag);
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
        if (it != m_entries.end() && (!it->second.object.isNull() || it->second.factory))
            return true;
        return topTaggedObject(std::type_index(typeid(T))) != nullptr;
    }

    // The instance, built first from a lazy registration when it has none;
    // without an untagged one, the tagged instance of the page highest on the
    // stack; nullptr when nothing is registered.
    template<typename T>
    T *get()
    {
        if (QObject *object = getObject(std::type_index(typeid(T))))
            return static_cast<T *>(object);
        return static_cast<T *>(topTaggedObject(std::type_index(typeid(T))));
    }

    // Deletes the instance at once, after its close step (ClosableController)
    // when it has one. A lazy registration stays, so the next get builds a new
    // instance; a plain one is gone.
    template<typename T>
    void forceDelete()
    {
        forceDeleteObject(std::type_index(typeid(T)));
    }

    // The registered instance, or nullptr (a lazy registration is not built);
    // without an untagged one, the tagged instance of the page highest on the
    // stack.
    template<typename T>
    T *find() const
    {
        auto it = m_entries.find(std::type_index(typeid(T)));
        if (it != m_entries.end() && it->second.object)
            return static_cast<T *>(it->second.object.data());
        return static_cast<T *>(topTaggedObject(std::type_index(typeid(T))));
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
    void putTaggedObject(std::type_index type, const QString &tag, QObject *object, bool owned);
    QObject *findTaggedObject(std::type_index type, const QString &tag) const;
    void removeTaggedObject(std::type_index type, const QString &tag);
    QObject *topTaggedObject(std::type_index type) const;

    struct Entry
    {
        QPointer<QObject> object;
        bool permanent = false;
        int routeId = 0;
        std::function<QObject *()> factory;
    };
    std::unordered_map<std::type_index, Entry> m_entries;

    struct TaggedEntry
    {
        std::type_index type;
        QString tag;
        QPointer<QObject> object;
        int routeId = 0;
        bool owned = true;
    };
    // In the order they were put.
    std::vector<TaggedEntry> m_tagged;
};
