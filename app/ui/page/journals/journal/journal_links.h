#pragma once
// The program's wiring of the journals: the stores of the container, the
// alert dialogs, the navigator's pages and the session store's short send.

#include "ui/page/journals/docs_outcome/docs_outcome_controller.h"
#include "ui/page/journals/docs_tara/docs_tara_controller.h"

namespace vm {

class Navigator;
class Services;

namespace journal {
// The alert dialogs of the program, over the main window.
JournalDialogs programDialogs();
} // namespace journal

OutcomeJournalLinks outcomeJournalLinks(Services &services, Navigator &navigator);
TaraJournalLinks taraJournalLinks(Services &services, Navigator &navigator);

} // namespace vm
