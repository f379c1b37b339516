#pragma once
// The weight allocation: a load is weighed whole and recorded in parts (a
// receipt's boxes, a trip's tickets, boxes or container groups); each part
// gets its share of the parent's weight, written back through the part's
// own single update with send on, so every part written is queued again.

#include "domain/model/docs/prod_income_model.h"
#include "domain/model/registry/hreestr_box_model.h"
#include "domain/model/registry/hreestr_con_group_model.h"
#include "domain/model/registry/hreestr_ticket_model.h"

#include <optional>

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
    // The same for a trip's boxes over the trip's net weight.
    void _updateHreestrBoxCulcWeight(QList<HreestrBoxModel> boxes, double total) const;

    // A trip's net weight over its tickets not marked deleted, by local id; a
    // ticket's basis is its combine's bunker volume times its bunker fill, to
    // hundredths. A ticket without a combine leaves every ticket as it was; a
    // combine without a bunker volume fails with ArgumentException "У комбайна
    // <model> с номером <number> отсутствует объём бункера!". Nothing is
    // written before every basis is known.
    void _updateHreestrTicketCulcWeight(const QList<HreestrTicketModel> &tickets, double total) const;

    // A trip's gross weight less its tare over its container groups not
    // marked deleted: the groups without a field (containers still on the
    // vehicle) give back their gross weight to the tare; those with one, by
    // local id, share the rest by package volume × count and carry their
    // packaging's weight. The trip's net weight is written first (with its
    // send flag on, its children not spread again), then each group.
    void _updateHreestrConGroupCulcWeight(const QList<HreestrConGroupModel> &groups, double gross,
                                          std::optional<double> tare, qint64 tripLocalId) const;

private:
    const Dao &m_dao;
};

} // namespace vm
