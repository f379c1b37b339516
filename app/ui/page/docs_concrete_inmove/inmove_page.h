#pragma once

#include "utils/obs.h"

#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QBoxLayout;
class QLabel;

namespace vw {
class AppButton;
class AppTable;
class AppCard;
class AppDropdown;
class AppTextField;
class AppTickBox;
}

namespace vm {

class AppStoreForm;
class AppWeighingForm;
class DocErrorPanel;
class DocsConcreteInmovePageController;
class PageRegistry;
class Services;

// The internal movement page: vehicle and weights on the left, the two
// stores, the load and its boxes in the middle, the extra fields on the
// right. Built once; every field follows the controller.
class DocsConcreteInmovePage final : public QWidget {
public:
    static constexpr int kStackBelowWidth = 1100;

    DocsConcreteInmovePage(DocsConcreteInmovePageController &controller, Services &services,
                           std::function<void()> close, QWidget *parent = nullptr);
    ~DocsConcreteInmovePage() override;

    struct Fields {
        vw::AppDropdown *transport = nullptr, *trailer = nullptr, *driver = nullptr;
        vw::AppDropdown *shift = nullptr, *weigher = nullptr, *lot = nullptr, *material = nullptr;
        vw::AppDropdown *party = nullptr, *agn = nullptr, *fond = nullptr, *tare = nullptr;
        vw::AppDropdown *prodOrder = nullptr, *prodOrderOut = nullptr;
        AppStoreForm *storeFrom = nullptr, *storeTo = nullptr;
        QWidget *bruttoField = nullptr, *taraField = nullptr;
        vw::AppTextField *docNum = nullptr, *docDate = nullptr, *comment = nullptr;
        QWidget *commentRow = nullptr, *prodOrderRow = nullptr, *prodOrderOutRow = nullptr;
        vw::AppTickBox *switchToBox = nullptr;
        vw::AppButton *apply = nullptr, *adminEdit = nullptr;
        vw::AppCard *boxCard = nullptr;
        QLabel *boxTitle = nullptr;
        vw::AppTable *boxTable = nullptr;
        // The box card's add row: "Добавить ящики", the barcode field and
        // "Всё равно добавить"; kept in place but not drawn while boxes
        // cannot be changed.
        QWidget *boxControls = nullptr;
        vw::AppButton *addBoxes = nullptr, *forceAdd = nullptr;
        vw::AppTextField *barcode = nullptr;
        QWidget *barcodeClear = nullptr;
        // Header actions: the identity card and the box edit button.
        QLabel *identity = nullptr;
        vw::AppButton *boxEdit = nullptr, *boxEditClose = nullptr;
        AppWeighingForm *weighing = nullptr;
        DocErrorPanel *errors = nullptr;
    };
    const Fields &fields() const { return m_f; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Keys that reach the box card from inside it feed the barcode field.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildMiddle();
    QWidget *buildBoxCard();
    QWidget *buildRight();
    std::vector<QWidget *> buildHeader();
    void refresh();
    void refreshBoxes();
    void refreshHeader();
    // The weighing form again when box mode or the unknown box weight changed.
    void refreshWeighing();

    DocsConcreteInmovePageController &m_c;
    Services &m_services;
    Fields m_f;
    QWidget *m_weightHolder = nullptr;
    std::pair<bool, bool> m_weighingShape{false, false};
    QBoxLayout *m_columns = nullptr;
    std::function<void()> m_refreshMarks;
    std::vector<Subscription> m_subscriptions;
};

// Registers the page under "/docs_concrete_inmove".
void registerInmovePage(PageRegistry &pages);

} // namespace vm
