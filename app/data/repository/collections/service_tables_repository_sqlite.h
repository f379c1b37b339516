#pragma once
// The facade's service-table families: sending queues, document numbering,
// modification records and registry links. Each operation forwards to the
// query-object member of the same name and hands back its result or its
// failure unchanged.

#include "domain/repository/docnum_repository.h"
#include "domain/repository/mod_records_repository.h"
#include "domain/repository/registry_link_mod_repository.h"
#include "domain/repository/sending_queue_repository.h"

namespace vm {

class Dao;

class ServiceTablesRepositorySqlite : public virtual SendingQueueRepository,
                                      public virtual DocnumRepository,
                                      public virtual ModRecordsRepository,
                                      public virtual RegistryLinkModRepository {
public:
    // SendingQueueRepository
    void addSendingQueueElement(const SendingQueueElementModel &element) override;
    QList<SendingQueueElementModel> getSendingQueue() override;
    QList<SendingQueueElementModel> getSendingShortQueue() override;
    void removeSendingQueueElementList(const QList<qint64> &ids) override;
    void removeSendingShortQueueElementList(const QList<qint64> &ids) override;

    // DocnumRepository
    QList<DocnumCursorModel> getDocnumCursorList() override;
    void addOrReplaceDocnumCursor(const DocnumCursorModel &cursor) override;
    void removeDocnumCursorList(const QList<qint64> &ids) override;
    QList<DocnumReserveModel> getDocnumReserveList() override;
    void addDocnumReserve(const DocnumReserveModel &reserve) override;
    void removeDocnumReserveList(const QList<qint64> &ids) override;
    QList<GlobalDocnumCursorModel> getGlobalDocnumCursorList() override;
    void addOrReplaceGlobalDocnumCursor(const GlobalDocnumCursorModel &cursor) override;
    void removeGlobalDocnumCursorList(const QList<qint64> &ids) override;
    QList<GlobalDocnumReserveModel> getGlobalDocnumReserveList() override;
    void addGlobalDocnumReserve(const GlobalDocnumReserveModel &reserve) override;
    void removeGlobalDocnumReserveList(const QList<qint64> &ids) override;

    // ModRecordsRepository
    qint64 addModIntroduce(const ModIntroduceModel &model, bool isCleanInsert = false) override;
    std::optional<ModIntroduceModel> getModIntroduce(qint64 id) override;
    std::optional<ModIntroduceModel> getModIntroduceFromDoc(qint64 docLocalId, IDocumentType docType) override;
    QList<ModIntroduceModel> getModIntroduceList() override;
    void updateModIntroduce(const ModIntroduceModel &model) override;
    void removeModIntroduceList(const QList<qint64> &ids) override;
    std::optional<ModDocDeleteModel> getModDocDelete(qint64 id) override;
    std::optional<ModDocDeleteModel> getModDocDeleteFromDoc(qint64 docLocalId, IDocumentType docType) override;
    void updateModDocDelete(const ModDocDeleteModel &model) override;
    void removeModDocDeleteList(const QList<qint64> &ids) override;
    std::optional<ModDocUpdateModel> getModDocUpdate(qint64 id) override;
    std::optional<ModDocUpdateModel> getModDocUpdateFromDoc(qint64 docLocalId, IDocumentType docType) override;
    QList<ModDocUpdateModel> getModDocUpdateList() override;
    void updateModDocUpdate(const ModDocUpdateModel &model) override;
    void removeModDocUpdateList(const QList<qint64> &ids) override;
    qint64 addModRepaidVsd(const ModRepaidVsdModel &model) override;
    std::optional<ModRepaidVsdModel> getModRepaidVsd(qint64 id) override;
    std::optional<ModRepaidVsdModel> getModRepaidVsdFromDoc(qint64 docLocalId) override;
    void updateModRepaidVsd(const ModRepaidVsdModel &model) override;

    // RegistryLinkModRepository
    qint64 addModInmoveSetDreestr(const ModInmoveSetDreestrModel &model) override;
    std::optional<ModInmoveSetDreestrModel> getModInmoveSetDreestr(qint64 id) override;
    std::optional<ModInmoveSetDreestrModel> getModInmoveSetDreestrFromDoc(qint64 inmoveLocalId) override;
    QList<ModInmoveSetDreestrModel> getModInmoveSetDreestrList() override;
    QList<ModInmoveSetDreestrModel> getModInmoveSetDreestrListFromDreestr(qint64 dreestrLocalId) override;
    void updateModInmoveSetDreestr(const ModInmoveSetDreestrModel &model) override;
    void removeModInmoveSetDreestrList(const QList<qint64> &ids) override;
    qint64 addModProdIncomeSetDreestr(const ModProdIncomeSetDreestrModel &model) override;
    std::optional<ModProdIncomeSetDreestrModel> getModProdIncomeSetDreestr(qint64 id) override;
    std::optional<ModProdIncomeSetDreestrModel> getModProdIncomeSetDreestrFromDoc(qint64 prodIncomeLocalId) override;
    QList<ModProdIncomeSetDreestrModel> getModProdIncomeSetDreestrList() override;
    QList<ModProdIncomeSetDreestrModel> getModProdIncomeSetDreestrListFromDreestr(qint64 dreestrLocalId) override;
    void updateModProdIncomeSetDreestr(const ModProdIncomeSetDreestrModel &model) override;
    void removeModProdIncomeSetDreestrList(const QList<qint64> &ids) override;
    qint64 addModHreestrReisModDreestr(const HreestrReisModDreestrModel &model) override;
    std::optional<HreestrReisModDreestrModel> getModHreestrReisModDreestr(qint64 id) override;
    std::optional<HreestrReisModDreestrModel> getModHreestrReisModDreestrFromPpu(qint64 hreestrReisLocalId) override;
    QList<HreestrReisModDreestrModel> getModHreestrReisModDreestrList() override;
    QList<HreestrReisModDreestrModel> getModHreestrReisModDreestrListFromDreestr(qint64 dreestrLocalId) override;
    void updateModHreestrReisModDreestr(const HreestrReisModDreestrModel &model) override;
    void removeModHreestrReisModDreestrList(const QList<qint64> &ids) override;
protected:
    // The query object of the open database (the facade's).
    virtual Dao &dao() = 0;
};

} // namespace vm
