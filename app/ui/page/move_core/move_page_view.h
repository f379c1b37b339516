#pragma once

// The view both move pages build on: the frame whose columns stack on a
// narrow window, the shared fields and the cards and rows both pages show
// alike. A page passes its texts and adds its own fields; what it shows
// differently is said by the arguments, never by a copy.

#include "domain/enums/doc_statuses.h"
#include "ui/page/move_core/move_view_parts.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <variant>
#include <vector>

class QLayout;

namespace vw {
class AppTable;
}

namespace vm {

class AppWeighingForm;
class PageController;
class PageRegistry;
class RouteArgs;
struct MaterialModel;
struct MovePageLinks;

namespace move_view {

// The named fields both pages have, for tests and the screens.
struct SharedFields {
    vw::AppDropdown *transport = nullptr, *trailer = nullptr, *driver = nullptr;
    vw::AppButton *rfid = nullptr;   // none without a reader
    vw::AppDropdown *shift = nullptr, *weigher = nullptr, *material = nullptr, *agn = nullptr, *fond = nullptr;
    vw::AppDropdown *tare = nullptr;
    AppWeighingForm *weighing = nullptr;
    QWidget *bruttoField = nullptr, *taraField = nullptr;
    vw::AppTextField *docNum = nullptr, *docDate = nullptr, *comment = nullptr;
    QWidget *commentRow = nullptr;
    vw::AppTickBox *switchToBox = nullptr;
    vw::AppButton *apply = nullptr, *adminEdit = nullptr;
    vw::AppCard *boxCard = nullptr;
    QLabel *boxTitle = nullptr;
    vw::AppTable *boxTable = nullptr;
    QLabel *identity = nullptr;
    DocErrorPanel *errors = nullptr;
};

// What the state of the page allows its fields, read once per refresh.
struct Access {
    DocStatuses status = DocStatuses::draft;
    bool closed = false;
    bool admin = false;      // an administrator's correction is under way
    bool readonly = false;
    bool editable = false;   // writable, and open or being corrected
    bool draft = false;      // editable and a draft
    bool weighable = false;  // writable, and in work or being corrected
    bool applyShown = false; // writable and not closed, or being corrected
    // A correction may change the driver and the tare only of a document
    // kept in a shift journal: a registry is what lists them.
    bool adminVehicle = false;
};
Access access(const MovePageBase &page);

// A half of the document card: fields and rows of fields, top to bottom.
using HalfItem = std::variant<QWidget *, QLayout *>;

} // namespace move_view

class MovePageView : public QWidget {
public:
    static constexpr int kStackBelowWidth = 1100;

protected:
    MovePageView(MovePageBase &page, const QString &objectName, move_view::ErrorActions errorActions,
                 QWidget *parent);

    void resizeEvent(QResizeEvent *event) override;
    // Shows the fields as the page's state allows them.
    virtual void refresh() = 0;

    // The vehicle card (its fields into `f`) over the weight card holding
    // what `weightContent` makes once the vehicle card is built.
    QWidget *leftColumn(move_view::SharedFields &f, const move_view::VehicleTitles &titles,
                        const QString &weightTitle, const std::function<QWidget *()> &weightContent);
    // The gross, tare and net form bound to the page, taken into `f`.
    AppWeighingForm *weighing(move_view::SharedFields &f, Services &services, bool manualInput, bool boxMode = false,
                              bool unknownBoxWeight = false);
    // The shift and weigher fields, following the page.
    struct ShiftWeigher {
        vw::AppDropdownContent *shift = nullptr, *weigher = nullptr;
    };
    ShiftWeigher shiftAndWeigher(move_view::SharedFields &f, const QString &shiftTitle, const QString &weigherTitle);
    // The material field over `list` (searched by name), following the page.
    vw::AppDropdownContent *materialField(move_view::SharedFields &f, const QString &title,
                                          const Obs<std::vector<MaterialModel>> &list);
    // The document card: the two halves side by side over the weight comment.
    QWidget *documentCard(move_view::SharedFields &f, const QString &title, std::vector<move_view::HalfItem> left,
                          std::vector<move_view::HalfItem> right);
    // The apply button (its label follows the correction in refreshShared).
    vw::AppButton *applyButton(move_view::SharedFields &f, std::function<QCoro::Task<>()> onApply,
                               const QString &objectName);
    // The document card over the box card over the buttons at the end.
    QWidget *middleColumn(QWidget *documentCard, QWidget *boxCard, std::vector<QWidget *> buttons);
    // A column of the page: the widgets top to bottom, then `end`.
    static QWidget *stack(std::vector<QWidget *> widgets, QLayout *end = nullptr);
    // The extra rows, taken into `f`.
    struct Extra {
        move_view::ExtraRows rows;
        // The rows in the card's order: the box switch, the posting,
        // `afterPosting`, the date, number, tare and times,
        // `beforeAdminEdit`, the administrator's button.
        std::vector<QWidget *> ordered(std::vector<QWidget *> afterPosting = {},
                                       std::vector<QWidget *> beforeAdminEdit = {}) const;
    };
    Extra extraRows(move_view::SharedFields &f, const move_view::ExtraTitles &titles);
    // Lays the frame into the page's modal and follows the shared state.
    void finish(const QString &title, std::function<void()> close, Services &services,
                std::vector<QWidget *> headerActions);
    // The fields both pages enable alike.
    void refreshShared(const move_view::SharedFields &f, const move_view::Access &a);

    // The dropdown shows the observed value whenever it changes.
    template <typename T>
    void follow(vw::AppDropdown *field, Obs<T> &value)
    {
        m_subscriptions.push_back(value.subscribe([field](const T &v) { setDropdownValue(field, variantOf(v)); }));
    }
    move_view::Run runner();

    move_view::PageFrame m_frame;
    std::function<void()> m_refreshMarks;
    std::vector<Subscription> m_subscriptions;

private:
    static void setDropdownValue(vw::AppDropdown *field, const QVariant &value);

    MovePageBase &m_page;
};

// Registers a move page under `route`: its controller from the route's
// context, its view over that controller.
void registerMovePage(PageRegistry &pages, const QString &route,
                      std::function<std::unique_ptr<PageController>(const MovePageLinks &, const RouteArgs &)> makeController,
                      std::function<QWidget *(PageController &, Services &, std::function<void()> close)> makeView);

template <typename Controller, typename View>
void registerMovePage(PageRegistry &pages, const QString &route)
{
    registerMovePage(
        pages, route,
        [](const MovePageLinks &links, const RouteArgs &args) -> std::unique_ptr<PageController> {
            return std::make_unique<Controller>(links, args);
        },
        [](PageController &controller, Services &services, std::function<void()> close) -> QWidget * {
            return new View(static_cast<Controller &>(controller), services, std::move(close));
        });
}

} // namespace vm
