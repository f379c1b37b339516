#pragma once

#include "utils/obs.h"

#include <QString>

namespace vw {
class AppButton;
}

namespace vm {

// Why a document page's edit and posting buttons are greyed while a hard
// download rewrites every document with the server's version: what they
// would write now would be written under it.
QString rewritingReason();

// Whether a hard download runs now; false without one to follow.
inline bool rewritingNow(const Obs<bool> *rewriting) { return rewriting && rewriting->value(); }

// The button enabled as `enabled` says, except while a hard download runs
// (`rewriting`): then greyed, its tool tip saying why.
void enableUnlessRewriting(vw::AppButton &button, bool enabled, bool rewriting);

} // namespace vm
