#pragma once

#include "domain/repository/documents/hreestr_reis_members.h"

namespace vm {

class Dao;

// Queries of harvest trips (kind 7).
class HreestrReisDao {
public:
    explicit HreestrReisDao(const Dao &dao) : m_dao(dao) {}
    VM_HREESTR_REIS_MEMBERS(VM_DOC_CONST_DECL)

    // The single update with the flag the container-group allocation uses
    // to write the trip's new net weight without spreading it again.
    void _updateDocHreestrReis(const HreestrReisModel &model, bool send, bool hideFromChildren,
                               bool updateOnly) const;

private:
    // The trip's net weight over its tickets and boxes (when positive), and
    // its gross weight less tare over its container groups. False when the
    // trip has container groups and no gross weight to give them.
    bool respreadChildren(qint64 tripLocalId, const HreestrReisModel &weights) const;

    const Dao &m_dao;
};

// Queries of unloading tickets (kind 8).
class HreestrTicketDao {
public:
    explicit HreestrTicketDao(const Dao &dao) : m_dao(dao) {}
    VM_HREESTR_TICKET_MEMBERS(VM_DOC_CONST_DECL)

private:
    // The trip's net weight, when it has one, over all its tickets.
    void respread(qint64 tripLocalId) const;

    const Dao &m_dao;
};

// Queries of container groups (kind 26).
class HreestrConGroupDao {
public:
    explicit HreestrConGroupDao(const Dao &dao) : m_dao(dao) {}
    VM_HREESTR_CON_GROUP_MEMBERS(VM_DOC_CONST_DECL)

    void _removeDocHreestrConGroupList(const std::optional<QList<qint64>> &ids, bool fromBase,
                                       bool isParentDelete) const;

private:
    // The trip's gross weight, when it has one, over all its groups.
    void respread(qint64 tripLocalId) const;

    const Dao &m_dao;
};

// Queries of the boxes of harvest trips (kind 23).
class HreestrBoxDao {
public:
    explicit HreestrBoxDao(const Dao &dao) : m_dao(dao) {}
    VM_HREESTR_BOX_MEMBERS(VM_DOC_CONST_DECL)

    void _removeDocHreestrBoxList(const std::optional<QList<qint64>> &ids, bool fromBase, bool isParentDelete) const;

private:
    // The trip's net weight, when it has one, over all its boxes.
    void respread(qint64 tripLocalId) const;

    const Dao &m_dao;
};

} // namespace vm
