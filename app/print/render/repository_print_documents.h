/*
 * Declares the adapter that puts WpCollectionsRepository behind the PrintDocuments interface, so
 * that the forms depend on the interface alone. It holds the repository and no other state, and
 * each override answers from it at the moment of the call.
 */
#pragma once

#include "print/render/print_data_source.h"

#include <memory>

namespace vm {

// A forward declaration is enough for a shared_ptr member, and it spares the users of this header
// the repository's own header; the source file, which calls the repository, includes it.
class WpCollectionsRepository;

// The documents the forms read, from the repository facade's queries of
// both families.
class RepositoryPrintDocuments final : public PrintDocuments {
public:
    // Throws std::logic_error on a null repository, so an object that exists has one.
    explicit RepositoryPrintDocuments(std::shared_ptr<WpCollectionsRepository> repository);

    std::optional<ProdIncomeModel> getDocProdIncome(qint64 id) override;
    QList<ProdincomeBoxModel> getDocProdincomeBoxListFromReis(qint64 prodIncomeId) override;
    std::optional<OutcomeModel> getDocOutcome(qint64 id) override;
    QList<OutcomeModel> getDocOutcomeList() override;
    std::optional<OutcomeModel> getDocOutcomeFromServerId(qint64 serverId) override;
    QList<OutcomeModel> getDocOutcomeListFromRno(qint64 outcomeTaskId) override;
    std::optional<OutcomeTaskModel> getDocOutcomeTask(qint64 id) override;
    std::optional<FgisMercuryModel> getDocFgisMercury(qint64 id) override;
    std::optional<HreestrReisModDreestrModel> getModHreestrReisModDreestrFromPpu(qint64 reisId) override;

    std::optional<HreestrModel> getDocHreestr(qint64 id) override;
    std::optional<HreestrReisModel> getDocHreestrReis(qint64 id) override;
    QList<HreestrReisModel> getDocHreestrReisListFromReestrAsMod(qint64 hreestrId) override;
    QList<HreestrTicketModel> getDocHreestrTicketListFromReis(std::optional<qint64> reisId) override;
    QList<HreestrConGroupModel> getDocHreestrConGroupListFromReis(qint64 reisId) override;
    QList<HreestrBoxModel> getDocHreestrBoxListFromReis(qint64 reisId) override;
    std::optional<DreestrModel> getDocDreestr(qint64 id) override;
    // Default arguments follow the static type of the call: through PrintDocuments the type may be
    // left out, through this class it must be given.
    QList<DreestrModel> getDocDreestrList(DreestrTypes type) override;
    QList<InmoveModel> getDocInmoveListFromDreestrAsMod(qint64 dreestrId) override;
    QList<ProdIncomeModel> getDocProdIncomeListFromDreestrAsMod(qint64 dreestrId) override;

private:
    // Shared ownership keeps the repository alive at least as long as this object.
    std::shared_ptr<WpCollectionsRepository> m_repository;
};

} // namespace vm
