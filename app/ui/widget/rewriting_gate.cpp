/*
 * Greys a button and explains why while documents are being rewritten, and otherwise leaves its
 * own condition to decide.
 */
#include "ui/widget/rewriting_gate.h"

#include "vorn_widgets/widgets/app_button.h"

namespace vm {

QString rewritingReason()
{
    return QStringLiteral("Идёт перезапись документов с сервера. Редактирование и отработка станут доступны, когда "
                          "она закончится.");
}

void enableUnlessRewriting(vw::AppButton &button, bool enabled, bool rewriting)
{
    button.setActionEnabled(enabled && !rewriting);
    // Outside a rewrite the tool tip is emptied, replacing one set elsewhere.
    button.setToolTip(rewriting ? rewritingReason() : QString());
}

} // namespace vm
