/*
 * Runs the dialog that sets one column's filter, and turns filter values into the text shown for
 * them. Operator and value live in a shared state object; the operator menu, the preset menu and
 * the text field write to it and then call one common update closure, which redraws the texts and
 * enables accept according to validity. After the dialog closes, the coroutine builds the filter
 * item from that state and not from the widgets. Cancelling gives no result, and neither does an
 * empty value with an operator that needs one.
 */
#include "vorn_widgets/widgets/app_table/filter_dialogs.h"

#include "utils/date_format.h"
#include "utils/number_text.h"
#include "vorn_widgets/core/overlay.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/utils/tr.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_popup_menu.h"
#include "vorn_widgets/widgets/app_table/table_texts.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"
#include "vorn_widgets/widgets/flow_layout.h"
#include "vorn_widgets/widgets/tap_area.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace vw {

namespace {

// Serves both as the longest text the field accepts and as the length to which an ordinary value
// is cut for display.
constexpr int kValueLimit = 40;

// The pointer leads into the given names and is valid only as long as they are;
// columnFilterDialog() therefore copies what it finds. Null means that no column has this id.
const TableColumnConfig *configById(const FilterNames &names, int id)
{
    for (const auto &[position, config] : names) {
        if (config.id == id)
            return &config;
    }
    return nullptr;
}

// These operators need a value that can be ordered, which is why validity and the menu treat them
// apart from the rest.
bool isOrderOp(int op)
{
    return op == int(FilterOp::GreaterOrEqual) || op == int(FilterOp::Less);
}

bool isEmptinessOp(int op)
{
    return op == int(FilterOp::Empty) || op == int(FilterOp::NotEmpty);
}

// Opens a menu under a control, with entries made now.
void openMenuUnder(QWidget *anchor, std::vector<QWidget *> entries, int maxWidth)
{
    AppPopUpModalMenu menu{.itemsBuilder = [entries] { return entries; }, .insets = {}, .maxWidth = maxWidth};
    // The menu's point is the anchor's lower left corner on the screen: for a control 30 pixels
    // high, its local point (0, 30).
    menu.show(anchor->mapToGlobal(QPoint(0, anchor->height())), anchor);
}

// What the column filter dialog holds while it is open.
struct ColumnFilterState {
    // Points to configCopy in the same object, or is null for an unknown column. Copying or moving
    // the state would leave the pointer aimed at the old object, so it is shared through a
    // shared_ptr instead.
    const TableColumnConfig *config = nullptr;
    std::optional<TableColumnConfig> configCopy;
    int op = int(FilterOp::Contains);
    QString value;
    bool russian = false;
    int initialOp = int(FilterOp::Contains);

    bool numeric() const { return config && config->isNumerable; }
    bool date() const { return config && config->isDate; }
    // Only the ordering operators put a demand on the text: it must parse as a number or as a
    // date, according to the column. The number test comes first and settles the matter for a
    // column marked as both. Empty text with another operator is valid here, and the dialog sorts
    // that case out after closing.
    bool valid() const
    {
        if (!isOrderOp(op))
            return true;
        if (numeric())
            return vm::parseReal(value).has_value();
        if (date())
            return vm::tryParseDateTimeFromFormatters(value).has_value();
        return true;
    }
    std::vector<int> offered() const
    {
        std::vector<int> ops;
        // Ordering operators are listed for number and date columns. A filter that already uses
        // one keeps the full list on a text column too, so its current choice can be shown as
        // selected; after another operator is picked there, the next menu no longer has them.
        const bool all = numeric() || date() || isOrderOp(op);
        for (int i = 0; i < kFilterOpCount; ++i) {
            if (all || !isOrderOp(i))
                ops.push_back(i);
        }
        return ops;
    }
};

} // namespace

QLabel *passiveLabel(const QString &text, const TextStyle &style, const QColor &color)
{
    auto *label = new QLabel(text);
    label->setFont(style.font());
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    // Clicks pass through to the widget beneath, so a tap on the text of a menu entry or picker
    // still reaches its TapArea.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Looks for a preset with the same text, ignoring case, and shows its description, or its own text
// if it has none. With a preset "a1" described as "First", the value "A1" is shown as "First".
// Other values are shown as they are, cut to the limit.
QString filterValueText(int configId, const QString &text, const FilterNames &filterNames, bool *isPreset)
{
    // Set before the search so that the flag has a definite value on each way out. The pointer may
    // be null when the caller does not need the answer.
    if (isPreset)
        *isPreset = false;
    if (const TableColumnConfig *config = configById(filterNames, configId); config && config->values) {
        for (const TableCellValue &preset : *config->values) {
            if (preset.text.toUpper() == text.toUpper()) {
                if (isPreset)
                    *isPreset = true;
                return preset.description.value_or(preset.text);
            }
        }
    }
    return text.left(kValueLimit);
}

QLabel *filterValueLabel(int configId, const QString &text, const TextStyle &style, const FilterNames &filterNames)
{
    bool preset = false;
    const QString shown = filterValueText(configId, text, filterNames, &preset);
    const AppThemeI &t = theme();
    return passiveLabel(shown, style, preset ? t.applyButtonColor() : style.color);
}

// Names and the current item are taken by value, so they belong to the coroutine and do not depend
// on the caller's objects while the dialog is open.
QCoro::Task<std::optional<FilterItem>> columnFilterDialog(int configId, FilterItem current, FilterNames filterNames,
                                                          bool russian, QWidget *over)
{
    const AppThemeI &t = theme();
    const TextStyle caption = t.getCaptionTextStyle();
    const TextStyle body = t.theme().bodyMedium;
    // Shared between the handlers and this coroutine: they write to it while the dialog is open,
    // and the coroutine reads it afterwards, when the widgets may already be gone.
    auto state = std::make_shared<ColumnFilterState>();
    if (const TableColumnConfig *config = configById(filterNames, configId))
        state->configCopy = *config;
    state->config = state->configCopy ? &*state->configCopy : nullptr;
    state->op = current.symbolPosition();
    state->initialOp = state->op;
    state->value = current.valueText();
    state->russian = russian;

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const QString title = state->config ? state->config->title : table_texts::missingColumn(russian, configId);
    column->addWidget(passiveLabel(title + QLatin1Char(':'), caption, state->config ? t.primaryColor() : t.greyTextColor()));

    auto *entry = new QHBoxLayout;
    entry->setSpacing(16);
    // Made with an empty handler at first. The real one needs the update closure, which in turn
    // needs labels that are created further down.
    auto *opPicker = new TapArea({}, true);
    opPicker->setObjectName(QStringLiteral("vw.filterOperator"));
    opPicker->setFixedWidth(120);
    auto *opLayout = new QHBoxLayout(opPicker);
    opLayout->setContentsMargins(10, 2, 6, 3);
    auto *opSymbol = passiveLabel(QString(), caption.withSize(24), t.goodColor());
    opLayout->addWidget(opSymbol, 1);
    auto *opArrow = new QLabel;
    opArrow->setPixmap(iconPixmap(Icon::ArrowDropDown, t.greyTextColor(), 20, opPicker->devicePixelRatioF()));
    opLayout->addWidget(opArrow);
    entry->addWidget(opPicker, 0, Qt::AlignTop);

    auto *valueColumn = new QWidget;
    valueColumn->setFixedWidth(250);
    auto *valueLayout = new QVBoxLayout(valueColumn);
    valueLayout->setContentsMargins(0, 0, 0, 0);
    TapArea *presetPicker = nullptr;
    QLabel *presetText = nullptr;
    // A column without presets gets no picker, and both pointers stay null; the update closure and
    // the handler setup test them for that.
    if (state->config && state->config->values && !state->config->values->empty()) {
        presetPicker = new TapArea({}, true);
        presetPicker->setObjectName(QStringLiteral("vw.filterPresets"));
        auto *pl = new QHBoxLayout(presetPicker);
        pl->setContentsMargins(10, 4, 6, 5);
        presetText = passiveLabel(QString(), caption, t.applyButtonColor());
        pl->addWidget(presetText, 1);
        auto *arrow = new QLabel;
        arrow->setPixmap(iconPixmap(Icon::ArrowDropDown, t.greyTextColor(), 20, presetPicker->devicePixelRatioF()));
        pl->addWidget(arrow);
        valueLayout->addWidget(presetPicker);
    }
    // Filled once the dialog exists; the buttons have to be made before it, because it takes them
    // as actions.
    auto dialogSlot = std::make_shared<QPointer<AppDialog>>();
    auto *field = new AppTextField(TextFieldSetup{.autofocus = true,
                                                 .initialValue = state->value,
                                                 .onChanged = {},
                                                 .onEditingComplete = {}});
    field->setObjectName(QStringLiteral("vw.filterValue"));
    field->lineEdit()->setMaxLength(kValueLimit);
    valueLayout->addWidget(field);
    entry->addWidget(valueColumn, 0, Qt::AlignTop);
    entry->addStretch(1);
    column->addLayout(entry);

    auto *validation = new QHBoxLayout;
    auto *opName = passiveLabel(QString(), body, t.greyTextColor());
    opName->setFixedWidth(136);
    validation->addWidget(opName);
    auto *message = passiveLabel(QString(), caption, t.greyTextColor());
    message->setObjectName(QStringLiteral("vw.filterMessage"));
    validation->addWidget(message, 1);
    column->addLayout(validation);

    auto *cancel = new AppButton(AppButton::cancel([dialogSlot] {
        if (*dialogSlot)
            (*dialogSlot)->close();
    }, tr(QStringLiteral("CANCEL"), QStringLiteral("ОТМЕНА"))));
    cancel->setObjectName(QStringLiteral("vw.filterCancel"));
    // Validity is tested again at the moment of acceptance, so closing with true does not depend
    // on the button's enabled state alone.
    auto *accept = new AppButton(AppButton::accept([dialogSlot, state] {
        if (state->valid() && *dialogSlot)
            (*dialogSlot)->close(QVariant(true));
    }, tr(QStringLiteral("ACCEPT"), QStringLiteral("ПРИНЯТЬ"))));
    accept->setObjectName(QStringLiteral("vw.filterAccept"));

    // Everything that follows the operator and the value.
    auto update = std::make_shared<std::function<void()>>();
    QPointer<AppTextField> fieldPtr = field;
    QPointer<AppButton> acceptPtr = accept;
    *update = [state, fieldPtr, acceptPtr, opSymbol, opName, message, presetText, russian] {
        // The labels are captured as plain pointers. They belong to the same content as the field,
        // so the guarded field pointer stands for them all, and nothing is touched once it is
        // null.
        if (!fieldPtr)
            return;
        const AppThemeI &th = theme();
        opSymbol->setText(FilterItem::operationStrings().at(state->op));
        opName->setText(FilterItem::operationName(state->op));
        // The field is also disabled for an ordering operator on an unknown column: without its
        // configuration there is no telling whether to expect a number or a date.
        const bool noValue = isEmptinessOp(state->op) || (isOrderOp(state->op) && !state->config);
        fieldPtr->setEnabledState(!noValue);
        // This label exists only for a column with presets, which is what allows the loop to
        // dereference config and values without testing them.
        if (presetText) {
            QString shown;
            for (const TableCellValue &preset : *state->config->values) {
                // Compares without regard to case, as filterValueText() does, so typing a preset's
                // text by hand selects it here too. No match leaves the text empty, and the picker
                // then says in grey that nothing is chosen.
                if (preset.text.toUpper() == state->value.toUpper()) {
                    shown = preset.description.value_or(preset.text);
                    break;
                }
            }
            QPalette pal = presetText->palette();
            pal.setColor(QPalette::WindowText, shown.isEmpty() ? th.greyTextColor() : th.applyButtonColor());
            presetText->setPalette(pal);
            presetText->setText(shown.isEmpty() ? table_texts::notChosen(russian) : shown);
        }
        QString text;
        QColor color = th.goodColor();
        // The message echoes the value as it was understood, so the user can check the reading
        // before accepting. On number columns this happens for the ordering operators, where the
        // text has to parse.
        if (state->numeric() && isOrderOp(state->op)) {
            if (auto n = vm::parseReal(state->value))
                text = vm::realToText(*n);
            else {
                text = table_texts::numberMessage(russian);
                color = th.badColor();
            }
        } else if (state->date()) {
            // A date that parses is echoed in full for other operators as well. One that does not
            // parse is an error only for an ordering operator; otherwise the message stays blank.
            const auto d = vm::tryParseDateTimeFromFormatters(state->value);
            if (d)
                text = vm::kDateFullTimeFormatter.format(*d);
            else if (isOrderOp(state->op)) {
                text = table_texts::dateMessage(russian);
                color = th.badColor();
            }
        }
        QPalette pal = message->palette();
        pal.setColor(QPalette::WindowText, color);
        message->setPalette(pal);
        message->setText(text);
        if (acceptPtr)
            acceptPtr->setActionEnabled(state->valid());
    };
    // The signal also fires when a menu handler changes the field through setText(). With the
    // field as context, the connection ends when the field is destroyed.
    QObject::connect(field->lineEdit(), &QLineEdit::textChanged, field, [state, update](const QString &text) {
        state->value = text;
        (*update)();
    });
    // Enter accepts only what the accept button would.
    QObject::connect(field->lineEdit(), &QLineEdit::returnPressed, field, [state, dialogSlot] {
        if (state->valid() && *dialogSlot)
            (*dialogSlot)->close(QVariant(true));
    });
    // Entries are made anew at each tap, so the list and the highlighted entry follow the operator
    // chosen at that time.
    opPicker->setOnTap([state, update, opPicker, fieldPtr] {
        std::vector<QWidget *> entries;
        const AppThemeI &th = theme();
        for (int op : state->offered()) {
            auto self = std::make_shared<QPointer<QWidget>>();
            auto *item = new TapArea([state, update, op, fieldPtr, self] {
                state->op = op;
                // Such an operator has no value, so the old one is dropped. The state is cleared
                // directly as well as through the field, because a field that is already empty
                // sends no signal. Switching between other operators keeps the value.
                if (isEmptinessOp(op)) {
                    state->value.clear();
                    if (fieldPtr)
                        fieldPtr->setText(QString());
                }
                (*update)();
                closeEnclosingLayer(*self);
            });
            *self = item;
            item->setObjectName(QStringLiteral("vw.filterOperator.") + QString::number(op));
            auto *l = new QVBoxLayout(item);
            l->setContentsMargins(12, 4, 12, 4);
            l->setSpacing(0);
            l->addWidget(passiveLabel(FilterItem::operationStrings().at(op), th.getCaptionTextStyle().withSize(24),
                                     th.goodColor()));
            l->addWidget(passiveLabel(FilterItem::operationName(op), th.theme().bodyMedium, th.greyTextColor()));
            if (op == state->op)
                item->setHighlight(th.tableRowSelectedColor());
            entries.push_back(item);
        }
        openMenuUnder(opPicker, entries, 220);
    });
    if (presetPicker) {
        presetPicker->setOnTap([state, update, presetPicker, fieldPtr] {
            std::vector<QWidget *> entries;
            const AppThemeI &th = theme();
            for (const TableCellValue &preset : *state->config->values) {
                const QString text = preset.text;
                auto self = std::make_shared<QPointer<QWidget>>();
                auto *item = new TapArea([state, update, text, fieldPtr, self] {
                    // The filter works with the preset's text; the description is for display
                    // only. The explicit update below covers the case where the field already
                    // holds this text and reports no change.
                    state->value = text;
                    if (fieldPtr)
                        fieldPtr->setText(text);
                    (*update)();
                    closeEnclosingLayer(*self);
                });
                *self = item;
                auto *l = new QHBoxLayout(item);
                l->setContentsMargins(12, 6, 12, 6);
                l->addWidget(passiveLabel(preset.description.value_or(preset.text), th.getCaptionTextStyle(),
                                         th.applyButtonColor()));
                entries.push_back(item);
            }
            openMenuUnder(presetPicker, entries, 300);
        });
    }
    (*update)();

    auto *dialog = new AppDialog(DialogSetup{.title = table_texts::columnFiltering(),
                                            .children = {content},
                                            .actions = {cancel, accept},
                                            .buildVersionShow = true});
    *dialogSlot = dialog;
    // Suspends until the dialog closes. From here on only the shared state is read.
    const std::optional<QVariant> result = co_await dialog->show(over);
    if (!result || !result->toBool())
        co_return std::nullopt;
    const QString text = state->value;
    std::optional<double> number;
    // Text that does not parse, which is allowed for operators such as contains, leaves the number
    // empty. The item then carries the text alone.
    if (state->numeric())
        number = vm::parseReal(text);
    // Accepting an empty value looks like a cancel to the caller, so in the expression editor an
    // existing condition stays as it was. The emptiness operators are exempt, as their value is
    // meant to be empty.
    if (text.isEmpty() && !isEmptinessOp(state->op))
        co_return std::nullopt;
    // For "12" on a number column the cell value holds the number 12 beside the text "12"; on
    // other columns it stays empty and the text is all there is.
    TableCellValue value{number ? CellValue(*number) : CellValue{}, text, std::nullopt};
    co_return FilterItem::fromStringOperation(FilterItem::operationStrings().at(state->op), value);
}

} // namespace vw
