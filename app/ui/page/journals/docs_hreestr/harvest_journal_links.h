#pragma once
// What the harvest trip journal and its parts reach around them, and the
// print choices they offer as data the view shows as a dialog.

#include "domain/model/reference/agnlist_model.h"
#include "domain/model/reference/fond_model.h"
#include "domain/model/reference/harv_plan_model.h"
#include "domain/model/registry/hreestr_model.h"
#include "ui/page/doc_core/page_print.h"
#include "ui/page/journals/journal/journal_flows.h"

#include <memory>

namespace vm {

// ---- the print choices, as data the view shows as a dialog

struct HarvestPrintButton {
    QString label;
    PrintRequest request;
};

// A titled card: nested cards, then a column of print buttons.
struct HarvestPrintCard {
    QString title;
    std::vector<HarvestPrintCard> cards;
    std::vector<HarvestPrintButton> buttons;
};

struct HarvestPrintChoice {
    QString title;
    // Buttons above the cards ("ПЕЧАТЬ ВСЕГО").
    std::vector<HarvestPrintButton> buttons;
    std::vector<HarvestPrintCard> cards;
    // Buttons after the cards (the grape journal's sorts and "ПЕЧАТЬ ВСЕГО").
    std::vector<HarvestPrintButton> trailing;
};

// The reference lists of the harvest prints, beside the journals' session.
struct HarvestLists {
    ObsList<AgnlistModel> *agnList = nullptr;
    ObsList<FondModel> *fondList = nullptr;
    ObsList<CropModel> *cropList = nullptr;
    ObsList<MaterialSortModel> *materialSortList = nullptr;
    ObsList<HarvPlanModel> *harvPlanList = nullptr;
    ObsList<TechModel> *allTechList = nullptr;
    ObsList<PersonModel> *personList = nullptr;
};

struct OwnedHarvestLists {
    ObsList<AgnlistModel> agnList;
    ObsList<FondModel> fondList;
    ObsList<CropModel> cropList;
    ObsList<MaterialSortModel> materialSortList;
    ObsList<HarvPlanModel> harvPlanList;
    ObsList<TechModel> allTechList;
    ObsList<PersonModel> personList;
    HarvestLists view()
    {
        return {&agnList, &fondList, &cropList, &materialSortList, &harvPlanList, &allTechList, &personList};
    }
};

// What the trip journal reaches around it besides what every parent's journal does.
struct HarvestJournalLinks : journal::ParentJournalLinks {
    HarvestLists lists;
    std::shared_ptr<PagePrint> print;             // none: nothing is printed
    // The shift check before a new trip: true when the user may go on (none: go on).
    std::function<QCoro::Task<bool>()> shiftCheck;
    // The administrator's status dialog: the chosen status, none when cancelled.
    std::function<QCoro::Task<std::optional<DocStatuses>>(DocStatuses selected)> chooseStatus;
    // Shows a print choice (none: the choice is only kept in `lastPrintChoice`).
    std::function<QCoro::Task<>(HarvestPrintChoice)> showPrintChoice;
    // The browser page's opened registry (none: back to the registry list).
    std::function<void(std::optional<HreestrModel>)> setOpenedReestr;
};

} // namespace vm
