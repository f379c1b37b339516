#pragma once

#include "ui/page/move_core/move_page_view.h"

#include <functional>
#include <utility>
#include <vector>

namespace vm {

class AppStoreForm;
class DocsConcreteInmovePageController;

// The internal movement page: vehicle and weights on the left, the two
// stores, the load and its boxes in the middle, the extra fields on the
// right. Built once; every field follows the controller.
class DocsConcreteInmovePage final : public MovePageView {
public:
    DocsConcreteInmovePage(DocsConcreteInmovePageController &controller, Services &services,
                           std::function<void()> close, QWidget *parent = nullptr);
    ~DocsConcreteInmovePage() override;

    struct Fields : move_view::SharedFields {
        vw::AppDropdown *lot = nullptr, *party = nullptr;
        vw::AppDropdown *prodOrder = nullptr, *prodOrderOut = nullptr;
        AppStoreForm *storeFrom = nullptr, *storeTo = nullptr;
        // «Операция отправления» and «Операция получения»: always disabled.
        vw::AppDropdown *stoperFrom = nullptr, *stoperTo = nullptr;
        QWidget *prodOrderRow = nullptr, *prodOrderOutRow = nullptr;
        // The box card's add row: "Добавить ящики", the barcode field and
        // "Всё равно добавить"; kept in place but not drawn while boxes
        // cannot be changed.
        QWidget *boxControls = nullptr;
        vw::AppButton *addBoxes = nullptr, *forceAdd = nullptr;
        vw::AppTextField *barcode = nullptr;
        QWidget *barcodeClear = nullptr;
        // Header action: the box edit button and its end.
        vw::AppButton *boxEdit = nullptr, *boxEditClose = nullptr;
    };
    const Fields &fields() const { return m_f; }

protected:
    // Keys that reach the box card from inside it feed the barcode field.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void refresh() override;

private:
    QWidget *buildMiddle();
    QWidget *buildBoxCard();
    QWidget *buildRight();
    std::vector<QWidget *> buildHeader();
    void refreshBoxes();
    void refreshHeader();
    // The weighing form again when box mode or the unknown box weight changed.
    void refreshWeighing();

    DocsConcreteInmovePageController &m_c;
    Services &m_services;
    Fields m_f;
    QWidget *m_weightHolder = nullptr;
    std::pair<bool, bool> m_weighingShape{false, false};
};

// Registers the page under "/docs_concrete_inmove".
void registerInmovePage(PageRegistry &pages);

} // namespace vm
