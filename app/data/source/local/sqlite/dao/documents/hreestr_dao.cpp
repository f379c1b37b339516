#include "data/source/local/sqlite/dao/documents/hreestr_dao.h"

#include "data/source/local/sqlite/dao/documents/document_mapping.h"
#include "data/source/local/sqlite/dao/documents/document_shapes.h"
#include "data/source/local/sqlite/tables/doc_new_hreestr.h"

namespace vm {

namespace {

// Only a stored 1 locks a registry; its creation time is not kept.
// clang-format off
#define VM_HREESTR_MAP(M)                                                         \
    M(id, id, plain) M(serverId, serverId, plain)                                 \
    M(sendingTimestamp, sendingTimestamp, plain) M(status, status, plain)         \
    M(zskId, zskId, plain) M(wshift, wshiftId, plain)                             \
    M(docType, docType, plain) M(docPref, docPref, plain) M(docNum, docNum, plain) \
    M(whiftDate, whiftDate, plain) M(weightUser, weightUserId, plain)             \
    M(stoper, stoperId, plain) M(locked, locked, flagIsOne)                       \
    M(error, error, plain) M(changeTimestamp, changeTimestamp, stamped)
// clang-format on


using docq::Stamp;

VM_DOCUMENT_KIND(Hreestrs, docq::RegistryRules, DocNewHreestr, HreestrModel, IDocumentType::hreestr, VM_HREESTR_MAP)

} // namespace

// Queued once, now, whatever the registry's status.
qint64 HreestrDao::addDocHreestr(const HreestrModel &model) const
{
    return docq::addAndQueue<Hreestrs>(m_dao, model, DocStatuses::closed);
}

// A registry the server does not know is not queued again by a save.
void HreestrDao::updateDocHreestr(const HreestrModel &model, bool send, StampOptions options) const
{
    docq::saveAndSend<Hreestrs>(m_dao, model, send, options.fromChangeTimestamp, std::nullopt);
}

void HreestrDao::addDocHreestrList(const QList<HreestrModel> &models) const
{
    docq::downloadInsert<Hreestrs>(m_dao, models);
}

void HreestrDao::updateDocHreestrList(const QList<HreestrModel> &models) const
{
    docq::downloadReplace<Hreestrs>(m_dao, models);
}

// Only the download removes registries; their trips keep their link.
void HreestrDao::removeDocHreestrList(const std::optional<QList<qint64>> &ids) const
{
    docq::removeRows<Hreestrs>(m_dao, ids);
}

std::optional<HreestrModel> HreestrDao::getDocHreestr(qint64 id) const { return docq::readById<Hreestrs>(m_dao, id); }

QList<HreestrModel> HreestrDao::getDocHreestrList() const
{
    return docq::readList<Hreestrs>(m_dao, "ORDER BY whift_date");
}

} // namespace vm
