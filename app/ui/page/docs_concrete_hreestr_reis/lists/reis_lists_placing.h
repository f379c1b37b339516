#pragma once

// Puts the trip's box and ticket lists into the sections of the harvest
// trip page, over the page's controller.

namespace vm {

class DocsConcreteHreestrReisPage;
class DocsConcreteHreestrReisPageController;
struct RouteContext;

// The lists live as long as the page's view; their loaders are the page's.
void placeReisLists(DocsConcreteHreestrReisPage &page, DocsConcreteHreestrReisPageController &controller,
                    const RouteContext &context);

} // namespace vm
