#pragma once

#include "print/render/print_data_source.h"

#include <memory>

namespace vm {

class PersonalRepository;
class SettingsStore;
class WpCollectionsRepository;

struct RepositoryPrintReferencesLinks {
    std::shared_ptr<WpCollectionsRepository> repository;   // required
    std::shared_ptr<PersonalRepository> persons;           // none: no persons
    std::shared_ptr<SettingsStore> settings;               // none: no work point, no per-department prints
};

// The reference lists read from the local database (and the persons file) at
// the moment of printing, in the repository's read order; the vehicles and
// trailers are the transport entries of the vehicle list, the unsent new
// drivers the new-driver records the server does not know yet. The session
// store, once it holds the lists in memory, takes this class's place behind
// PrintReferences.
class RepositoryPrintReferences final : public PrintReferences {
public:
    explicit RepositoryPrintReferences(RepositoryPrintReferencesLinks links);

#define VM_PRINT_REFERENCE_OVERRIDE(Model, name) QList<Model> name() override;
    VM_PRINT_REFERENCE_LISTS(VM_PRINT_REFERENCE_OVERRIDE)
#undef VM_PRINT_REFERENCE_OVERRIDE

    std::optional<WeightZoneModel> currentWp() override;
    qint64 wpId() override;
    qint64 zskId() override;
    bool hreestrPrintByDept() override;

private:
    RepositoryPrintReferencesLinks m_links;
};

} // namespace vm
