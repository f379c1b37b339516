#pragma once

#include "domain/repository/documents/prod_income_members.h"

namespace vm {

class Dao;

// Queries of production receipts (kind 3).
class ProdIncomeDao {
public:
    explicit ProdIncomeDao(const Dao &dao) : m_dao(dao) {}
    VM_PROD_INCOME_MEMBERS(VM_DOC_CONST_DECL)

private:
    const Dao &m_dao;
};

// Queries of the boxes of production receipts (kind 25).
class ProdincomeBoxDao {
public:
    explicit ProdincomeBoxDao(const Dao &dao) : m_dao(dao) {}
    VM_PRODINCOME_BOX_MEMBERS(VM_DOC_CONST_DECL)

    // The removal of the boxes of removed receipts (isParentDelete) collects
    // the deletions and runs them together and spreads no weight.
    void _removeDocProdincomeBoxList(const std::optional<QList<qint64>> &ids, bool fromBase,
                                     bool isParentDelete) const;

private:
    // The receipt's net weight, when it has one, over all its boxes.
    void respread(qint64 prodIncomeLocalId) const;

    const Dao &m_dao;
};

// Queries of the production orders and their materials.
class ProdOrderDao {
public:
    explicit ProdOrderDao(const Dao &dao) : m_dao(dao) {}
    VM_PROD_ORDER_MEMBERS(VM_DOC_CONST_DECL)

private:
    const Dao &m_dao;
};

} // namespace vm
