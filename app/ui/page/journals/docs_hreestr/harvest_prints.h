#pragma once
// The prints of the harvest trip journal: the weigher's registry of the whole
// registry ("ПЕЧАТЬ"), and the driver's registry of the trips listed. Where
// the trips fall into several owners, materials, departments (or vehicles,
// funds, crops) the journal offers a choice of what to print, as data the
// view shows as a dialog; otherwise it prints at once.

#include "domain/model/registry/hreestr_model.h"
#include "domain/model/registry/hreestr_reis_model.h"
#include "ui/page/journals/docs_hreestr/harvest_journal_links.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace vm {

class PageLife;

class HarvestPrints final {
public:
    // A failed print tells its reason through `failure`.
    HarvestPrints(const HarvestJournalLinks &links, PageLife &life, Obs<std::optional<QString>> &failure);

    // The last choice offered (kept also where no dialog shows it).
    std::optional<HarvestPrintChoice> lastChoice;

    void print(const PrintRequest &request);
    // The department of the field of the trip's first ticket, none without one.
    std::optional<qint64> fieldDeptIdFromReis(const HreestrReisModel &trip) const;
    // The weigher's registry; refused until every trip is in a driver registry.
    QCoro::Task<> printRegistry(qint64 reestrId, std::vector<HreestrReisModel> trips);
    // The driver's registry of the trips listed.
    QCoro::Task<> printDriverRegistry(std::vector<HreestrReisModel> shown);

private:
    QCoro::Task<> offer(HarvestPrintChoice choice);
    bool byDept() const;
    bool conGroups() const;

    const HarvestJournalLinks &m_links;
    PageLife &m_life;
    Obs<std::optional<QString>> &m_failure;
};

} // namespace vm
