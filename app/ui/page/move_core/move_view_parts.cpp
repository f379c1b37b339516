/*
 * Builds the widgets that move pages share and ties them to a MovePageBase. A widget takes its
 * first value from the page while it is built, later changes reach it through subscriptions
 * appended to the caller's vector, and input goes back by calling the page's handlers. The
 * closures hold plain pointers to the page and mostly to the widgets too, so the page must outlive
 * them and the subscriptions must end before the widgets go. A page calls frame() first, fills its
 * columns, and hands the same frame to wrap(), which puts it inside the modal.
 */
#include "ui/page/move_core/move_view_parts.h"

#include "ui/page/doc_core/doc_error_panel.h"
#include "ui/page/doc_core/doc_identity.h"
#include "ui/page/move_core/move_page.h"
#include "ui/widget/app_introduce_form.h"
#include "ui/widget/app_weighing_form.h"
#include "ui/widget/modal_wrapper.h"
#include "ui/widget/model_variant.h"
#include "utils/date_format.h"
#include "utils/services.h"
#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include "vorn_widgets/widgets/app_tick_box.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace vm::move_view {

using namespace vw;

QLabel *cardTitle(const QString &text)
{
    auto *label = new QLabel(text);
    // Starts from the label's own font, so only the weight changes and the family and size stay.
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// The title line is a widget of its own, put in front of the given children. A null header leaves
// the title alone on that line, which is how the vehicle card looks without a reader.
AppCard *card(const QString &title, std::vector<QWidget *> children, QWidget *header, QLabel **titleOut)
{
    auto *top = new QWidget;
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel *titleLabel = cardTitle(title);
    // Hands out the label itself, so a caller can change the title later without rebuilding the
    // card.
    if (titleOut)
        *titleOut = titleLabel;
    // Stretch 1 against 0 gives all spare width to the title, which keeps the header at the right
    // edge.
    row->addWidget(titleLabel, 1);
    if (header)
        row->addWidget(header, 0, Qt::AlignRight);
    children.insert(children.begin(), top);
    return new AppCard(CardSetup{.elevation = 2, .children = std::move(children), .spacing = QMargins(8, 8, 8, 8)});
}

AppDropdownContent *dropdown(const QString &title, DropdownItems items, QVariant value,
                             std::function<void(const QVariant &)> onChanged, bool required, std::vector<QWidget *> suffix,
                             bool clear)
{
    return new AppDropdownContent(title, DropdownSetup{.items = std::move(items),
                                                       .value = std::move(value),
                                                       .onChanged = std::move(onChanged),
                                                       .required = required,
                                                       .showClearButton = clear,
                                                       .suffixActions = std::move(suffix)});
}

// Both widgets get stretch 1 and so share the width evenly. The layout comes back without a
// parent: the caller has to add it to another layout, and only then do the two widgets get their
// parent.
QHBoxLayout *pair(QWidget *a, QWidget *b)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(a, 1);
    row->addWidget(b, 1);
    return row;
}

// Finds the caption by its object name. The result may be null when the row has no such label, and
// it is the untouched caption when that label sits in no layout, so a caller must check before
// using it.
QLabel *wrapCaption(QWidget *row)
{
    auto *caption = row->findChild<QLabel *>(QStringLiteral("vw.caption"));
    if (!caption || !caption->parentWidget() || !caption->parentWidget()->layout())
        return caption;
    auto *lines = new QLabel(caption->text());
    lines->setObjectName(QStringLiteral("vm.wrappedCaption"));
    // Plain text keeps the line breaks and shows any markup characters literally.
    lines->setTextFormat(Qt::PlainText);
    lines->setWordWrap(true);
    // Ignored drops the text's own width from the layout's reckoning. A long caption then cannot
    // widen the row; it takes the width the row has and wraps within it.
    lines->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The font and colour are set on this label directly, so they have to be applied again when
    // the theme changes.
    followThemeAndLanguage(lines, [lines] {
        const TextStyle style = theme().getCaptionTextStyle();
        lines->setFont(style.font());
        QPalette pal = lines->palette();
        pal.setColor(QPalette::WindowText, style.color);
        lines->setPalette(pal);
    });
    // The cast is unchecked: the caption's parent must be laid out by a QBoxLayout.
    auto *column = static_cast<QBoxLayout *>(caption->parentWidget()->layout());
    // Inserting at the caption's own index puts the new label exactly where the caption stood: a
    // caption at index 0 moves to 1 and is then hidden. It is not deleted, so pointers to it held
    // elsewhere stay valid.
    column->insertWidget(column->indexOf(caption), lines);
    caption->hide();
    return lines;
}

// Each of the three fields passes a choice to the page's handler and takes its value back from the
// page's observable, so a value set by the page and one picked by hand end up shown the same way.
// The fields' item lists are copied here; a later change of the page's lists does not reach them
// through this function.
VehicleCard vehicleCard(MovePageBase &page, std::vector<Subscription> &subscriptions, const VehicleTitles &titles)
{
    MovePageBase *c = &page;
    VehicleCard out;
    auto *transportMark = readMark();
    auto *transport = dropdown(titles.transport, techItems(c->transportList.value()),
                               variantOf(c->vehicles.transport.value()),
                               [c](const QVariant &v) { c->onTransportSelected(modelOf<TechModel>(v)); }, true,
                               {transportMark});
    auto *trailerMark = readMark();
    auto *trailer = dropdown(titles.trailer, techItems(c->trailerList.value()), variantOf(c->vehicles.trailer.value()),
                             [c](const QVariant &v) { c->onTrailerSelected(modelOf<TechModel>(v)); }, false,
                             {trailerMark}, true);
    DropdownItems drivers = items<DriverModel>(c->driverList, [](const DriverModel &d) { return d.driverfio; });
    drivers.subtitle = [c](const QVariant &v) -> std::optional<QString> {
        return c->driverSubtitle(modelOf<DriverModel>(v));
    };
    drivers.find = [c](QString search) -> QCoro::Task<std::vector<QVariant>> {
        co_return variantsOf(c->onDriverFind(search));
    };
    auto *driverMark = readMark();
    // Built directly rather than through dropdown(), because that helper has no parameter for the
    // tooltip or for notEnabledSuffixActions.
    auto *driver = new AppDropdownContent(titles.driver,
                                          {.items = std::move(drivers),
                                           .value = variantOf(c->vehicles.driver.value()),
                                           .onChanged = [c](const QVariant &v) {
                                               c->onDriverSelected(modelOf<DriverModel>(v));
                                           },
                                           .notEnabledSuffixActions = true,
                                           .required = true,
                                           .suffixActions = {driverMark},
                                           .tooltip = true});
    out.transport = transport->dropdown();
    out.trailer = trailer->dropdown();
    out.driver = driver->dropdown();
    const bool rfid = c->rfidEnabled();
    // With no reader enabled the button stays null, and card() below then gets no header.
    if (rfid) {
        out.rfid = new AppButton(ButtonSetup{.isMaxDence = true,
                                             .onPressedAsync = [c] { return c->onRfidLoadingTap(); },
                                             .prefixIcon = Icon::Refresh,
                                             .textButton = true});
    }
    // Shared ownership, because the list is filled here but read by refreshMarks long after this
    // function has returned.
    auto shows = std::make_shared<std::vector<std::function<void()>>>();
    // Wires one field to its observable. It captures the subscription vector by reference, which
    // holds only because it is called within this function; the closures it stores copy what they
    // need.
    const auto follow = [&subscriptions, rfid, shows](AppDropdown *field, QLabel *mark, auto &obs, auto inputType) {
        // The input type is asked for at each call instead of being remembered. A mark shows only
        // when both conditions hold: an automatic value with the reader disabled shows none, and
        // neither does a value typed by hand with the reader enabled.
        const auto show = [mark, rfid, inputType] { mark->setVisible(rfid && inputType() == InputType::automatic); };
        shows->push_back(show);
        subscriptions.push_back(obs.subscribe([field, show](const auto &value) {
            field->setValue(variantOf(value));
            show();
        }));
        // Sets the mark's first state. The field already got its first value when it was built.
        show();
    };
    follow(out.transport, transportMark, c->vehicles.transport, [c] { return c->vehicles.transportInputType(); });
    follow(out.trailer, trailerMark, c->vehicles.trailer, [c] { return c->vehicles.trailerInputType(); });
    follow(out.driver, driverMark, c->vehicles.driver, [c] { return c->vehicles.driverInputType(); });
    out.card = card(titles.card, {transport, trailer, driver}, out.rfid);
    out.refreshMarks = [shows] {
        for (const auto &show : *shows)
            show();
    };
    return out;
}

// The form receives pointers to the page's own observables, not copies, so both work on the same
// weights and dates and the page must outlive the form.
AppWeighingForm *weighingForm(MovePageBase &page, Services &services, bool manualInput, bool boxMode,
                              bool unknownBoxWeight)
{
    MovePageBase *c = &page;
    WeighingFormSetup form;
    form.labelSuffix = c->dicmountStr;
    form.bruttoRequired = true;
    form.taraRequired = true;
    form.manualInput = manualInput;
    form.values.brutto = &c->brutto;
    form.values.bruttoAuto = &c->scaleBrutto;
    form.values.bruttoDate = &c->bruttoDate;
    form.values.tara = &c->tara;
    form.values.taraAuto = &c->scaleTara;
    form.values.taraDate = &c->taraDate;
    form.values.taraModel = &c->selectedTara;
    form.values.netto = &c->netto;
    form.values.calcNetto = !boxMode;
    // With a dicmountStr of "X" and an unknown box weight the three value suffixes become "X + ?",
    // while labelSuffix above stays "X".
    const QString suffix = c->dicmountStr + (unknownBoxWeight ? QStringLiteral(" + ?") : QString());
    form.values.bruttoSuffix = suffix;
    form.values.taraSuffix = suffix;
    form.values.nettoSuffix = suffix;
    form.values.onWeightChanged = [c] { c->onWeightChanged(); };
    // The handler is a coroutine but the form's callback is a plain call, so the task is handed to
    // the page's life to run.
    form.values.onWeighingChanged = [c] { c->life().spawn(c->onWeighingChanged()); };
    form.values.onTaraWeightChanged = [c](std::optional<double> typed) { c->onTaraWeightChanged(typed); };
    return new AppWeighingForm(std::move(form), services);
}

// Creates the panel and the columns but adds only the panel to the body. The columns layout has no
// parent until wrap() adds it, so a frame that is never wrapped leaves its columns unattached.
PageFrame frame(MovePageBase &page, std::vector<Subscription> &subscriptions, ErrorActions actions)
{
    PageFrame f;
    f.body = new QWidget;
    f.column = new QVBoxLayout(f.body);
    f.column->setContentsMargins(8, 8, 8, 8);
    f.column->setSpacing(8);
    // Only the run callback is copied into the panel; without one a press does nothing.
    f.errors = new DocErrorPanel([run = actions.run](DocErrorAction action) {
        if (run)
            run(action);
    });
    f.column->addWidget(f.errors);
    f.columns = new QBoxLayout(QBoxLayout::LeftToRight);
    f.columns->setSpacing(8);
    DocErrorPanel *errors = f.errors;
    MovePageBase *c = &page;
    const bool withActions = bool(actions.run);
    const auto spent = actions.spent;
    // Rebuilds the whole list from the page's current values on any change instead of patching
    // single rows. Empty texts are skipped, so clearing an error on the page removes its line. The
    // order of the add calls is the order in which the lines reach errorRows.
    const auto refreshErrors = [errors, c, withActions, spent] {
        std::vector<DocErrorLine> lines;
        const auto add = [&lines](DocErrorKind kind, const QString &text) {
            if (!text.isEmpty())
                lines.push_back({kind, text});
        };
        add(DocErrorKind::document, c->docError.value());
        // This one is optional, and an absent value becomes an empty text, which add() drops.
        add(DocErrorKind::sending, c->sendError.value().value_or(QString()));
        add(DocErrorKind::deletion, c->deleteError.value());
        add(DocErrorKind::correction, c->updateError.value());
        add(DocErrorKind::introduce, c->introduceError.value());
        add(DocErrorKind::driverRegistry, c->dreestrSetError.value());
        if (withActions)
            add(DocErrorKind::driverRegistryMissing, c->dreestrMissingMark.value());
        std::vector<DocErrorRow> rows = errorRows(lines, c->isAdmin, c->isSupport);
        // When a spent callback exists it decides the button state both ways, overriding what
        // errorRows set. Without it, and for rows that have no action, that state stays as it was.
        for (DocErrorRow &row : rows) {
            if (spent && row.action != DocErrorAction::none)
                row.actionEnabled = !spent(row.action);
        }
        errors->setRows(std::move(rows));
    };
    // The missing mark is followed even on a page without actions; the refresh then just yields
    // the same rows. sendError needs its own subscription below because its value is an optional
    // rather than a plain QString.
    for (Obs<QString> *text : {&page.docError, &page.deleteError, &page.updateError, &page.introduceError,
                               &page.dreestrSetError, &page.dreestrMissingMark})
        subscriptions.push_back(text->subscribe([refreshErrors](const QString &) { refreshErrors(); }));
    subscriptions.push_back(page.sendError.subscribe([refreshErrors](const auto &) { refreshErrors(); }));
    // A mark adds no text of its own. Its change may alter what spent answers, so the rows have to
    // be built again.
    for (Obs<bool> *mark : actions.marks)
        subscriptions.push_back(mark->subscribe([refreshErrors](bool) { refreshErrors(); }));
    // Shows errors that were already set before the subscriptions existed.
    refreshErrors();
    return f;
}

void wrap(QWidget *view, MovePageBase &page, const PageFrame &frame, const QString &title, Run run,
          std::function<void()> close, Services &services, std::vector<QWidget *> headerActions)
{
    // The panel was added by frame(), so the body reads panel, columns, stretch. The stretch takes
    // the spare height and keeps short content at the top. Call this once for a frame, since the
    // columns layout can have only one parent.
    frame.column->addLayout(frame.columns);
    frame.column->addStretch(1);
    // Read once: the modal gets the lock state as it is now, and a later change shows only when
    // the view is wrapped anew.
    const DocLock lock = page.lock();
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    // Status changes and closing both go through the page. A status change is a coroutine started
    // by run, and onCloseTap receives the leaving step as an argument, so it is the page's handler
    // that gets to call it.
    MovePageBase *c = &page;
    layout->addWidget(new ModalWrapper(
        {.title = title,
         .child = frame.body,
         .scrollable = true,
         .status = &page.status,
         .statusList = &page.statusList,
         .blockedStatuses = &page.disabledStatusList,
         .actions = std::move(headerActions),
         .locked = lock.locked,
         .lockDate = lock.lockDate,
         .onStatusChanged = [c, run](DocStatuses from, DocStatuses to) { run(c->onStatusChanged(from, to)); },
         .closeRoute = [c, leave = std::move(close)] { c->onCloseTap(leave); },
         .services = &services}));
}

void followState(MovePageBase &page, std::vector<Subscription> &subscriptions, const std::function<void()> &again)
{
    // A generic lambda, because the observables below carry different value types and the value
    // itself is not needed. It copies the callback, so the caller's function object may be gone by
    // then. Nothing here merges calls: an action that changes three of these values can call it
    // three times, so the callback must bear repeated calls.
    const auto call = [again](const auto &) { again(); };
    subscriptions.push_back(page.status.subscribe(call));
    subscriptions.push_back(page.isValid.subscribe(call));
    subscriptions.push_back(page.isNotClosed.subscribe(call));
    subscriptions.push_back(page.adminEditActive().subscribe(call));
    subscriptions.push_back(page.isBoxEdit.subscribe(call));
    subscriptions.push_back(page.switchToBox.subscribe(call));
    subscriptions.push_back(page.isWeightCommentRequired.subscribe(call));
    // The edit buttons wait for the posting.
    AppIntroduceController &posting = page.introduceController();
    subscriptions.push_back(posting.introduce.subscribe(call));
    subscriptions.push_back(posting.isIntroduced.subscribe(call));
    subscriptions.push_back(posting.hasError.subscribe(call));
    subscriptions.push_back(posting.isActionStarted.subscribe(call));
    // And for a hard download to end.
    if (posting.rewriting())
        subscriptions.push_back(posting.rewriting()->subscribe(call));
}

// Some conditions are read once while building, such as whether posting is enabled or read-only
// and which icon the date shows; others are read at each tap. If a draft leaves that status, a tap
// on the date does nothing from then on, but the calendar icon stays until the rows are built
// again.
ExtraRows extraRows(MovePageBase &page, AppIntroduceController &introduce, std::vector<Subscription> &subscriptions,
                    const ExtraTitles &titles, Run run)
{
    MovePageBase *c = &page;
    ExtraRows r;
    // Outside this mode both the row and its tick box stay null, and callers must check for that.
    if (c->appBoxMode()) {
        r.switchToBox =
            new AppTickBox({.value = c->switchToBox.value(), .onChanged = [c](bool on) { c->onSwitchToBoxChanged(on); }});
        r.switchToBoxRow = new QWidget;
        auto *line = new QHBoxLayout(r.switchToBoxRow);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(r.switchToBox);
        line->addWidget(new QLabel(QStringLiteral("Ящики (смешанный режим)")), 1);
        // The box only shows the page's value: a click asks for the change.
        AppTickBox *tick = r.switchToBox;
        subscriptions.push_back(c->switchToBox.subscribe([tick](bool on) { tick->setValue(on); }));
    }
    r.introduce = new AppIntroduceForm({.controller = &introduce,
                                        .status = &c->status,
                                        .enabled = !c->isAdminEdit(),
                                        .compact = true,
                                        .readonly = c->readonly()});
    // The field is read-only for typing: a tap starts the page's date task, and the new text
    // returns through the docDateText subscription below.
    auto *date = new AppTextFieldContent(
        titles.date,
        TextFieldSetup{.initialValue = c->docDateText.value(),
                       .onTap = [c, run] { if (c->status.value() == DocStatuses::draft) run(c->onDocDateTap()); },
                       .readOnly = true,
                       .suffixIcon = c->status.value() == DocStatuses::draft ? Icon::Calendar : Icon::None});
    r.date = date;
    r.docDate = date->field();
    r.docDate->setObjectName(QStringLiteral("vm.moveDocDate"));
    // Works like the date, but the tap is held back by the page's read-only state instead of the
    // draft status.
    auto *number = new AppTextFieldContent(
        QStringLiteral("Номер документа"),
        TextFieldSetup{.initialValue = c->docNum.value(),
                       .onTap = [c, run] { if (!c->readonly()) run(c->onDocNumTap()); },
                       .readOnly = true});
    r.number = number;
    r.docNum = number->field();
    DropdownItems tares;
    tares.items = variantsOf(c->taraList.value());
    tares.label = [c](const QVariant &v) { return c->taraToString(modelOf<TaraModel>(v)); };
    tares.subtitle = [](const QVariant &v) -> std::optional<QString> {
        const auto t = modelOf<TaraModel>(v);
        return t ? kDateTimeFormatter.format(t->wDate) : QString();
    };
    tares.equals = sameId<TaraModel>;
    // Searches the page's list as it stands at the time of the search, while the items above are a
    // copy made at build time. A tare matches by its label, ignoring case, or by its formatted
    // date. An empty search matches every tare.
    tares.find = [c](QString search) -> QCoro::Task<std::vector<QVariant>> {
        std::vector<TaraModel> found;
        for (const TaraModel &t : c->taraList.value()) {
            if (c->taraToString(t).contains(search, Qt::CaseInsensitive) ||
                kDateTimeFormatter.format(t.wDate).contains(search))
                found.push_back(t);
        }
        co_return variantsOf(found);
    };
    auto *tare = new AppDropdownContent(titles.tare,
                                        {.items = std::move(tares),
                                         .value = variantOf(c->selectedTara.value()),
                                         .onChanged = [c](const QVariant &v) { c->onTaraSelected(modelOf<TaraModel>(v), false); },
                                         .emptyAddFunc = [c] { return c->onCreateTareTap(); },
                                         .showClearButton = true});
    r.tare = tare;
    r.tareField = tare->dropdown();
    // Both times are display only; the page sets them through the subscriptions below.
    auto *bruttoTime = new AppTextFieldContent(titles.bruttoTime,
                                               TextFieldSetup{.initialValue = c->bruttoDateText.value(), .readOnly = true});
    auto *taraTime = new AppTextFieldContent(titles.taraTime,
                                             TextFieldSetup{.initialValue = c->taraDateText.value(), .readOnly = true});
    r.bruttoTime = bruttoTime;
    r.taraTime = taraTime;
    r.adminEdit = new AppButton(ButtonSetup{.text = QStringLiteral("Редактировать документ"),
                                            .onPressedAsync = [c] { return c->onAdminEditTap(); }});

    AppTextField *docNum = r.docNum;
    AppTextField *docDate = r.docDate;
    AppDropdown *tareField = r.tareField;
    subscriptions.push_back(c->docNum.subscribe([docNum](const QString &t) { docNum->setText(t); }));
    subscriptions.push_back(c->docDateText.subscribe([docDate](const QString &t) { docDate->setText(t); }));
    // The time fields are held through QPointer, so a change that arrives after a field is
    // destroyed is dropped. The number, date and tare subscriptions use plain pointers and must
    // end before those fields do.
    QPointer<AppTextField> bruttoField = bruttoTime->field();
    QPointer<AppTextField> taraField = taraTime->field();
    subscriptions.push_back(c->bruttoDateText.subscribe([bruttoField](const QString &t) {
        if (bruttoField)
            bruttoField->setText(t);
    }));
    subscriptions.push_back(c->taraDateText.subscribe([taraField](const QString &t) {
        if (taraField)
            taraField->setText(t);
    }));
    // Follows the page too, so a tare chosen by something other than this dropdown is also shown.
    subscriptions.push_back(
        c->selectedTara.subscribe([tareField](const std::optional<TaraModel> &t) { tareField->setValue(variantOf(t)); }));
    return r;
}

QLabel *identityCard(MovePageBase &page, std::vector<Subscription> &subscriptions, const QString &objectName)
{
    return docIdentityCard(page.isAdmin, page.docServerId, page.docLocalId, subscriptions, objectName);
}

// Cell widgets are deleted at once, so pointers to earlier cells are invalid afterwards, and this
// must not run from a signal of a widget inside the table. The caller's own rows start at row 1.
// The table must already have a QGridLayout, as the cast is unchecked.
QGridLayout *resetTable(QWidget *table, const QStringList &heads)
{
    auto *grid = static_cast<QGridLayout *>(table->layout());
    // takeAt hands over the layout item but leaves its widget alive under the table, so both are
    // deleted. Taking index 0 each time works because the remaining items move down, until null
    // ends the loop.
    while (QLayoutItem *item = grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < heads.size(); ++i)
        grid->addWidget(cardTitle(heads[i]), 0, i);
    return grid;
}

} // namespace vm::move_view
