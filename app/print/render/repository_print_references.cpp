#include "print/render/repository_print_references.h"

#include "domain/repository/wp_collections_repository.h"

namespace vm {

RepositoryPrintReferences::RepositoryPrintReferences(std::shared_ptr<WpCollectionsRepository> repository)
    : m_repository(std::move(repository))
{
}

QList<MaterialModel> RepositoryPrintReferences::materialList() { return m_repository->getMaterials(); }

QList<HarvLotModel> RepositoryPrintReferences::harvLotList() { return m_repository->getHarvLots(); }

} // namespace vm
