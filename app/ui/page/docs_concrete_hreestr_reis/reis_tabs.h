#pragma once

namespace vm {

// The trip's lists, each in its own section of the page: the container
// groups (application mode 1), the unloading tickets (every other mode) and
// the boxes (box mode).
enum class ReisTab { weighings, unloadings, boxes };

} // namespace vm
