/*
 * Switches an administrator's correction on and off, keeping the active flag and the page's
 * polling in step.
 */
#include "ui/page/doc_core/admin_edit.h"

#include "ui/page/doc_core/doc_errors.h"
#include "ui/page/doc_core/doc_lifecycle.h"
#include "ui/page/doc_core/page_dialogs.h"

namespace vm {

AdminEdit::AdminEdit(PageDialogs &dialogs, DocPageLifecycle &lifecycle) : m_dialogs(dialogs), m_lifecycle(lifecycle) {}

QCoro::Task<bool> AdminEdit::begin(std::optional<DateTime> lockDate)
{
    if (lockDate) {
        co_await m_dialogs.message(lockRefusal(*lockDate));
        co_return false;
    }
    // Stopped before active changes, so subscribers to active find the poll already halted.
    m_lifecycle.stopPoll();
    active.set(true);
    co_return true;
}

QCoro::Task<bool> AdminEdit::save(bool poll)
{
    const bool saved = co_await m_lifecycle.save();
    if (!saved)
        co_return false;
    // Reached only after a successful save.
    active.set(false);
    if (poll)
        m_lifecycle.startPoll();
    co_return true;
}

} // namespace vm
