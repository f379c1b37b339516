/*
 * Passes each document read of the print service straight to the shared WpCollectionsRepository.
 * The constructor takes a share of the repository and refuses a null one, so the methods call it
 * without a test of their own. Nothing is cached, filtered or reordered here: two calls make two
 * repository reads, and a missing document, an empty list or an exception reaches the form just as
 * the repository gave it.
 */
#include "print/render/repository_print_documents.h"

#include "domain/repository/wp_collections_repository.h"

#include <stdexcept>

namespace vm {

RepositoryPrintDocuments::RepositoryPrintDocuments(std::shared_ptr<WpCollectionsRepository> repository)
    : m_repository(std::move(repository))
{
    // The member is tested, not the parameter: the initializer has already moved from the
    // parameter and left it null.
    if (!m_repository)
        throw std::logic_error("RepositoryPrintDocuments: no repository");
}

std::optional<ProdIncomeModel> RepositoryPrintDocuments::getDocProdIncome(qint64 id)
{
    return m_repository->getDocProdIncome(id);
}
QList<ProdincomeBoxModel> RepositoryPrintDocuments::getDocProdincomeBoxListFromReis(qint64 prodIncomeId)
{
    return m_repository->getDocProdincomeBoxListFromReis(prodIncomeId);
}
std::optional<OutcomeModel> RepositoryPrintDocuments::getDocOutcome(qint64 id)
{
    return m_repository->getDocOutcome(id);
}
QList<OutcomeModel> RepositoryPrintDocuments::getDocOutcomeList() { return m_repository->getDocOutcomeList(); }
// Searches by the server's id, where getDocOutcome takes the local one. Both are plain qint64, so
// the compiler does not notice when a caller mixes them up.
std::optional<OutcomeModel> RepositoryPrintDocuments::getDocOutcomeFromServerId(qint64 serverId)
{
    return m_repository->getDocOutcomeFromServerId(serverId);
}
QList<OutcomeModel> RepositoryPrintDocuments::getDocOutcomeListFromRno(qint64 outcomeTaskId)
{
    return m_repository->getDocOutcomeListFromRno(outcomeTaskId);
}
std::optional<OutcomeTaskModel> RepositoryPrintDocuments::getDocOutcomeTask(qint64 id)
{
    return m_repository->getDocOutcomeTask(id);
}
std::optional<FgisMercuryModel> RepositoryPrintDocuments::getDocFgisMercury(qint64 id)
{
    return m_repository->getDocFgisMercury(id);
}
std::optional<HreestrReisModDreestrModel> RepositoryPrintDocuments::getModHreestrReisModDreestrFromPpu(qint64 reisId)
{
    return m_repository->getModHreestrReisModDreestrFromPpu(reisId);
}

std::optional<HreestrModel> RepositoryPrintDocuments::getDocHreestr(qint64 id)
{
    return m_repository->getDocHreestr(id);
}
std::optional<HreestrReisModel> RepositoryPrintDocuments::getDocHreestrReis(qint64 id)
{
    return m_repository->getDocHreestrReis(id);
}
QList<HreestrReisModel> RepositoryPrintDocuments::getDocHreestrReisListFromReestrAsMod(qint64 hreestrId)
{
    return m_repository->getDocHreestrReisListFromReestrAsMod(hreestrId);
}
// An absent reisId is passed on as it is, because it asks for the tickets without a trip;
// unwrapping it here would lose that case.
QList<HreestrTicketModel> RepositoryPrintDocuments::getDocHreestrTicketListFromReis(std::optional<qint64> reisId)
{
    return m_repository->getDocHreestrTicketListFromReis(reisId);
}
QList<HreestrConGroupModel> RepositoryPrintDocuments::getDocHreestrConGroupListFromReis(qint64 reisId)
{
    return m_repository->getDocHreestrConGroupListFromReis(reisId);
}
QList<HreestrBoxModel> RepositoryPrintDocuments::getDocHreestrBoxListFromReis(qint64 reisId)
{
    return m_repository->getDocHreestrBoxListFromReis(reisId);
}
std::optional<DreestrModel> RepositoryPrintDocuments::getDocDreestr(qint64 id)
{
    return m_repository->getDocDreestr(id);
}
// The default kind, harvest, is given by the interface and so applies to calls made through it,
// not to calls on this class.
QList<DreestrModel> RepositoryPrintDocuments::getDocDreestrList(DreestrTypes type)
{
    return m_repository->getDocDreestrList(type);
}
// The pending attach records are applied inside the repository's query, so the list must not be
// adjusted for them a second time here or in a form.
QList<InmoveModel> RepositoryPrintDocuments::getDocInmoveListFromDreestrAsMod(qint64 dreestrId)
{
    return m_repository->getDocInmoveListFromDreestrAsMod(dreestrId);
}
QList<ProdIncomeModel> RepositoryPrintDocuments::getDocProdIncomeListFromDreestrAsMod(qint64 dreestrId)
{
    return m_repository->getDocProdIncomeListFromDreestrAsMod(dreestrId);
}

} // namespace vm
