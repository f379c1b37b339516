/*
 * Stores new drivers, new parties and weight corrections entered locally. Drivers and parties are
 * full document kinds: adding one also passes its status on for the send queue, and the docq
 * templates read, save and remove them by kind. A weight correction has a row mapping but no kind,
 * so it can be inserted but takes no part in the queue.
 */
#include "data/source/local/sqlite/dao/documents/new_records_dao.h"

#include "data/source/local/sqlite/dao/documents/document_mapping.h"
#include "data/source/local/sqlite/dao/documents/document_shapes.h"
#include "data/source/local/sqlite/tables/doc_new_drivers.h"
#include "data/source/local/sqlite/tables/doc_new_parties.h"
#include "data/source/local/sqlite/tables/doc_new_weight_corrections.h"

namespace vm {

namespace {

// The records are always closed: their status is written 3 and not read.
// clang-format off
#define VM_NEW_DRIVER_MAP(M)                                                      \
    M(id, id, plain) M(serverId, serverId, plain)                                 \
    M(sendingTimestamp, sendingTimestamp, plain) M(status, status, plain)         \
    M(zskId, zskId, plain) M(fio, fio, plain) M(fname, fname, plain)              \
    M(lname, lname, plain) M(sname, sname, plain) M(agnId, agnId, plain)          \
    M(licSer, licSer, plain) M(licNumber, licNumber, plain)                       \
    M(licDate, licDate, plain) M(signFired, signFired, plain)                     \
    M(keyNumb, keyNumb, plain) M(error, error, plain)

// Column and field names differ in two places: jurperson takes jurpersonId and fond takes fondId.
// Swapping the two names of an entry would look for a field under the column's name.
#define VM_NEW_PARTY_MAP(M)                                                       \
    M(id, id, plain) M(serverId, serverId, plain)                                 \
    M(sendingTimestamp, sendingTimestamp, plain) M(status, status, plain)         \
    M(zskId, zskId, plain) M(jurperson, jurpersonId, plain)                       \
    M(agnId, agnId, plain) M(fond, fondId, plain)                                 \
    M(incomeDate, incomeDate, plain) M(error, error, plain)

// Used for the conversion to a row alone, which is why it goes to VM_DOCUMENT_MAPPING and not to
// VM_DOCUMENT_KIND.
#define VM_WEIGHT_CORRECTION_MAP(M)                                               \
    M(id, id, plain) M(serverId, serverId, plain)                                 \
    M(sendingTimestamp, sendingTimestamp, plain) M(status, status, plain)         \
    M(tWeight, tWeight, plain) M(chWeight, chWeight, plain)                       \
    M(saveTimestamp, saveTimestamp, plain)
// clang-format on

VM_DOCUMENT_MAPPING(WeightCorrectionModel, DocNewWeightCorrection, VM_WEIGHT_CORRECTION_MAP)

using docq::Stamp;


// Neither the driver map nor the party map has a stamped entry, which fits the unstamped rules
// both kinds use. A timestamp column added to one of them needs its rules looked at too.
VM_DOCUMENT_KIND(NewDrivers, docq::UnstampedRules, DocNewDrivers, NewDriverModel,
                 IDocumentType::newDriver, VM_NEW_DRIVER_MAP)

VM_DOCUMENT_KIND(NewParties, docq::UnstampedRules, DocNewParties, NewPartyModel,
                 IDocumentType::newParty, VM_NEW_PARTY_MAP)

} // namespace

qint64 NewRecordsDao::addNewDriver(const NewDriverModel &model) const
{
    return docq::addAndQueue<NewDrivers>(m_dao, model, model.status);
}

void NewRecordsDao::updateNewDriver(const NewDriverModel &model) const
{
    docq::saveAndSend<NewDrivers>(m_dao, model, false, false, std::nullopt);
}

std::optional<NewDriverModel> NewRecordsDao::getNewDriver(qint64 id) const
{
    return docq::readById<NewDrivers>(m_dao, id);
}

QList<NewDriverModel> NewRecordsDao::getNewDrivers() const
{
    // Lists the drivers that have no server id yet: one with server id 40 is left out here but is
    // still found by getNewDriver. The party list below has no such filter.
    return docq::readList<NewDrivers>(m_dao, "WHERE server_id IS NULL");
}

// The list is not optional, unlike in the removal of movements, so the caller has to name the
// rows.
void NewRecordsDao::removeNewDriverList(const QList<qint64> &ids) const { docq::removeRows<NewDrivers>(m_dao, ids); }

qint64 NewRecordsDao::addNewParty(const NewPartyModel &model) const
{
    return docq::addAndQueue<NewParties>(m_dao, model, model.status);
}

void NewRecordsDao::updateNewParty(const NewPartyModel &model) const
{
    // Passes the same fixed arguments as updateNewDriver, so both kinds are saved alike; change
    // the two together.
    docq::saveAndSend<NewParties>(m_dao, model, false, false, std::nullopt);
}

std::optional<NewPartyModel> NewRecordsDao::getNewParty(qint64 id) const
{
    return docq::readById<NewParties>(m_dao, id);
}

QList<NewPartyModel> NewRecordsDao::getNewParties() const { return docq::readList<NewParties>(m_dao); }

void NewRecordsDao::removeNewPartyList(const QList<qint64> &ids) const { docq::removeRows<NewParties>(m_dao, ids); }

// Stored only: the corrections are read by nothing here and never queued.
void NewRecordsDao::addNewWeightCorrection(const WeightCorrectionModel &model) const
{
    // toRow comes from the mapping declared above. Nothing is returned, so the caller does not
    // learn the id of the new row.
    docq::insertWithoutId<DocNewWeightCorrections>(m_dao.connection(), toRow(model));
}

} // namespace vm
