/*
 * Stores, lists and deletes entries of the document change log through the connection of the
 * shared core. Models are mapped to table rows field by field in both directions, so a new field
 * has to be added to the insert and to the list alike.
 */
#include "data/source/local/sqlite/dao/change_log_dao.h"

#include "data/source/local/sqlite/dao/dao_core.h"
#include "data/source/local/sqlite/tables/doc_change_log.h"

namespace vm {

qint64 ChangeLogDao::addDocChange(const DocChangeModel &change) const
{
    const DocChangeModel m = change.normalize();
    // The model's id is not passed on, so adding an entry that was read earlier does not reuse its
    // id. The document type is stored as its number, which fromIndex() turns back when listing.
    return db::insert(m_core.connection(), DocChangeLogCompanion::insert({
                                               .buildNumber = m.buildNumber,
                                               .userId = m.userId,
                                               .description = m.description,
                                               .docId = m.docId,
                                               .docServerId = m.docServerId,
                                               .docType = m.docType.value(),
                                               .createTimestamp = m.createTimestamp,
                                               .prevDocJson = m.prevDocJson,
                                               .newDocJson = m.newDocJson,
                                               .stackTrace = m.stackTrace,
                                           }));
}

QList<DocChangeModel> ChangeLogDao::getDocChangeList() const
{
    QList<DocChangeModel> out;
    // Reads the whole table, oldest entry first; SQLite promises no order among rows with an equal
    // create_timestamp.
    for (const DocChangeLogData &r : db::select<DocChangeLog>(m_core.connection(), "ORDER BY create_timestamp")) {
        out.append(DocChangeModel{
            .id = r.id,
            .buildNumber = r.buildNumber,
            .userId = r.userId,
            .description = r.description,
            .docId = r.docId,
            .docServerId = r.docServerId,
            .docType = IDocumentType::fromIndex(r.docType),
            .createTimestamp = r.createTimestamp,
            .prevDocJson = r.prevDocJson,
            .newDocJson = r.newDocJson,
            .stackTrace = r.stackTrace,
        });
    }
    return out;
}

// Takes row ids, as found in the id field of the listed entries, not document ids.
void ChangeLogDao::removeDocChangeList(const QList<qint64> &ids) const { m_core.deleteByIds<DocChangeLog>(ids); }

} // namespace vm
