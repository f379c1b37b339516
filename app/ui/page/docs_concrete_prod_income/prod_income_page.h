#pragma once

#include "ui/page/move_core/move_page_view.h"

#include <functional>
#include <memory>
#include <vector>

namespace vw {
class AppTableController;
}

namespace vm {

class AppStoreForm;
class DocsConcreteProdIncomePageController;
class WidgetMoveDialogs;

// The production receipt page: the vehicle and weighing cards on the left,
// the document and its boxes in the middle, the production store and the
// extra fields on the right. Built once; every field follows the controller.
class DocsConcreteProdIncomePage final : public MovePageView {
public:
    DocsConcreteProdIncomePage(DocsConcreteProdIncomePageController &controller, Services &services,
                               std::function<void()> close, QWidget *parent = nullptr);
    ~DocsConcreteProdIncomePage() override;

    // The named fields, for tests and the screens.
    struct Fields : move_view::SharedFields {
        vw::AppDropdown *equipment = nullptr, *techoper = nullptr, *hStoperIn = nullptr;
        vw::AppDropdown *prodOrder = nullptr, *prodOrderIn = nullptr;
        AppStoreForm *hStore = nullptr, *pStore = nullptr;
        vw::AppButton *ok = nullptr, *history = nullptr;
        vw::AppButton *addBox = nullptr, *addBoxes = nullptr;
        vw::AppButton *printLabels = nullptr, *boxEdit = nullptr, *boxEditDone = nullptr, *bindJournal = nullptr;
        QWidget *prodOrderInRow = nullptr;
        QLabel *prodOrderCaption = nullptr;
    };
    const Fields &fields() const { return m_f; }

protected:
    void refresh() override;

private:
    QWidget *buildMiddle(Services &services);
    std::vector<QWidget *> buildHeaderActions();
    QWidget *buildRight();
    void refreshBoxes();

    DocsConcreteProdIncomePageController &m_c;
    Fields m_f;
    std::unique_ptr<vw::AppTableController> m_boxTable;
    std::unique_ptr<WidgetMoveDialogs> m_dialogs;
};

// Registers the page under "/docs_concrete_prod_income".
void registerProdIncomePage(PageRegistry &pages);

} // namespace vm
