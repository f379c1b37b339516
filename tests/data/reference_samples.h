#pragma once
// Models of every reference collection for the round-trip table: what an add
// is given and what the read then hands back, in its order.

#include "data/source/local/sqlite/dao/reference_mappings.h"

#include <QList>

namespace vm::test {

inline QString utf8(const char *text) { return QString::fromUtf8(text); }

template <class Model>
struct RefSamples {
    QList<Model> given;      // in the order of the add, out of read order where there is one
    QList<Model> expected;   // the read's result
    bool ordered = true;     // false: the read promises no order, results are compared by id
    bool keepsIds = true;    // false: the database numbers the rows 1, 2, ... in list order
};

#define VM_REFERENCE_SAMPLES_DECL(Collection, Model, get, add, remove, refresh) \
    RefSamples<Model> samples(refdata::Collection);
VM_REFERENCE_COLLECTIONS(VM_REFERENCE_SAMPLES_DECL)
#undef VM_REFERENCE_SAMPLES_DECL

// Every field compared, also of the models whose equality is an identity of
// a few of them.
template <class Model>
bool sameFields(const Model &a, const Model &b)
{
    return a == b;
}
bool sameFields(const DriverModel &a, const DriverModel &b);
bool sameFields(const StockRemainderModel &a, const StockRemainderModel &b);

} // namespace vm::test
