#pragma once

namespace vm {

class Navigator;
class SectionRegistry;
class Services;
struct HarvestJournalLinks;

// The harvest registries and their trips, the shift journals and their
// driver registries, and the driver registries of harvest trips.
void registerHarvestSections(SectionRegistry &sections);

// The program's wiring of the trip journal: the stores of the container, the
// alert dialogs, the navigator's pages, printing and the short send.
HarvestJournalLinks harvestJournalLinks(Services &services, Navigator &navigator);

} // namespace vm
