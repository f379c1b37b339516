/*
 * Declares table doc_fgis_mercury, a child table of doc_new_outcome.
 */
#pragma once
// Veterinary certificate records of the shipments; deleting a shipment
// deletes its records through the foreign key.

#include "data/source/local/sqlite/table_macros.h"

// SQLite enforces the foreign key only on connections where foreign_keys is switched on; without
// it the cascade does not run. With it, deleting shipment 7 removes the rows whose outcome_id is
// 7. outcome_id is not unique, so one shipment may have several records.
#define VM_COLUMNS_DOC_FGIS_MERCURY(COL)                                                          \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT")                                      \
    COL(outcomeId, "outcome_id", Int, "NOT NULL REFERENCES doc_new_outcome(id)ON DELETE CASCADE") \
    COL(regionalizationStatus, "regionalization_status", Int, "NOT NULL")                         \
    COL(vsdUuid, "vsd_uuid", Text, "")                                                            \
    COL(vsdDocDate, "vsd_doc_date", DateTime, "")                                                 \
    COL(prodactionCargoPointId, "prodaction_cargo_point_id", Int, "")                             \
    COL(prodactionDate, "prodaction_date", DateTime, "")                                          \
    COL(materialArticulNumber, "material_articul_number", Text, "")                               \
    COL(vsdStatus, "vsd_status", Int, "")

namespace vm {

// With InsertId::Optional an insert may bring its own id or leave it to AUTOINCREMENT.
VM_DECLARE_TABLE(DocFgisMercury, DocFgisMercuryData, "doc_fgis_mercury", InsertId::Optional, VM_COLUMNS_DOC_FGIS_MERCURY)

} // namespace vm
