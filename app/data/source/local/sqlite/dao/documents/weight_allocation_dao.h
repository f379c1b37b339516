#pragma once
// The weight allocation: a load is weighed whole and recorded in parts (a
// receipt's boxes, a trip's tickets, boxes or container groups); each part
// gets its share of the parent's weight, written back through the part's
// own single update with send on, so every part written is queued again.

#include "domain/model/docs/prod_income_model.h"

#include <QList>

namespace vm {

class Dao;

namespace allocation {

// Rounds to the nearest whole number, halves away from zero (2.5 gives 3,
// -2.5 gives -3).
double roundHalfAway(double value);

// The share rule: part i of n gets R(R(total × b(i) ÷ S × 100) × 0.01), S
// the sum of the bases in order (0 when the quotient is no number, all bases
// being 0); the last part gets the total less the others' shares, unrounded,
// so the shares add up to the total exactly.
QList<double> shares(const QList<double> &bases, double total);

} // namespace allocation

class WeightAllocationDao {
public:
    explicit WeightAllocationDao(const Dao &dao) : m_dao(dao) {}

    // A receipt's net weight over its boxes (marked deleted ones included),
    // ordered by number; a box's basis is its package volume times its fill
    // percentage (100 when it has none) over 100.
    void _updateProdincomeBoxCulcWeight(QList<ProdincomeBoxModel> boxes, double total) const;

private:
    const Dao &m_dao;
};

} // namespace vm
