/*
 * Gathers a page's outside effects from the service container into one struct of references,
 * looking each up by its type.
 */
#include "ui/page/doc_core/page_seams.h"

#include "ui/page/doc_core/page_dialogs.h"
#include "ui/page/doc_core/page_print.h"
#include "utils/clock.h"
#include "utils/services.h"
#include "vorn_widgets/core/kit_env.h"

namespace vm {

namespace {

template <typename T>
T &required(const Services &services, const char *name)
{
    if (T *found = services.find<T>())
        return *found;
    throw RouteError(std::string("a page needs ") + name + ", and none is registered");
}

} // namespace

PageSeams PageSeams::of(const Services &services)
{
    // Braced initialisers run left to right, so when several services are absent the RouteError
    // names the first in this order.
    return PageSeams{required<PageDialogs>(services, "PageDialogs"), required<PagePrint>(services, "PagePrint"),
                     required<vw::Clipboard>(services, "Clipboard"), required<Clock>(services, "Clock"),
                     required<TimerFactory>(services, "TimerFactory")};
}

PageSeams PageSeams::of(const RouteContext &context)
{
    return of(context.services);
}

} // namespace vm
