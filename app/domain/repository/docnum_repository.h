#pragma once

#include "domain/model/sys/docnum_models.h"
#include "domain/repository/repository_operations.h"

#include <QList>
#include <QtGlobal>

// The numbering store's cursors and reserved ranges.
// clang-format off
#define VM_DOCNUM_OPERATIONS(X)                                                                         \
    /* In the database's order. */                                                                      \
    X(QList<DocnumCursorModel>, getDocnumCursorList, (), ())                                            \
    /* A cursor with an id below 1 is added with a new id; otherwise the row with its id is replaced   \
       as a whole (or made with that id). */                                                            \
    X(void, addOrReplaceDocnumCursor, (const DocnumCursorModel &cursor), (cursor))                      \
    X(void, removeDocnumCursorList, (const QList<qint64> &ids), (ids))                                  \
    /* Ordered by first number. */                                                                      \
    X(QList<DocnumReserveModel>, getDocnumReserveList, (), ())                                          \
    /* Always a new row; the model's id is not used. */                                                 \
    X(void, addDocnumReserve, (const DocnumReserveModel &reserve), (reserve))                           \
    X(void, removeDocnumReserveList, (const QList<qint64> &ids), (ids))                                 \
    X(QList<GlobalDocnumCursorModel>, getGlobalDocnumCursorList, (), ())                                \
    X(void, addOrReplaceGlobalDocnumCursor, (const GlobalDocnumCursorModel &cursor), (cursor))          \
    X(void, removeGlobalDocnumCursorList, (const QList<qint64> &ids), (ids))                            \
    X(QList<GlobalDocnumReserveModel>, getGlobalDocnumReserveList, (), ())                              \
    X(void, addGlobalDocnumReserve, (const GlobalDocnumReserveModel &reserve), (reserve))               \
    X(void, removeGlobalDocnumReserveList, (const QList<qint64> &ids), (ids))
// clang-format on

namespace vm {

class DocnumRepository {
public:
    virtual ~DocnumRepository() = default;
    VM_DOCNUM_OPERATIONS(VM_REPOSITORY_OPERATION)
};

} // namespace vm
