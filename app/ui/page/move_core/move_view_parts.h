#pragma once

// Widgets both move pages build alike: titled cards, dropdowns over model
// lists, the vehicle card with its reader marks and the weighing form.

#include "ui/page/doc_core/doc_errors.h"
#include "ui/page/doc_core/vehicle_view_parts.h"
#include "ui/widget/model_variant.h"
#include "utils/obs.h"
#include "vorn_widgets/widgets/dropdown_logic.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace vw {
class AppButton;
class AppCard;
class AppDropdown;
class AppDropdownContent;
class AppTextField;
class AppTickBox;
}

namespace vm {

class AppIntroduceController;
class AppWeighingForm;
class DocErrorPanel;
class MovePageBase;
class Services;
struct TechModel;

namespace move_view {

QLabel *cardTitle(const QString &text);
// A raised card with a bold title line (an action at its end) over the children.
vw::AppCard *card(const QString &title, std::vector<QWidget *> children, QWidget *header = nullptr,
                  QLabel **titleOut = nullptr);
using doc_view::readMark;
// The grey "Srv: 12 Local: 3" card an administrator sees beside the title;
// it follows the document's ids as they are stored.
QLabel *identityCard(MovePageBase &page, std::vector<Subscription> &subscriptions, const QString &objectName);
using doc_view::techItems;

// Items shown by one text of the model.
template <typename Model>
vw::DropdownItems items(const std::vector<Model> &list, std::function<QString(const Model &)> text)
{
    vw::DropdownItems out;
    out.items = variantsOf(list);
    out.label = [text](const QVariant &v) {
        const auto m = modelOf<Model>(v);
        return m ? text(*m) : QString();
    };
    out.equals = sameId<Model>;
    return out;
}

vw::AppDropdownContent *dropdown(const QString &title, vw::DropdownItems items, QVariant value,
                                 std::function<void(const QVariant &)> onChanged, bool required,
                                 std::vector<QWidget *> suffix = {}, bool clear = false);
QHBoxLayout *pair(QWidget *a, QWidget *b);
// Lets a long caption of a field row break into lines instead of being cut:
// the row's one-line caption gives way to a label that wraps and keeps the
// line breaks of its text. The label, whose text the page may change.
QLabel *wrapCaption(QWidget *row);

struct VehicleTitles {
    QString card, transport, trailer, driver;
};
struct VehicleCard {
    vw::AppCard *card = nullptr;
    vw::AppDropdown *transport = nullptr, *trailer = nullptr, *driver = nullptr;
    vw::AppButton *rfid = nullptr;   // none without a reader
    // Shows each reader mark by its field's input type again (a dropdown
    // shows its end actions whenever it is enabled).
    std::function<void()> refreshMarks;
};
// Vehicle, trailer and driver following the page (a read sets all three).
VehicleCard vehicleCard(MovePageBase &page, std::vector<Subscription> &subscriptions, const VehicleTitles &titles);
// Gross, tare and net bound to the page.
// In box mode the boxes give all three weights (no net computed), and a
// weight some box lacks is shown with " + ?" after it.
AppWeighingForm *weighingForm(MovePageBase &page, Services &services, bool manualInput, bool boxMode = false,
                              bool unknownBoxWeight = false);

// How a page runs a task a tap starts.
using Run = std::function<void(QCoro::Task<>)>;

// The body of a page: the error panel (following the page's errors) over
// the columns.
struct PageFrame {
    QWidget *body = nullptr;
    QVBoxLayout *column = nullptr;
    QBoxLayout *columns = nullptr;   // stacked on a narrow window
    DocErrorPanel *errors = nullptr;
};
// What the buttons of the error panel do on a page that offers them: the
// action, whether it has done its work (its button then stays disabled) and
// the marks to follow. A page without them shows the rows without the
// missing-registry row.
struct ErrorActions {
    std::function<void(DocErrorAction)> run;
    std::function<bool(DocErrorAction)> spent;
    std::vector<Obs<bool> *> marks;
};
PageFrame frame(MovePageBase &page, std::vector<Subscription> &subscriptions, ErrorActions actions = {});
// Lays the frame into `view` inside the modal with the title and the status flow.
void wrap(QWidget *view, MovePageBase &page, const PageFrame &frame, const QString &title, Run run,
          std::function<void()> close, Services &services, std::vector<QWidget *> headerActions = {});
// Calls `again` whenever the shared state the page shows changes.
void followState(MovePageBase &page, std::vector<Subscription> &subscriptions, const std::function<void()> &again);

// The extra fields both pages show in their right column.
struct ExtraTitles {
    QString date, tare, bruttoTime, taraTime;
};
struct ExtraRows {
    QWidget *switchToBoxRow = nullptr;   // only in the mixed box mode
    vw::AppTickBox *switchToBox = nullptr;
    QWidget *introduce = nullptr, *date = nullptr, *number = nullptr, *tare = nullptr;
    QWidget *bruttoTime = nullptr, *taraTime = nullptr;
    vw::AppTextField *docDate = nullptr, *docNum = nullptr;
    vw::AppDropdown *tareField = nullptr;
    vw::AppButton *adminEdit = nullptr;
};
ExtraRows extraRows(MovePageBase &page, AppIntroduceController &introduce, std::vector<Subscription> &subscriptions,
                    const ExtraTitles &titles, Run run);

// Empties a box table and puts the heads in its first row.
QGridLayout *resetTable(QWidget *table, const QStringList &heads);

} // namespace move_view
} // namespace vm
