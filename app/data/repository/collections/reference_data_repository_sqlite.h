#pragma once
// The reference-data operations of the SQLite facade. Each forwards to the
// query object's member of the same name; the facade, which derives from
// this class, hands out the query object of its open database.

#include "domain/repository/reference_data_repository.h"

namespace vm {

class Dao;

class ReferenceDataRepositorySqlite : public virtual ReferenceDataRepository {
public:
#define VM_REFERENCE_FORWARD_DECL(Collection, Model, get, add, remove, refresh) \
    QList<Model> get() override;                                             \
    void add(const QList<Model> &models) override;                           \
    void remove() override;                                                  \
    void refresh(const QList<Model> &models) override;
    VM_REFERENCE_COLLECTIONS(VM_REFERENCE_FORWARD_DECL)
#undef VM_REFERENCE_FORWARD_DECL

protected:
    // The query object of the open database; throws when none is open.
    virtual Dao &dao() = 0;
};

} // namespace vm
