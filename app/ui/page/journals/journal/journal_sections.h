#pragma once

namespace vm {

class SectionRegistry;

// The document journals of the browser: the shipment order list and the
// shipments of an opened order, the production receipts and internal
// movements of the opened shift journal, and the tare journal.
void registerJournalSections(SectionRegistry &sections);

} // namespace vm
