/*
 * Builds the widgets that move pages share and binds them to a MovePageBase: each dropdown takes
 * its first value from the page, hands choices back through the page's handlers and then follows
 * the observed selection. A page's view first calls the builders, which put raw pointers into its
 * SharedFields and subscriptions into m_subscriptions. It then calls finish, which lays out the
 * frame and arranges for refresh to run on state changes. On a refresh, access condenses the
 * page's state into flags and refreshShared applies them to the fields. registerMovePage ties a
 * route to the two factories that make the controller and the view.
 */
#include "ui/page/move_core/move_page_view.h"

#include "ui/page/doc_core/weight_comment_field.h"
#include "ui/page/move_core/move_page.h"
#include "ui/router/navigator.h"
#include "ui/widget/app_button_tr.h"
#include "ui/widget/app_weighing_form.h"
#include "ui/widget/rewriting_gate.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include "vorn_widgets/widgets/app_tick_box.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vm {

using namespace vw;

namespace move_view {

// Takes one snapshot of the page's state, so that all fields in a refresh are decided on the same
// values. For a writable closed document under correction, editable and weighable come out true
// and draft false; without the correction all three are false.
Access access(const MovePageBase &page)
{
    Access a;
    a.status = page.status.value();
    a.closed = a.status == DocStatuses::closed;
    a.admin = page.isAdminEdit();
    a.readonly = page.readonly();
    a.editable = !a.readonly && (!a.closed || a.admin);
    // Builds on editable, so a readonly draft does not count as a draft here.
    a.draft = a.editable && a.status == DocStatuses::draft;
    a.weighable = !a.readonly && (a.status == DocStatuses::inWork || a.admin);
    a.applyShown = (page.isNotClosed.value() && !a.readonly) || a.admin;
    // Narrower than admin: correcting a document outside a journal leaves this false, and
    // refreshShared then keeps the tare of a closed document locked although editable is true.
    a.adminVehicle = a.admin && page.journalBound();
    return a;
}

} // namespace move_view

MovePageView::MovePageView(MovePageBase &page, const QString &objectName, move_view::ErrorActions errorActions,
                           QWidget *parent)
    : QWidget(parent), m_page(page)
{
    setObjectName(objectName);
    m_frame = move_view::frame(page, m_subscriptions, std::move(errorActions));
}

// Chooses the direction anew on each resize: at 1099 pixels the columns stack, at 1100 they stand
// side by side. It relies on m_frame.columns, which the constructor sets.
void MovePageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_frame.columns->setDirection(width() < kStackBelowWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// The returned function captures the page and not the view, so tasks are spawned on the page's
// life() and the page must outlive every copy of the function.
move_view::Run MovePageView::runner()
{
    MovePageBase *c = &m_page;
    return [c](QCoro::Task<> task) { c->life().spawn(std::move(task)); };
}

// Called by the follow template, which leaves the header itself with no call on the dropdown's
// class.
void MovePageView::setDropdownValue(AppDropdown *field, const QVariant &value)
{
    field->setValue(value);
}

// Must run before the first refreshShared, which calls m_refreshMarks unconditionally: an empty
// std::function would throw. The vehicle fields are in `f` before weightContent is called, so that
// callback may use them.
QWidget *MovePageView::leftColumn(move_view::SharedFields &f, const move_view::VehicleTitles &titles,
                                  const QString &weightTitle, const std::function<QWidget *()> &weightContent)
{
    const move_view::VehicleCard vehicles = move_view::vehicleCard(m_page, m_subscriptions, titles);
    f.transport = vehicles.transport;
    f.trailer = vehicles.trailer;
    f.driver = vehicles.driver;
    f.rfid = vehicles.rfid;
    m_refreshMarks = vehicles.refreshMarks;
    QWidget *weightCard = move_view::card(weightTitle, {weightContent()});
    return stack({vehicles.card, weightCard});
}

AppWeighingForm *MovePageView::weighing(move_view::SharedFields &f, Services &services, bool manualInput, bool boxMode,
                                        bool unknownBoxWeight)
{
    f.weighing = move_view::weighingForm(m_page, services, manualInput, boxMode, unknownBoxWeight);
    f.bruttoField = f.weighing->bruttoField();
    f.taraField = f.weighing->taraField();
    return f.weighing;
}

// The choices are read once, when the dropdowns are built; afterwards only the selected values are
// followed. A change the page makes to its own selection therefore reaches the field through the
// subscription.
MovePageView::ShiftWeigher MovePageView::shiftAndWeigher(move_view::SharedFields &f, const QString &shiftTitle,
                                                         const QString &weigherTitle)
{
    MovePageBase *c = &m_page;
    ShiftWeigher out;
    out.shift = move_view::dropdown(
        shiftTitle,
        move_view::items<WorkShiftModel>(c->workShiftList.value(),
                                         [](const WorkShiftModel &s) { return QString::number(s.shiftNumb); }),
        variantOf(c->selectedWorkShift.value()),
        [c](const QVariant &v) { c->onWorkShiftSelected(modelOf<WorkShiftModel>(v)); }, true);
    out.weigher = move_view::dropdown(
        weigherTitle, move_view::items<PersonModel>(c->weigherList, [](const PersonModel &p) { return p.name; }),
        variantOf(c->selectedWeigher.value()), [c](const QVariant &v) { c->onWeigherSelected(modelOf<PersonModel>(v)); },
        false);
    f.shift = out.shift->dropdown();
    f.weigher = out.weigher->dropdown();
    follow(f.shift, c->selectedWorkShift);
    follow(f.weigher, c->selectedWeigher);
    return out;
}

AppDropdownContent *MovePageView::materialField(move_view::SharedFields &f, const QString &title,
                                                const Obs<std::vector<MaterialModel>> &list)
{
    MovePageBase *c = &m_page;
    // The search keeps this address instead of a copy of the list, so `list` must live as long as
    // the dropdown can search.
    const Obs<std::vector<MaterialModel>> *offered = &list;
    DropdownItems materials =
        move_view::items<MaterialModel>(list.value(), [](const MaterialModel &m) { return m.matname; });
    // Reads the list afresh on each search, so it finds materials that arrived after the field was
    // built. A name matches when it contains the text anywhere, whatever the case: "san" finds
    // "Quartz Sand". An empty text matches every name.
    materials.find = [offered](QString search) -> QCoro::Task<std::vector<QVariant>> {
        std::vector<MaterialModel> found;
        for (const MaterialModel &m : offered->value()) {
            if (m.matname.contains(search, Qt::CaseInsensitive))
                found.push_back(m);
        }
        co_return variantsOf(found);
    };
    auto *material =
        move_view::dropdown(title, std::move(materials), variantOf(c->selectedMaterial.value()),
                            [c](const QVariant &v) { c->onMaterialSelected(modelOf<MaterialModel>(v)); }, true);
    f.material = material->dropdown();
    follow(f.material, c->selectedMaterial);
    return material;
}

QWidget *MovePageView::documentCard(move_view::SharedFields &f, const QString &title,
                                    std::vector<move_view::HalfItem> left, std::vector<move_view::HalfItem> right)
{
    MovePageBase *c = &m_page;
    const auto half = [](const std::vector<move_view::HalfItem> &items) {
        auto *column = new QVBoxLayout;
        for (const move_view::HalfItem &item : items) {
            // The variant holds a widget or a layout, and get_if yields null for a layout, which
            // makes the std::get in the other branch certain to succeed.
            if (QWidget *const *widget = std::get_if<QWidget *>(&item))
                column->addWidget(*widget);
            else
                column->addLayout(std::get<QLayout *>(item));
        }
        return column;
    };
    auto *halves = new QWidget;
    auto *grid = new QHBoxLayout(halves);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    QVBoxLayout *leftHalf = half(left);
    QVBoxLayout *rightHalf = half(right);
    // Takes up the spare height when the left half is taller, keeping the right half's fields at
    // the top instead of spread out.
    rightHalf->addStretch(1);
    grid->addLayout(leftHalf, 1);
    grid->addLayout(rightHalf, 1);
    auto *comment =
        doc_view::weightCommentField(c->weightComment.value(), [c](const QString &t) { c->onWeightCommentChanged(t); });
    f.comment = comment->field();
    f.commentRow = comment;
    m_subscriptions.push_back(doc_view::followWeightComment(f.comment, c->weightComment));
    return move_view::card(title, {halves, comment});
}

// The validity read here is only the starting state; refreshShared sets it again, along with the
// visibility and the label.
AppButton *MovePageView::applyButton(move_view::SharedFields &f, std::function<QCoro::Task<>()> onApply,
                                     const QString &objectName)
{
    f.apply = new AppButton(AppButtonTr::apply(m_page.isValid.value(), std::move(onApply)));
    f.apply->setObjectName(objectName);
    return f.apply;
}

QWidget *MovePageView::middleColumn(QWidget *documentCard, QWidget *boxCard, std::vector<QWidget *> buttons)
{
    auto *buttonRow = new QHBoxLayout;
    // The stretch comes before the buttons and pushes them to the end of the row.
    buttonRow->addStretch(1);
    for (QWidget *button : buttons)
        buttonRow->addWidget(button);
    return stack({documentCard, boxCard}, buttonRow);
}

QWidget *MovePageView::stack(std::vector<QWidget *> widgets, QLayout *end)
{
    auto *stacked = new QWidget;
    auto *column = new QVBoxLayout(stacked);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (QWidget *widget : widgets)
        column->addWidget(widget);
    if (end)
        column->addLayout(end);
    return stacked;
}

// Copies the row widgets that refreshShared needs into `f`, so this must come before the first
// refresh. The move_view:: prefix is required, since the member's own name hides the free
// function.
MovePageView::Extra MovePageView::extraRows(move_view::SharedFields &f, const move_view::ExtraTitles &titles)
{
    Extra out;
    out.rows = move_view::extraRows(m_page, m_page.introduceController(), m_subscriptions, titles, runner());
    f.switchToBox = out.rows.switchToBox;
    f.docDate = out.rows.docDate;
    f.docNum = out.rows.docNum;
    f.tare = out.rows.tareField;
    f.adminEdit = out.rows.adminEdit;
    return out;
}

std::vector<QWidget *> MovePageView::Extra::ordered(std::vector<QWidget *> afterPosting,
                                                    std::vector<QWidget *> beforeAdminEdit) const
{
    std::vector<QWidget *> out;
    // The switch row may be null and is then left out; the other rows are added without a check.
    // With no switch and no additions the result has seven widgets, from the posting to the
    // administrator's button.
    if (rows.switchToBoxRow)
        out.push_back(rows.switchToBoxRow);
    out.push_back(rows.introduce);
    out.insert(out.end(), afterPosting.begin(), afterPosting.end());
    for (QWidget *w : {rows.date, rows.number, rows.tare, rows.bruttoTime, rows.taraTime})
        out.push_back(w);
    out.insert(out.end(), beforeAdminEdit.begin(), beforeAdminEdit.end());
    out.push_back(rows.adminEdit);
    return out;
}

// Call it last, from the derived class, once all shared fields exist: the callback registered here
// runs the virtual refresh, which works on those fields.
void MovePageView::finish(const QString &title, std::function<void()> close, Services &services,
                          std::vector<QWidget *> headerActions)
{
    move_view::wrap(this, m_page, m_frame, title, runner(), std::move(close), services, std::move(headerActions));
    move_view::followState(m_page, m_subscriptions, [this] { refresh(); });
}

// Apart from switchToBox, every field used here must have been built, as the pointers are not
// checked.
void MovePageView::refreshShared(const move_view::SharedFields &f, const move_view::Access &a)
{
    const bool adminVehicle = a.adminVehicle;
    const MovePageBase &c = m_page;
    f.transport->setEnabledState(a.editable);
    f.trailer->setEnabledState(a.editable);
    f.driver->setEnabledState(a.draft || adminVehicle);
    f.shift->setEnabledState(a.draft);
    m_refreshMarks();
    // The weigher is shown but can't be chosen by hand in any state.
    f.weigher->setEnabledState(false);
    f.tare->setEnabledState(!a.readonly && (!a.closed || adminVehicle));
    f.docNum->setEnabled(a.admin);
    if (f.switchToBox)
        f.switchToBox->setChangeable(a.editable);
    f.comment->setEnabled(a.status == DocStatuses::inWork || a.admin);
    f.commentRow->setVisible(c.isWeightCommentRequired.value());
    f.apply->setVisible(a.applyShown);
    f.apply->setActionEnabled(c.isValid.value());
    // Set on each refresh in both cases, so the usual label returns when a correction ends. The
    // button description made here with an empty action serves only for its text.
    f.apply->setLabel(a.admin ? QStringLiteral("Применить изменения") : AppButtonTr::apply(true, {}).text);
    // Offered only to an administrator on a writable closed document, and hidden while the
    // correction it leads to is under way.
    f.adminEdit->setVisible(c.isAdmin && a.closed && !a.readonly && !a.admin);
    enableUnlessRewriting(*f.adminEdit, !c.signDel.value() && !c.postingBlocksEditing() && !c.isBoxEdit.value(),
                          rewritingNow(m_page.introduceController().rewriting()));
}

// The two factories must agree on the controller's type, because the view's factory gets it as a
// plain PageController. The template overload ensures this by using one Controller for both the
// creation and the static_cast.
void registerMovePage(PageRegistry &pages, const QString &route,
                      std::function<std::unique_ptr<PageController>(const MovePageLinks &, const RouteArgs &)> makeController,
                      std::function<QWidget *(PageController &, Services &, std::function<void()> close)> makeView)
{
    pages.add(route, PageBinding{.makeController = [makeController](const RouteContext &context) {
                                     return makeController(MovePageLinks::of(context), context.args);
                                 },
                                 .makeView = [makeView](PageController *controller, const RouteContext &context) {
                                     // The close callback outlives this call, so it captures the
                                     // navigator's address and not the context; the navigator must
                                     // still exist when the page closes.
                                     Navigator *navigator = &context.navigator;
                                     return makeView(*controller, context.services, [navigator] { navigator->pop(); });
                                 }});
}

} // namespace vm
