#pragma once

namespace vm {

// One more in a count while it lives: what is under way, however its frame ends
// (a coroutine's frame included).
class ScopedCount final {
public:
    explicit ScopedCount(int &count) : m_count(count) { ++m_count; }
    ~ScopedCount() { --m_count; }
    ScopedCount(const ScopedCount &) = delete;
    ScopedCount &operator=(const ScopedCount &) = delete;

private:
    int &m_count;
};

} // namespace vm
