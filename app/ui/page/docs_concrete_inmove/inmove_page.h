#pragma once

#include "utils/obs.h"

#include <QWidget>

#include <functional>
#include <vector>

class QBoxLayout;
class QLabel;

namespace vw {
class AppButton;
class AppCard;
class AppDropdown;
class AppTextField;
class AppTickBox;
}

namespace vm {

class AppStoreForm;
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
        QWidget *boxTable = nullptr;
        DocErrorPanel *errors = nullptr;
    };
    const Fields &fields() const { return m_f; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildMiddle();
    QWidget *buildRight();
    void refresh();
    void refreshBoxes();

    DocsConcreteInmovePageController &m_c;
    Fields m_f;
    QBoxLayout *m_columns = nullptr;
    std::function<void()> m_refreshMarks;
    std::vector<Subscription> m_subscriptions;
};

// Registers the page under "/docs_concrete_inmove".
void registerInmovePage(PageRegistry &pages);

} // namespace vm
