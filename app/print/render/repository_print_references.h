#pragma once

#include "print/render/print_data_source.h"

#include <memory>

namespace vm {

class WpCollectionsRepository;

// The reference lists read from the local database at the moment of
// printing, in the repository's read order. The session store, once it
// holds the lists in memory, takes this class's place behind PrintReferences.
class RepositoryPrintReferences final : public PrintReferences {
public:
    explicit RepositoryPrintReferences(std::shared_ptr<WpCollectionsRepository> repository);

    QList<MaterialModel> materialList() override;
    QList<HarvLotModel> harvLotList() override;

private:
    std::shared_ptr<WpCollectionsRepository> m_repository;
};

} // namespace vm
