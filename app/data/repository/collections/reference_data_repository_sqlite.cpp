/*
 * Defines the four operations of each reference collection by expanding one macro over the
 * collection list. The query object is asked for anew on each call, so a call made with no
 * database open throws.
 */
#include "data/repository/collections/reference_data_repository_sqlite.h"

#include "data/source/local/sqlite/dao/dao.h"

namespace vm {

#define VM_REFERENCE_FORWARD(Collection, Model, get, add, remove, refresh)                                    \
    QList<Model> ReferenceDataRepositorySqlite::get() { return dao().get(); }                                 \
    void ReferenceDataRepositorySqlite::add(const QList<Model> &models) { dao().add(models); }                 \
    void ReferenceDataRepositorySqlite::remove() { dao().remove(); }                                          \
    void ReferenceDataRepositorySqlite::refresh(const QList<Model> &models) { dao().refresh(models); }
VM_REFERENCE_COLLECTIONS(VM_REFERENCE_FORWARD)
#undef VM_REFERENCE_FORWARD

} // namespace vm
