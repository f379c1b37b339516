#pragma once

#include "utils/obs.h"

#include <functional>

namespace vw {

// A notice without a value: "redraw", "the page changed".
class Signal final {
public:
    [[nodiscard]] vm::Subscription subscribe(std::function<void()> callback) { return m_listeners.add(std::move(callback)); }
    void emit() const { m_listeners.emit(); }
    std::size_t listenerCount() const { return m_listeners.size(); }

private:
    vm::detail::Listeners<> m_listeners;
};

} // namespace vw
