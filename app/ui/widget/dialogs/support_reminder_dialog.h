#pragma once

#include <QCoro/QCoroTask>

namespace vm {

// "Вы работаете под учётной записью: СПЕЦИАЛИСТ ТЕХНИЧЕСКОЙ ПОДДЕРЖКИ!":
// the reminder a technical-support user gets every five minutes. Its
// continue button does not count as the user's activity.
QCoro::Task<> showSupportReminderDialog();

} // namespace vm
