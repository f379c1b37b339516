#pragma once

#include "domain/repository/reference_data_repository.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <stdexcept>

namespace vm {

class DaoCore;

// A single-row read found no row with the asked key.
class RowNotFoundError final : public std::runtime_error {
public:
    explicit RowNotFoundError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// Queries of the reference collections: for each, the four operations of
// ReferenceDataRepository under the same names, all through one generic path
// driven by the collection's mapping (reference_mappings.h).
class ReferenceDataDao {
public:
    explicit ReferenceDataDao(const DaoCore &core) : m_core(core) {}

#define VM_REFERENCE_DAO_MEMBERS(Collection, Model, get, add, remove, refresh) \
    QList<Model> get() const;                                               \
    void add(const QList<Model> &models) const;                             \
    void remove() const;                                                    \
    void refresh(const QList<Model> &models) const;
    VM_REFERENCE_COLLECTIONS(VM_REFERENCE_DAO_MEMBERS)
#undef VM_REFERENCE_DAO_MEMBERS

    // The vehicle or machine of that id; throws RowNotFoundError when there
    // is none. The weight allocation of a trip reads its combines this way.
    TechModel _getTech(qint64 id) const;

private:
    template <class Collection>
    QList<typename Collection::Model> read() const;
    template <class Collection>
    void insert(const QList<typename Collection::Model> &models, bool replacing) const;

    const DaoCore &m_core;
};

} // namespace vm
