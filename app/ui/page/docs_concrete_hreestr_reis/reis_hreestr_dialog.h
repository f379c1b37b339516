#pragma once

#include <memory>

namespace vw {
class AppDialog;
}

namespace vm {

struct ReisHreestrMove;

// "Изменить реестр весовщика": one card per harvest registry, the chosen one
// ticked and tinted; a tap on a card chooses it. Cancel closes without a
// result, OK closes with true.
vw::AppDialog *buildReisHreestrDialog(std::shared_ptr<ReisHreestrMove> move);

} // namespace vm
