#pragma once

#include "utils/obs.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QBoxLayout;
class QLabel;

namespace vw {
class AppButton;
class AppCard;
class AppTable;
class AppTableController;
class AppDropdown;
class AppTextField;
class AppTickBox;
}

namespace vm {

class AppStoreForm;
class AppWeighingForm;
class DocErrorPanel;
class DocsConcreteProdIncomePageController;
class PageRegistry;
class Services;
class WidgetMoveDialogs;

// The production receipt page: the vehicle and weighing cards on the left,
// the document and its boxes in the middle, the production store and the
// extra fields on the right. Built once; every field follows the controller.
class DocsConcreteProdIncomePage final : public QWidget {
public:
    static constexpr int kStackBelowWidth = 1100;

    DocsConcreteProdIncomePage(DocsConcreteProdIncomePageController &controller, Services &services,
                               std::function<void()> close, QWidget *parent = nullptr);
    ~DocsConcreteProdIncomePage() override;

    // The named fields, for tests and the screens.
    struct Fields {
        vw::AppDropdown *transport = nullptr, *trailer = nullptr, *driver = nullptr;
        vw::AppDropdown *shift = nullptr, *weigher = nullptr, *fond = nullptr, *agn = nullptr;
        vw::AppDropdown *material = nullptr, *equipment = nullptr, *techoper = nullptr, *hStoperIn = nullptr;
        vw::AppDropdown *prodOrder = nullptr, *prodOrderIn = nullptr, *tare = nullptr;
        AppStoreForm *hStore = nullptr, *pStore = nullptr;
        AppWeighingForm *weights = nullptr;
        QWidget *bruttoField = nullptr, *taraField = nullptr;
        vw::AppTextField *docDate = nullptr, *docNum = nullptr, *comment = nullptr;
        vw::AppTickBox *switchToBox = nullptr;
        vw::AppButton *apply = nullptr, *ok = nullptr, *adminEdit = nullptr, *history = nullptr, *rfid = nullptr;
        vw::AppCard *boxCard = nullptr;
        QLabel *boxTitle = nullptr;
        vw::AppTable *boxTable = nullptr;
        vw::AppButton *addBox = nullptr, *addBoxes = nullptr;
        QLabel *identity = nullptr;
        vw::AppButton *printLabels = nullptr, *boxEdit = nullptr, *boxEditDone = nullptr, *bindJournal = nullptr;
        QWidget *prodOrderInRow = nullptr, *commentRow = nullptr;
        QLabel *prodOrderCaption = nullptr;
        DocErrorPanel *errors = nullptr;
    };
    const Fields &fields() const { return m_f; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildLeft(Services &services);
    QWidget *buildMiddle(Services &services);
    std::vector<QWidget *> buildHeaderActions();
    QWidget *buildRight();
    void refresh();
    void refreshBoxes();

    DocsConcreteProdIncomePageController &m_c;
    Fields m_f;
    QBoxLayout *m_columns = nullptr;
    std::unique_ptr<vw::AppTableController> m_boxTable;
    std::unique_ptr<WidgetMoveDialogs> m_dialogs;
    std::function<void()> m_refreshMarks;
    std::vector<Subscription> m_subscriptions;
};

// Registers the page under "/docs_concrete_prod_income".
void registerProdIncomePage(PageRegistry &pages);

} // namespace vm
