#pragma once

#include "domain/model/sys/docnum_models.h"

#include <QList>
#include <QtGlobal>

namespace vm {

// The numbering store's cursors and reserved ranges.
class DocnumRepository {
public:
    virtual ~DocnumRepository() = default;

    // In the database's order.
    virtual QList<DocnumCursorModel> getDocnumCursorList() = 0;
    // A cursor with an id below 1 is added with a new id; otherwise the row
    // with its id is replaced as a whole (or made with that id).
    virtual void addOrReplaceDocnumCursor(const DocnumCursorModel &cursor) = 0;
    virtual void removeDocnumCursorList(const QList<qint64> &ids) = 0;
    // Ordered by first number.
    virtual QList<DocnumReserveModel> getDocnumReserveList() = 0;
    // Always a new row; the model's id is not used.
    virtual void addDocnumReserve(const DocnumReserveModel &reserve) = 0;
    virtual void removeDocnumReserveList(const QList<qint64> &ids) = 0;

    virtual QList<GlobalDocnumCursorModel> getGlobalDocnumCursorList() = 0;
    virtual void addOrReplaceGlobalDocnumCursor(const GlobalDocnumCursorModel &cursor) = 0;
    virtual void removeGlobalDocnumCursorList(const QList<qint64> &ids) = 0;
    virtual QList<GlobalDocnumReserveModel> getGlobalDocnumReserveList() = 0;
    virtual void addGlobalDocnumReserve(const GlobalDocnumReserveModel &reserve) = 0;
    virtual void removeGlobalDocnumReserveList(const QList<qint64> &ids) = 0;
};

} // namespace vm
