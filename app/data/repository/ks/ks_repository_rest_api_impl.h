#pragma once

#include "domain/repository/ks_repository.h"

#include <memory>

namespace vm {

class KsHttpClient;
class Services;
class TokenRepository;

// The server repository over the one HTTP client of the process. Every
// operation builds its body, posts it and reads the answer, which must be a
// JSON object; nothing is kept between calls.
class KsRepositoryRestApiImpl final : public KsRepository {
public:
    KsRepositoryRestApiImpl(std::shared_ptr<KsHttpClient> client, std::shared_ptr<TokenRepository> token);
    // Finds the HTTP client and the token repository in the container.
    static std::shared_ptr<KsRepositoryRestApiImpl> fromServices(const Services &services);

    QCoro::Task<RecList<OutcomeModel>> getOutcomeList(Since since, bool full) override;
    QCoro::Task<RecList<ProdIncomeModel>> getProdIncomeList(Since since, bool full) override;
    QCoro::Task<RecList<ProdincomeBoxModel>> getProdincomeBoxList(Since since, bool full) override;
    QCoro::Task<RecList<InmoveModel>> getInmoveList(Since since, bool full) override;
    QCoro::Task<RecList<InmoveBoxModel>> getInmoveBoxList(Since since, bool full) override;
    QCoro::Task<RecList<HreestrReisModel>> getHreestrReisList(Since since, bool full) override;
    QCoro::Task<RecList<HreestrTicketModel>> getHreestrTicketList(Since since, bool full) override;
    QCoro::Task<RecList<HreestrConGroupModel>> getHreestrConGroupList(Since since, bool full) override;
    QCoro::Task<RecList<HreestrBoxModel>> getHreestrBoxList(Since since, bool full) override;
    QCoro::Task<RecList<HreestrModel>> getHreestrList(Since since, bool full) override;
    QCoro::Task<RecList<IreestrModel>> getIreestrList(Since since, bool full) override;
    QCoro::Task<RecList<DreestrModel>> getDriverReestrList(Since since, bool full) override;
    QCoro::Task<RecList<OutcomeTaskModel>> getOutcomeTaskList(Since since, bool full) override;
    QCoro::Task<RecList<FgisMercuryModel>> getVsdList(Since since, bool full) override;

    QCoro::Task<> updateOutcome(OutcomeModel model) override;
    QCoro::Task<> updateOutcomeTask(OutcomeTaskModel model) override;
    QCoro::Task<qint64> updateIreestr(IreestrModel model) override;
    QCoro::Task<qint64> updateHreestr(HreestrModel model) override;
    QCoro::Task<> updateHreestrReis(HreestrReisModel model) override;
    QCoro::Task<> updateProdIncome(ProdIncomeModel model) override;

    QCoro::Task<qint64> createIreestr(IreestrModel model) override;
    QCoro::Task<qint64> createOutcomeTask(OutcomeTaskModel model) override;
    QCoro::Task<qint64> linkProdIncomeToReestr(ModProdIncomeSetDreestrModel model) override;
    QCoro::Task<qint64> linkInmoveToReestr(ModInmoveSetDreestrModel model) override;
    QCoro::Task<qint64> linkPartyToReestr(HreestrReisModDreestrModel model) override;
    QCoro::Task<bool> repaidVsd(qint64 outcomeServerId) override;

    QCoro::Task<QList<qint64>> getPartiesFromStorage(qint64 storageId) override;
    QCoro::Task<DateTime> getServerTime() override;

    QCoro::Task<std::optional<qint64>> auth(QString login, qint64 pin) override;
    QCoro::Task<QList<PersonModel>> getCrew() override;
    QCoro::Task<QList<AdmWeightZoneModel>> getAdmWp() override;
    QCoro::Task<FgisMercuryModel> getVsd(qint64 outcomeServerId) override;
    QCoro::Task<std::optional<qint64>> getStoreHarvParty(qint64 reisServerId) override;
    QCoro::Task<InmoveStatusResponseModel> getInmoveStat(qint64 inmoveServerId) override;
    QCoro::Task<qint64> createOutcome(OutcomeModel model) override;
    QCoro::Task<qint64> createProdIncome(ProdIncomeModel model) override;
    QCoro::Task<qint64> createHreestr(HreestrModel model) override;
    QCoro::Task<qint64> createHreestrReis(HreestrReisModel model) override;
    QCoro::Task<qint64> createTw(TaraModel model) override;
    QCoro::Task<qint64> createInmove(InmoveModel model) override;
    QCoro::Task<qint64> createInmoveBox(InmoveBoxModel model) override;
    QCoro::Task<qint64> createProdincomeBox(ProdincomeBoxModel model) override;
    QCoro::Task<qint64> createHreestrBox(HreestrBoxModel model) override;
    QCoro::Task<qint64> createHreestrTicket(HreestrTicketModel model) override;
    QCoro::Task<qint64> createHreestrConGroup(HreestrConGroupModel model) override;
    QCoro::Task<qint64> createDreestr(DreestrModel model) override;
    QCoro::Task<qint64> createDriver(NewDriverModel model) override;
    QCoro::Task<qint64> createParty(NewPartyModel model) override;
    QCoro::Task<> introduceDoc(IDocumentType docType, qint64 docServerId, bool direction) override;
    QCoro::Task<> deleteDoc(ModDocDeleteModel model) override;
    QCoro::Task<QList<QVariantList>> getCollection(QString method, QVariantMap members = {}) override;
    // The HTTP client's, for every request of the process.
    void setSessionRenewal(SessionRenewal renewal) override;

    // No collection has this many columns (the widest has some twenty): a
    // record member "_N" at or past it is no column and is passed over, so
    // that no answer sizes a row by a number it makes up.
    static constexpr int kMaxCollectionColumns = 64;

private:
    std::shared_ptr<KsHttpClient> m_client;
    std::shared_ptr<TokenRepository> m_token;
};

}   // namespace vm
