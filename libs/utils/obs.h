#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vm {

// Keeps a listener registered for as long as it lives. Safe to outlive the
// observable, and to drop from inside the listener itself.
class Subscription final {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    Subscription(Subscription &&o) noexcept : m_cancel(std::exchange(o.m_cancel, {})) {}
    Subscription &operator=(Subscription &&o) noexcept
    {
        if (this != &o) {
            reset();
            m_cancel = std::exchange(o.m_cancel, {});
        }
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { reset(); }

    void reset()
    {
        if (auto cancel = std::exchange(m_cancel, {}))
            cancel();
    }
    explicit operator bool() const { return bool(m_cancel); }

private:
    std::function<void()> m_cancel;
};

namespace detail {

template <typename... Args>
class Listeners final {
public:
    using Callback = std::function<void(Args...)>;

    Subscription add(Callback cb)
    {
        auto entry = std::make_shared<Entry>(Entry{std::move(cb), true});
        m_state->entries.push_back(entry);
        std::weak_ptr<State> weakState = m_state;
        std::weak_ptr<Entry> weakEntry = entry;
        return Subscription([weakState, weakEntry] {
            auto e = weakEntry.lock();
            if (!e)
                return;
            e->alive = false;
            if (auto s = weakState.lock())
                std::erase(s->entries, e);
        });
    }

    template <typename... CallArgs>
    void emit(CallArgs &&...args) const
    {
        // A snapshot: listeners may subscribe or unsubscribe while being told.
        const auto snapshot = m_state->entries;
        for (const auto &e : snapshot) {
            if (e->alive)
                e->cb(args...);
        }
    }

    std::size_t size() const { return m_state->entries.size(); }

private:
    struct Entry {
        Callback cb;
        bool alive;
    };
    struct State {
        std::vector<std::shared_ptr<Entry>> entries;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace detail

// An observable value. set() tells the listeners only when the value changes;
// notify() tells them regardless, for callers that must re-announce an equal value.
template <typename T>
class Obs final {
public:
    using Callback = std::function<void(const T &)>;

    Obs() = default;
    explicit Obs(T initial) : m_value(std::move(initial)) {}
    Obs(const Obs &) = delete;
    Obs &operator=(const Obs &) = delete;

    const T &value() const { return m_value; }
    const T &operator()() const { return m_value; }

    void set(T v)
    {
        if (m_value == v)
            return;
        m_value = std::move(v);
        notify();
    }
    // Replaces the value and tells the listeners even when it is equal.
    void setForced(T v)
    {
        m_value = std::move(v);
        notify();
    }
    void notify() const { m_listeners.emit(m_value); }

    [[nodiscard]] Subscription subscribe(Callback cb) { return m_listeners.add(std::move(cb)); }
    std::size_t listenerCount() const { return m_listeners.size(); }

private:
    T m_value{};
    detail::Listeners<const T &> m_listeners;
};

// An observable list; every change tells the listeners the whole new list.
template <typename T>
class ObsList final {
public:
    using List = std::vector<T>;
    using Callback = std::function<void(const List &)>;

    ObsList() = default;
    ObsList(const ObsList &) = delete;
    ObsList &operator=(const ObsList &) = delete;

    const List &value() const { return m_items; }
    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    const T &at(std::size_t i) const { return m_items.at(i); }

    void assign(List items)
    {
        m_items = std::move(items);
        notify();
    }
    void append(T item)
    {
        m_items.push_back(std::move(item));
        notify();
    }
    void removeAt(std::size_t i)
    {
        m_items.erase(m_items.begin() + std::ptrdiff_t(i));
        notify();
    }
    void replaceAt(std::size_t i, T item)
    {
        m_items.at(i) = std::move(item);
        notify();
    }
    void clear()
    {
        m_items.clear();
        notify();
    }
    void notify() const { m_listeners.emit(m_items); }

    [[nodiscard]] Subscription subscribe(Callback cb) { return m_listeners.add(std::move(cb)); }

private:
    List m_items;
    detail::Listeners<const List &> m_listeners;
};

} // namespace vm
