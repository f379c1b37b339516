#pragma once
// The table of the browser's sections: every section the application has,
// each added by the code that builds it.

namespace vm {

class SectionRegistry;

// Registers every section the application has. Each section's code adds one
// line here: registerXxxSection(sections).
void registerBrowserSections(SectionRegistry &sections);

// The application's sections, registered once on first use. A test or the
// screens step puts a SectionRegistry of its own in the container instead.
const SectionRegistry &appSections();

} // namespace vm
