#include "ui/page/pages.h"

#include "ui/page/weight_log/weight_log_page.h"

namespace vm {

void registerAppPages(PageRegistry &pages)
{
    registerWeightLogPage(pages);
}

} // namespace vm
