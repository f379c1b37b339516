/*
 * Stores the pairs in one vector and finds a key by walking it, so a lookup costs more as the map
 * grows. An added or removed key can move the entries, so a pointer from find must not be kept
 * past such a change.
 */
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

namespace vw {

// A small map that keeps its keys in insertion order; replacing a value keeps
// the key's place. The table's maps hold a few dozen entries at most.
template <typename K, typename V>
class OrderedMap {
public:
    using Entry = std::pair<K, V>;

    OrderedMap() = default;
    // A repeated key keeps its first place and takes its last value: {1,a}, {2,b}, {1,c} gives
    // 1=c, 2=b.
    OrderedMap(std::initializer_list<Entry> entries)
    {
        for (const Entry &e : entries)
            set(e.first, e.second);
    }

    void set(const K &key, V value)
    {
        if (V *existing = find(key))
            *existing = std::move(value);
        else
            m_entries.emplace_back(key, std::move(value));
    }
    bool remove(const K &key)
    {
        const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.first == key; });
        if (it == m_entries.end())
            return false;
        // A key that is set again after this goes to the end.
        m_entries.erase(it);
        return true;
    }
    V *find(const K &key)
    {
        for (Entry &e : m_entries) {
            if (e.first == key)
                return &e.second;
        }
        return nullptr;
    }
    const V *find(const K &key) const { return const_cast<OrderedMap *>(this)->find(key); }
    bool contains(const K &key) const { return find(key) != nullptr; }
    void clear() { m_entries.clear(); }
    bool empty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }

    auto begin() { return m_entries.begin(); }
    auto end() { return m_entries.end(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }
    const std::vector<Entry> &entries() const { return m_entries; }

    // Order counts: equal pairs inserted in a different order make unequal maps.
    bool operator==(const OrderedMap &) const = default;

private:
    std::vector<Entry> m_entries;
};

} // namespace vw
