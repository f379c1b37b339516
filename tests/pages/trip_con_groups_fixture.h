/*
 * Builds signed-in stores in which the reference rows go in through `repo` first and are then read
 * by the stores, so a test finds packages, plans and lots ready. A test can then store groups with
 * `addGroup` and open an editor over them with `edit`. Field 70 has one lot, field 71 two and
 * field 72 one, while department 1 has one field and department 2 two; that gives both a choice
 * that fills itself in and one left open.
 */
#pragma once
// The fixture of the container-group tests of a harvest trip: the session's
// stores over a temporary database file with package types, the harvest plans
// of two subdivisions and their lots, the party numbering, and one trip.

#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "stores/stores_test_support.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_con_group_edit.h"

#include <QLocale>

namespace vm::test {

using namespace Qt::StringLiterals;

class TripConGroupsTest : public SignedInStoresTest {
protected:
    void SetUp() override
    {
        // The base comes first, as `repo`, `store` and `ks` are used right below.
        SignedInStoresTest::SetUp();
        QLocale::setDefault(QLocale(u"ru_RU"_s));
        // Height 0 makes type 7 the one that needs no field in the first weighing.
        repo->addPackageTypes({PackageTypeModel{.id = 5, .shortName = u"Конт"_s, .height = 1, .weight = 3.5},
                               PackageTypeModel{.id = 6, .shortName = u"Бокс"_s, .height = 1, .weight = 2},
                               PackageTypeModel{.id = 7, .shortName = u"Паллет"_s, .height = 0, .weight = 20}});
        repo->addHarvPlans({HarvPlanModel{.id = 1, .fieldId = 70, .fieldNum = u"F7"_s, .deptName = u"Отд 1"_s, .deptId = 1},
                            HarvPlanModel{.id = 2, .fieldId = 71, .fieldNum = u"F8"_s, .deptName = u"Отд 2"_s, .deptId = 2},
                            HarvPlanModel{.id = 3, .fieldId = 72, .fieldNum = u"F9"_s, .deptName = u"Отд 2"_s, .deptId = 2}});
        repo->addHarvLots({HarvLotModel{.id = 8, .sortId = 81, .fieldId = 70, .number = 1},
                           HarvLotModel{.id = 9, .sortId = 91, .fieldId = 71, .number = 2},
                           HarvLotModel{.id = 10, .sortId = 92, .fieldId = 71, .number = 3},
                           HarvLotModel{.id = 11, .fieldId = 72, .number = 4}});
        collections::DocModel kind;
        kind.id = 1;
        kind.doctype = 90;
        kind.docpref = u"П"_s;
        kind.unitName = numbering_kind::conGroupParty();
        repo->addDocs({kind});
        // Party numbers are handed out from 500, so the first two new ones are 500 and 501.
        repo->addDocnumReserve({.doctype = 90, .docpref = kind.docpref, .min = 500, .max = 900});
        // The rows above are in the database only; reading them has to follow the inserts.
        store->reloadAll();
        sys = std::make_shared<WpSysStore>(collections(), ks, nullptr, sharedClock());
        sys->reload();
        docs = std::make_shared<WpDocsStore>(settingsStore, collections(), sharedClock());
        tripId = repo->addDocHreestrReis(HreestrReisModel{});
    }
    void TearDown() override
    {
        // The default locale belongs to the whole process and would otherwise reach the next
        // tests.
        QLocale::setDefault(QLocale::c());
        SignedInStoresTest::TearDown();
    }

    std::unique_ptr<TripConGroupEdit> edit(TripConGroupEdit::Kind kind)
    {
        auto e = std::make_unique<TripConGroupEdit>(TripConGroupLinks{*store, *docs, *sys}, kind, tripId);
        e->start();
        return e;
    }
    // A null field puts the group in the second weighing's list, a field of -1 in the first's
    // without a field.
    qint64 addGroup(std::optional<qint64> fieldId, qint64 typeId, qint64 count, std::optional<qint64> lot = {},
                    std::optional<qint64> party = {})
    {
        HreestrConGroupModel g;
        g.status = DocStatuses::closed;
        g.parentLocalId = tripId;
        g.fieldId = fieldId;
        g.harvLotId = lot;
        g.typeId = typeId;
        g.count = count;
        g.purtNumber = party;
        return repo->addDocHreestrConGroup(g);
    }
    static QStringList texts(const std::vector<TripTooltipRow> &rows)
    {
        QStringList out;
        for (const TripTooltipRow &row : rows) {
            QString line;
            for (const TripTooltipPart &p : row)
                line += p.text;
            out << line;
        }
        return out;
    }

    std::shared_ptr<WpSysStore> sys;
    std::shared_ptr<WpDocsStore> docs;
    qint64 tripId = 0;
};

} // namespace vm::test
