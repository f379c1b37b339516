#include "data/repository/collections/service_tables_repository_sqlite.h"

#include "data/source/local/sqlite/dao/dao.h"

namespace vm {

void ServiceTablesRepositorySqlite::addSendingQueueElement(const SendingQueueElementModel &element)
{
    dao().addSendingQueueElement(element);
}

QList<SendingQueueElementModel> ServiceTablesRepositorySqlite::getSendingQueue()
{
    return dao().getSendingQueue();
}

QList<SendingQueueElementModel> ServiceTablesRepositorySqlite::getSendingShortQueue()
{
    return dao().getSendingShortQueue();
}

void ServiceTablesRepositorySqlite::removeSendingQueueElementList(const QList<qint64> &ids)
{
    dao().removeSendingQueueElementList(ids);
}

void ServiceTablesRepositorySqlite::removeSendingShortQueueElementList(const QList<qint64> &ids)
{
    dao().removeSendingShortQueueElementList(ids);
}

QList<DocnumCursorModel> ServiceTablesRepositorySqlite::getDocnumCursorList()
{
    return dao().getDocnumCursorList();
}

void ServiceTablesRepositorySqlite::addOrReplaceDocnumCursor(const DocnumCursorModel &cursor)
{
    dao().addOrReplaceDocnumCursor(cursor);
}

void ServiceTablesRepositorySqlite::removeDocnumCursorList(const QList<qint64> &ids)
{
    dao().removeDocnumCursorList(ids);
}

QList<DocnumReserveModel> ServiceTablesRepositorySqlite::getDocnumReserveList()
{
    return dao().getDocnumReserveList();
}

void ServiceTablesRepositorySqlite::addDocnumReserve(const DocnumReserveModel &reserve)
{
    dao().addDocnumReserve(reserve);
}

void ServiceTablesRepositorySqlite::removeDocnumReserveList(const QList<qint64> &ids)
{
    dao().removeDocnumReserveList(ids);
}

QList<GlobalDocnumCursorModel> ServiceTablesRepositorySqlite::getGlobalDocnumCursorList()
{
    return dao().getGlobalDocnumCursorList();
}

void ServiceTablesRepositorySqlite::addOrReplaceGlobalDocnumCursor(const GlobalDocnumCursorModel &cursor)
{
    dao().addOrReplaceGlobalDocnumCursor(cursor);
}

void ServiceTablesRepositorySqlite::removeGlobalDocnumCursorList(const QList<qint64> &ids)
{
    dao().removeGlobalDocnumCursorList(ids);
}

QList<GlobalDocnumReserveModel> ServiceTablesRepositorySqlite::getGlobalDocnumReserveList()
{
    return dao().getGlobalDocnumReserveList();
}

void ServiceTablesRepositorySqlite::addGlobalDocnumReserve(const GlobalDocnumReserveModel &reserve)
{
    dao().addGlobalDocnumReserve(reserve);
}

void ServiceTablesRepositorySqlite::removeGlobalDocnumReserveList(const QList<qint64> &ids)
{
    dao().removeGlobalDocnumReserveList(ids);
}

qint64 ServiceTablesRepositorySqlite::addModIntroduce(const ModIntroduceModel &model, bool isCleanInsert)
{
    return dao().addModIntroduce(model, isCleanInsert);
}

std::optional<ModIntroduceModel> ServiceTablesRepositorySqlite::getModIntroduce(qint64 id)
{
    return dao().getModIntroduce(id);
}

std::optional<ModIntroduceModel> ServiceTablesRepositorySqlite::getModIntroduceFromDoc(qint64 docLocalId,
                                                                                       IDocumentType docType)
{
    return dao().getModIntroduceFromDoc(docLocalId, docType);
}

QList<ModIntroduceModel> ServiceTablesRepositorySqlite::getModIntroduceList()
{
    return dao().getModIntroduceList();
}

void ServiceTablesRepositorySqlite::updateModIntroduce(const ModIntroduceModel &model)
{
    dao().updateModIntroduce(model);
}

void ServiceTablesRepositorySqlite::removeModIntroduceList(const QList<qint64> &ids)
{
    dao().removeModIntroduceList(ids);
}

std::optional<ModDocDeleteModel> ServiceTablesRepositorySqlite::getModDocDelete(qint64 id)
{
    return dao().getModDocDelete(id);
}

std::optional<ModDocDeleteModel> ServiceTablesRepositorySqlite::getModDocDeleteFromDoc(qint64 docLocalId,
                                                                                       IDocumentType docType)
{
    return dao().getModDocDeleteFromDoc(docLocalId, docType);
}

void ServiceTablesRepositorySqlite::updateModDocDelete(const ModDocDeleteModel &model)
{
    dao().updateModDocDelete(model);
}

void ServiceTablesRepositorySqlite::removeModDocDeleteList(const QList<qint64> &ids)
{
    dao().removeModDocDeleteList(ids);
}

std::optional<ModDocUpdateModel> ServiceTablesRepositorySqlite::getModDocUpdate(qint64 id)
{
    return dao().getModDocUpdate(id);
}

std::optional<ModDocUpdateModel> ServiceTablesRepositorySqlite::getModDocUpdateFromDoc(qint64 docLocalId,
                                                                                       IDocumentType docType)
{
    return dao().getModDocUpdateFromDoc(docLocalId, docType);
}

QList<ModDocUpdateModel> ServiceTablesRepositorySqlite::getModDocUpdateList()
{
    return dao().getModDocUpdateList();
}

void ServiceTablesRepositorySqlite::updateModDocUpdate(const ModDocUpdateModel &model)
{
    dao().updateModDocUpdate(model);
}

void ServiceTablesRepositorySqlite::removeModDocUpdateList(const QList<qint64> &ids)
{
    dao().removeModDocUpdateList(ids);
}

qint64 ServiceTablesRepositorySqlite::addModRepaidVsd(const ModRepaidVsdModel &model)
{
    return dao().addModRepaidVsd(model);
}

std::optional<ModRepaidVsdModel> ServiceTablesRepositorySqlite::getModRepaidVsd(qint64 id)
{
    return dao().getModRepaidVsd(id);
}

std::optional<ModRepaidVsdModel> ServiceTablesRepositorySqlite::getModRepaidVsdFromDoc(qint64 docLocalId)
{
    return dao().getModRepaidVsdFromDoc(docLocalId);
}

void ServiceTablesRepositorySqlite::updateModRepaidVsd(const ModRepaidVsdModel &model)
{
    dao().updateModRepaidVsd(model);
}

qint64 ServiceTablesRepositorySqlite::addModInmoveSetDreestr(const ModInmoveSetDreestrModel &model)
{
    return dao().addModInmoveSetDreestr(model);
}

std::optional<ModInmoveSetDreestrModel> ServiceTablesRepositorySqlite::getModInmoveSetDreestr(qint64 id)
{
    return dao().getModInmoveSetDreestr(id);
}

std::optional<ModInmoveSetDreestrModel>
ServiceTablesRepositorySqlite::getModInmoveSetDreestrFromDoc(qint64 inmoveLocalId)
{
    return dao().getModInmoveSetDreestrFromDoc(inmoveLocalId);
}

QList<ModInmoveSetDreestrModel> ServiceTablesRepositorySqlite::getModInmoveSetDreestrList()
{
    return dao().getModInmoveSetDreestrList();
}

QList<ModInmoveSetDreestrModel>
ServiceTablesRepositorySqlite::getModInmoveSetDreestrListFromDreestr(qint64 dreestrLocalId)
{
    return dao().getModInmoveSetDreestrListFromDreestr(dreestrLocalId);
}

void ServiceTablesRepositorySqlite::updateModInmoveSetDreestr(const ModInmoveSetDreestrModel &model)
{
    dao().updateModInmoveSetDreestr(model);
}

void ServiceTablesRepositorySqlite::removeModInmoveSetDreestrList(const QList<qint64> &ids)
{
    dao().removeModInmoveSetDreestrList(ids);
}

qint64 ServiceTablesRepositorySqlite::addModProdIncomeSetDreestr(const ModProdIncomeSetDreestrModel &model)
{
    return dao().addModProdIncomeSetDreestr(model);
}

std::optional<ModProdIncomeSetDreestrModel> ServiceTablesRepositorySqlite::getModProdIncomeSetDreestr(qint64 id)
{
    return dao().getModProdIncomeSetDreestr(id);
}

std::optional<ModProdIncomeSetDreestrModel>
ServiceTablesRepositorySqlite::getModProdIncomeSetDreestrFromDoc(qint64 prodIncomeLocalId)
{
    return dao().getModProdIncomeSetDreestrFromDoc(prodIncomeLocalId);
}

QList<ModProdIncomeSetDreestrModel> ServiceTablesRepositorySqlite::getModProdIncomeSetDreestrList()
{
    return dao().getModProdIncomeSetDreestrList();
}

QList<ModProdIncomeSetDreestrModel>
ServiceTablesRepositorySqlite::getModProdIncomeSetDreestrListFromDreestr(qint64 dreestrLocalId)
{
    return dao().getModProdIncomeSetDreestrListFromDreestr(dreestrLocalId);
}

void ServiceTablesRepositorySqlite::updateModProdIncomeSetDreestr(const ModProdIncomeSetDreestrModel &model)
{
    dao().updateModProdIncomeSetDreestr(model);
}

void ServiceTablesRepositorySqlite::removeModProdIncomeSetDreestrList(const QList<qint64> &ids)
{
    dao().removeModProdIncomeSetDreestrList(ids);
}

qint64 ServiceTablesRepositorySqlite::addModHreestrReisModDreestr(const HreestrReisModDreestrModel &model)
{
    return dao().addModHreestrReisModDreestr(model);
}

std::optional<HreestrReisModDreestrModel> ServiceTablesRepositorySqlite::getModHreestrReisModDreestr(qint64 id)
{
    return dao().getModHreestrReisModDreestr(id);
}

std::optional<HreestrReisModDreestrModel>
ServiceTablesRepositorySqlite::getModHreestrReisModDreestrFromPpu(qint64 hreestrReisLocalId)
{
    return dao().getModHreestrReisModDreestrFromPpu(hreestrReisLocalId);
}

QList<HreestrReisModDreestrModel> ServiceTablesRepositorySqlite::getModHreestrReisModDreestrList()
{
    return dao().getModHreestrReisModDreestrList();
}

QList<HreestrReisModDreestrModel>
ServiceTablesRepositorySqlite::getModHreestrReisModDreestrListFromDreestr(qint64 dreestrLocalId)
{
    return dao().getModHreestrReisModDreestrListFromDreestr(dreestrLocalId);
}

void ServiceTablesRepositorySqlite::updateModHreestrReisModDreestr(const HreestrReisModDreestrModel &model)
{
    dao().updateModHreestrReisModDreestr(model);
}

void ServiceTablesRepositorySqlite::removeModHreestrReisModDreestrList(const QList<qint64> &ids)
{
    dao().removeModHreestrReisModDreestrList(ids);
}
} // namespace vm
