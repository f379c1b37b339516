/*
 * Keeps the certificate records of shipments in one table, with the field map as the single place
 * that ties a column to a model field. Writes build a row from the model with toRow, and reads
 * turn each row back with toModel. The two single reads share readOne and differ only in their
 * WHERE tail. No method here puts a record in a send queue or spreads weights, so a save is a
 * plain table write.
 */
#include "data/source/local/sqlite/dao/documents/fgis_mercury_dao.h"

#include "data/source/local/sqlite/dao/documents/document_mapping.h"
#include "data/source/local/sqlite/dao/documents/document_shapes.h"
#include "data/source/local/sqlite/tables/doc_fgis_mercury.h"

namespace vm {

namespace {

// Both statuses fail the read for a number outside their lists.
// clang-format off
#define VM_FGIS_MERCURY_MAP(M)                                                    \
    M(id, id, plain) M(outcomeId, outcomeId, plain)                               \
    M(regionalizationStatus, regionalizationStatus, plain)                        \
    M(vsdUuid, vsdUuid, plain) M(vsdDocDate, vsdDocDate, plain)                   \
    M(prodactionCargoPointId, prodactionCargoPointId, plain)                      \
    M(prodactionDate, prodactionDate, plain)                                      \
    M(materialArticulNumber, materialArticulNumber, plain)                        \
    M(vsdStatus, vsdStatus, plain)
// clang-format on

VM_DOCUMENT_MAPPING(FgisMercuryModel, DocFgisMercuryData, VM_FGIS_MERCURY_MAP)

std::optional<FgisMercuryModel> readOne(const Dao &dao, std::string_view tail, qint64 value)
{
    // The tail must hold one placeholder, since one value is bound to it.
    const auto row = db::selectOne<DocFgisMercury>(dao.connection(), tail, {value});
    return row ? std::optional(toModel(*row)) : std::nullopt;
}

} // namespace

// A record names its shipment by a reference: one for a missing shipment is
// refused by the database.
qint64 FgisMercuryDao::addDocFgisMercury(const FgisMercuryModel &model) const
{
    return docq::insertWithoutId<DocFgisMercury>(m_dao.connection(), toRow(model));
}

void FgisMercuryDao::updateDocFgisMercury(const FgisMercuryModel &model) const
{
    // The row is built from the model alone, without reading the stored one, so a caller must pass
    // a complete model: load it, change it, then save it.
    db::replace(m_dao.connection(), toRow(model));
}

void FgisMercuryDao::removeDocFgisMercury(const QList<qint64> &ids) const
{
    m_dao.deleteByIds<DocFgisMercury>(ids);
}

std::optional<FgisMercuryModel> FgisMercuryDao::getDocFgisMercury(qint64 id) const
{
    return readOne(m_dao, "WHERE id = ? LIMIT 1", id);
}

std::optional<FgisMercuryModel> FgisMercuryDao::getDocFgisMercuryFromOutcome(qint64 outcomeLocalId) const
{
    // The argument is the shipment's local id, not the record's own. A shipment without a record
    // gives nullopt.
    return readOne(m_dao, "WHERE outcome_id = ? LIMIT 1", outcomeLocalId);
}

QList<FgisMercuryModel> FgisMercuryDao::getDocFgisMercuryList() const
{
    QList<FgisMercuryModel> models;
    // No tail is given, so the whole table is read and no order is promised.
    for (const auto &row : db::select<DocFgisMercury>(m_dao.connection()))
        models.append(toModel(row));
    return models;
}

} // namespace vm
