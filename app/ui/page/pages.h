#pragma once

namespace vm {

class PageRegistry;

// Registers every page the application has under its route.
void registerAppPages(PageRegistry &pages);

} // namespace vm
