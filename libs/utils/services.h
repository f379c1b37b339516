#pragma once

#include <QString>

#include <map>
#include <memory>
#include <stdexcept>
#include <typeindex>

namespace vm {

// The container of long-lived objects, looked up by type. The shell fills the
// process-wide one in its start-up order; tests build their own with fakes.
class Services final {
public:
    Services() = default;
    Services(const Services &) = delete;
    Services &operator=(const Services &) = delete;

    template <typename T>
    void put(std::shared_ptr<T> service)
    {
        m_items[std::type_index(typeid(T))] = std::move(service);
    }

    template <typename T>
    T *find() const
    {
        const auto it = m_items.find(std::type_index(typeid(T)));
        return it == m_items.end() ? nullptr : static_cast<T *>(it->second.get());
    }

    template <typename T>
    T &get() const
    {
        if (T *found = find<T>())
            return *found;
        throw std::logic_error(std::string("service not registered: ") + typeid(T).name());
    }

    template <typename T>
    std::shared_ptr<T> shared() const
    {
        const auto it = m_items.find(std::type_index(typeid(T)));
        return it == m_items.end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }

    template <typename T>
    bool has() const
    {
        return find<T>() != nullptr;
    }

    void clear() { m_items.clear(); }

    // The process-wide container.
    static Services &global();

private:
    std::map<std::type_index, std::shared_ptr<void>> m_items;
};

} // namespace vm
