#pragma once

#include <QString>

#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

// Thrown by ServiceRegistry::get for a type that was never registered.
class ServiceNotRegistered : public std::runtime_error
{
public:
    explicit ServiceNotRegistered(const char *typeName)
        : std::runtime_error(std::string("No service registered for type ") + typeName)
    {
    }
};

// Single instances by type: ready instances, or lazy factories that build the
// instance on its first lookup. An implementation can be registered under its
// interface type: put<Interface>(std::make_shared<Impl>()).
class ServiceRegistry
{
public:
    // The process-wide registry (the app's `locator`).
    static ServiceRegistry &instance();

    template<typename T>
    void put(std::shared_ptr<T> object)
    {
        m_entries[std::type_index(typeid(T))] = Entry{std::move(object), {}};
    }

    template<typename T>
    void putLazy(std::function<std::shared_ptr<T>()> factory)
    {
        m_entries[std::type_index(typeid(T))] = Entry{{}, [factory]() -> std::any { return factory(); }};
    }

    template<typename T>
    bool isRegistered() const
    {
        return m_entries.count(std::type_index(typeid(T))) > 0;
    }

    template<typename T>
    std::shared_ptr<T> getShared()
    {
        auto it = m_entries.find(std::type_index(typeid(T)));
        if (it == m_entries.end())
            throw ServiceNotRegistered(typeid(T).name());
        Entry &entry = it->second;
        if (!entry.instance.has_value() && entry.factory) {
            // A factory that throws stays registered and is tried again.
            entry.instance = entry.factory();
            entry.factory = {};
        }
        return std::any_cast<std::shared_ptr<T>>(entry.instance);
    }

    template<typename T>
    T &get()
    {
        return *getShared<T>();
    }

    // The registered instance, or nullptr when `T` is not registered.
    template<typename T>
    T *find()
    {
        return isRegistered<T>() ? getShared<T>().get() : nullptr;
    }

    template<typename T>
    void remove()
    {
        m_entries.erase(std::type_index(typeid(T)));
    }

    void reset() { m_entries.clear(); }
    std::size_t size() const { return m_entries.size(); }

private:
    struct Entry
    {
        std::any instance;
        std::function<std::any()> factory;
    };
    std::unordered_map<std::type_index, Entry> m_entries;
};

// The registry under the name the app's code uses.
inline ServiceRegistry &locator() { return ServiceRegistry::instance(); }
