/*
 * Edits a tree of filter conditions in a dialog. The entry coroutine copies the given expression
 * into a working tree, and a rebuild step draws nested boxes from that tree: condition sets as
 * rows of chips, groups as columns of inner boxes. Button callbacks hold shared pointers to their
 * node and its parent, change the tree through the edit methods, and these rebuild the whole
 * content. Adding or editing a condition suspends on a second dialog, so an alive flag is checked
 * before the editor is touched again. Accepting yields true and leaves the result in the working
 * tree.
 */
#include "vorn_widgets/core/overlay.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/utils/tr.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_popup_menu.h"
#include "vorn_widgets/widgets/app_table/filter_dialogs.h"
#include "vorn_widgets/widgets/app_table/table_texts.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"
#include "vorn_widgets/widgets/flow_layout.h"
#include "vorn_widgets/widgets/tap_area.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace vw {

namespace {

using ExprPtr = std::shared_ptr<FilterExpression>;

// The flag can force Russian but not English: when it is false, the choice between the two strings
// is left to tr().
QString text(bool russian, const char16_t *english, const char16_t *ru)
{
    return russian ? QString::fromUtf16(ru) : tr(QString::fromUtf16(english), QString::fromUtf16(ru));
}

// The label is returned without a parent; the layout it is added to gives it one, and with it an
// owner. The colour goes through the WindowText role, which a QLabel uses for plain text.
QLabel *label(const QString &s, const TextStyle &style, const QColor &color)
{
    auto *l = new QLabel(s);
    l->setFont(style.font());
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

// A box of the editor: bordered, its content left and the side strip right.
class EditorBox final : public QFrame {
public:
    EditorBox()
    {
        setObjectName(QStringLiteral("vw.exprBox"));
        // The rule selects by object name because QLabel is a QFrame too, and a bare QFrame
        // selector would put a border round the labels inside. The dot in the name is escaped, as
        // it would otherwise begin a class selector. Renaming the box without changing this rule
        // loses the border.
        setStyleSheet(QStringLiteral("QFrame#vw\\.exprBox { border: 1px solid %1; border-radius: 4px; }")
                          .arg(theme().outlineColor().name()));
    }
};

// The strip on a box's right: delete above, more below (opens at the pointer).
class SideStrip final : public QWidget {
public:
    SideStrip(std::function<void()> onDelete, std::function<void(QPoint)> onMore)
        : m_delete(std::move(onDelete)), m_more(std::move(onMore))
    {
        setFixedWidth(22);
        // Two halves of at least 22 pixels leave room for a 16 pixel icon in each: in a 22 by 22
        // half the icon starts at 11 - 8 = 3, with a margin of 3 on all sides.
        setMinimumHeight(44);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("vw.exprStrip"));
    }

protected:
    // The halves meet at height() / 2.0, the same boundary the mouse handlers test. Move it in all
    // three places together, or a click will not do what the icon under it shows.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppThemeI &t = theme();
        const QRectF upper(0, 0, width(), height() / 2.0);
        const QRectF lower(0, height() / 2.0, width(), height() / 2.0);
        p.fillRect(upper, t.applyButtonColor());
        p.fillRect(lower, t.primaryColor());
        paintIcon(p, Icon::Close, QRectF(upper.center().x() - 8, upper.center().y() - 8, 16, 16), Qt::white);
        paintIcon(p, Icon::MoreVert, QRectF(lower.center().x() - 8, lower.center().y() - 8, 16, 16), Qt::white);
    }
    // The menu opens on the press, while deletion waits for the release. QWidget's own handler is
    // not called, since it would ignore the press and pass it on to the parent.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->position().y() >= height() / 2.0) {
            // The copy lives until the call returns, even if the call brings about the destruction
            // of this strip and its members.
            const auto more = m_more;
            more(event->globalPosition().toPoint());
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release can arrive from outside the strip, because the pressed widget keeps the mouse.
        // Above the strip y is negative and passes the first test, so rect() is what lets the user
        // cancel by dragging away.
        if (event->position().y() < height() / 2.0 && rect().contains(event->position().toPoint())) {
            // The callback passes references to the node pointers it has captured. Calling a local
            // copy keeps those pointers valid while the tree is changed and the boxes are rebuilt.
            const auto remove = m_delete;
            remove();
        }
    }

private:
    std::function<void()> m_delete;
    std::function<void(QPoint)> m_more;
};

// A raised plus button that remembers where the pointer last went down on it.
class PointerButton final : public QWidget {
public:
    // The handler receives the press position in global coordinates, or nothing if no mouse press
    // has been seen yet. The inner button calls back through this, which is sound because the
    // button is a child and dies with the wrapper.
    PointerButton(const QString &caption, std::function<void(std::optional<QPoint>)> onPress)
        : m_onPress(std::move(onPress))
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_button = new AppButton(ButtonSetup{.onPressed = [this] { m_onPress(m_lastDown); },
                                            .text = caption,
                                            .isMaxDence = true,
                                            .prefixIcon = Icon::Add});
        // An event filter sees the press before the button does, so the position is already stored
        // when the button's onPressed runs.
        m_button->installEventFilter(this);
        layout->addWidget(m_button);
    }
    AppButton *button() const { return m_button; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_button && event->type() == QEvent::MouseButtonPress)
            m_lastDown = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        // The base filter returns false, which lets the press go on to the button. Returning true
        // for it would leave the button dead to the mouse.
        return QWidget::eventFilter(watched, event);
    }

private:
    std::function<void(std::optional<QPoint>)> m_onPress;
    AppButton *m_button;
    // Empty until the first mouse press; the add-condition handler takes that as a press without a
    // pointer.
    std::optional<QPoint> m_lastDown;
};

} // namespace

// Both pointers are guarded and turn null when the widgets are destroyed. That makes a late
// refresh() a plain return instead of a use of a dead widget.
struct FilterExpressionEditor::View {
    QPointer<QWidget> content;
    QPointer<AppDialog> dialog;
};

FilterExpressionEditor::FilterExpressionEditor(FilterNames filterNames, bool russian)
    : m_filterNames(std::move(filterNames)), m_russian(russian), m_view(std::make_unique<View>())
{
    // The default condition dialog captures the language flag by value rather than this, so copies
    // of the function stay usable after the editor is gone. The coroutines below depend on that
    // when they copy it.
    const bool ru = russian;
    m_conditionDialog = [ru](int id, FilterItem current, FilterNames names) {
        return columnFilterDialog(id, std::move(current), std::move(names), ru, nullptr);
    };
}

// Coroutines waiting on a condition dialog hold a weak reference to this flag. They give up if it
// has expired, and also if it still exists but reads false.
FilterExpressionEditor::~FilterExpressionEditor()
{
    *m_alive = false;
}

// Null before show() has built the content, and null again once that widget has been destroyed.
QWidget *FilterExpressionEditor::content() const
{
    return m_view->content;
}

// The result is true after accept and empty in the other cases, so a caller never receives false.
// The coroutine stays suspended while the dialog is open; the buttons work on the tree in the
// meantime.
QCoro::Task<std::optional<bool>> FilterExpressionEditor::show(std::shared_ptr<FilterExpression> current, QWidget *over)
{
    // Edits go to what copy() returns, not to the object passed in. A null argument starts the
    // editor empty, and refresh() then offers the two starter buttons.
    m_expression = current ? current->copy() : nullptr;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("vw.exprContent"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_view->content = content;
    // The buttons must exist before the dialog that takes them as actions, so their handlers
    // cannot capture it directly. They share this holder, which is filled once the dialog is made
    // and turns null if it is destroyed.
    auto slot = std::make_shared<QPointer<AppDialog>>();
    auto *cancel = new AppButton(AppButton::cancel([slot] {
        if (*slot)
            (*slot)->close();
    }, tr(QStringLiteral("CANCEL"), QStringLiteral("ОТМЕНА"))));
    cancel->setObjectName(QStringLiteral("vw.exprCancel"));
    // The true passed to close() is what the end of this coroutine looks for. Cancel closes
    // without a value and so counts as no result.
    auto *accept = new AppButton(AppButton::accept([slot] {
        if (*slot)
            (*slot)->close(QVariant(true));
    }, tr(QStringLiteral("ACCEPT"), QStringLiteral("ПРИНЯТЬ")), {.autofocus = true}));
    accept->setObjectName(QStringLiteral("vw.exprAccept"));
    auto *dialog = new AppDialog(DialogSetup{.title = text(m_russian, u"Filter expression", u"Фильтрующее выражение"),
                                            .children = {content},
                                            .actions = {cancel, accept},
                                            .buildVersionShow = true,
                                            .intrinsic = false});
    *slot = dialog;
    m_view->dialog = dialog;
    // The first build has to come after m_view->content is set, as refresh() does nothing without
    // it, and before the await, which does not return until the dialog is done.
    refresh();
    const std::optional<QVariant> result = co_await dialog->show(over);
    co_return result && result->toBool() ? std::optional<bool>(true) : std::nullopt;
}

// Redraws from the tree alone; no state is read back from the widgets. Each method that changes
// the tree must end here, or the boxes go on showing the old structure.
void FilterExpressionEditor::refresh()
{
    QWidget *content = m_view->content;
    if (!content)
        return;
    // The cast relies on show() having installed a QVBoxLayout on the content. Changing the layout
    // there means changing it here.
    auto *layout = static_cast<QVBoxLayout *>(content->layout());
    // Taking an item out of the layout makes it ours, hence the delete; that frees the item but
    // not its widget. The widgets go through deleteLater() because this often runs inside a click
    // handler of one of them, and an immediate delete would destroy the sender during its own
    // call.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    const AppThemeI &t = theme();
    auto *summary = label(m_expression ? m_expression->toText(m_filterNames, m_russian) : QString(), t.theme().bodyMedium,
                          t.theme().bodyMedium.color);
    summary->setObjectName(QStringLiteral("vw.exprText"));
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    summary->setWordWrap(true);
    layout->addWidget(summary);

    // What counts is whether the lists are set, not whether they hold anything. A group just
    // started has an empty but present list and gets a box, whereas a null root, as after removing
    // the outermost box, comes back to these starter buttons.
    if (!m_expression || (!m_expression->items && !m_expression->expressions)) {
        auto *starter = new EditorBox;
        starter->setObjectName(QStringLiteral("vw.exprBox"));
        auto *row = new QHBoxLayout(starter);
        row->setContentsMargins(8, 8, 8, 8);
        auto *condition = new AppButton(ButtonSetup{.onPressed = [this] { startConditionSet(); },
                                                   .text = text(m_russian, u"CONDITION", u"УСЛОВИЕ"),
                                                   .isMaxDence = true,
                                                   .prefixIcon = Icon::Add});
        condition->setObjectName(QStringLiteral("vw.exprStartCondition"));
        auto *group = new AppButton(ButtonSetup{.onPressed = [this] { startGroup(); },
                                               .text = text(m_russian, u"AGGREGATOR", u"АГРЕГАТОР"),
                                               .isMaxDence = true,
                                               .prefixIcon = Icon::Add});
        group->setObjectName(QStringLiteral("vw.exprStartGroup"));
        row->addWidget(condition);
        row->addWidget(group);
        row->addStretch(1);
        layout->addWidget(starter);
        return;
    }

    // Boxes, built recursively over the working tree.
    std::function<QWidget *(const ExprPtr &, const ExprPtr &)> box = [&](const ExprPtr &e, const ExprPtr &parent) -> QWidget * {
        // The lambda itself captures by reference, since it runs only within this refresh(). The
        // button handlers made inside it run later, so they capture this and the node pointers by
        // value; a reference to a parameter or local would dangle by then. The copies also keep a
        // node alive after it has left the tree.
        auto *frame = new EditorBox;
        auto *row = new QHBoxLayout(frame);
        row->setContentsMargins(6, 6, 0, 6);
        row->setSpacing(6);
        const QString joint = e->isAnd ? text(m_russian, u"AND", u"И") : text(m_russian, u"OR", u"ИЛИ");
        // The presence of items decides the kind of box. A node with items is drawn as chips, and
        // its expressions, if it had some, would not be shown.
        if (e->items) {
            auto *chips = new QWidget;
            auto *flow = new FlowLayout(chips, 6, 4);
            const QString chipJoint = e->isAnd ? text(m_russian, u"AND", u" И ") : text(m_russian, u"OR", u"ИЛИ");
            for (const auto &[key, condition] : *e->items) {
                const int id = key;
                // An entry may be stored without a condition. A default item then stands in, so
                // the chip can still be drawn, edited and removed.
                const FilterItem item = condition.value_or(FilterItem{});
                auto *chip = new TapArea([this, id, e] { editCondition(id, e); }, true);
                chip->setObjectName(QStringLiteral("vw.exprChip"));
                chip->setToolTip(FilterItem::operationName(item.symbolPosition()));
                auto *cl = new QHBoxLayout(chip);
                cl->setContentsMargins(10, 4, 4, 5);
                cl->setSpacing(6);
                const TableColumnConfig *config = nullptr;
                // The names are keyed by position, not by column id, so the id has to be searched
                // for. The pointer refers to an element of m_filterNames and stays valid after the
                // loop.
                for (const auto &[position, c] : m_filterNames) {
                    if (c.id == id) {
                        config = &c;
                        break;
                    }
                }
                // A condition on a column that is not among the names keeps its chip, with a grey
                // placeholder for the title. The user can thus still see it and take it out.
                cl->addWidget(config ? label(config->title, t.theme().bodyMedium, t.primaryColor())
                                     : label(table_texts::missingColumn(m_russian, id), t.theme().bodyMedium,
                                             t.greyTextColor()));
                cl->addWidget(label(item.symbol(), t.theme().titleMedium, t.goodColor()));
                const int op = item.symbolPosition();
                // These two operators compare with nothing, so a value label would be blank or
                // misleading.
                if (op != int(FilterOp::Empty) && op != int(FilterOp::NotEmpty))
                    cl->addWidget(filterValueLabel(id, item.valueText(), t.theme().titleMedium, m_filterNames));
                auto *cross = new AppButton(ButtonSetup{.onPressed = [this, id, e] { removeCondition(id, e); },
                                                       .backgroundColor = t.applyButtonColor(),
                                                       .isVeryMaxDence = true,
                                                       .prefixIcon = Icon::Clear});
                cross->setObjectName(QStringLiteral("vw.exprChipRemove"));
                cl->addWidget(cross);
                flow->addWidget(chip);
                // The joint follows the last chip as well and leads over to the plus button: two
                // conditions read as A AND B AND [+].
                flow->addWidget(label(chipJoint, t.theme().bodyMedium, t.greyTextColor()));
            }
            auto *plus = new PointerButton(QString(), [this, e](std::optional<QPoint> at) {
                if (!at)
                    return;   // pressed from the keyboard: there is nowhere to open
                std::vector<QWidget *> entries;
                const AppThemeI &th = theme();
                entries.push_back(label(table_texts::chooseColumn(m_russian), th.getCaptionTextStyle(),
                                        th.getCaptionTextStyle().color));
                // Items are keyed by column id, so a box holds one condition per column, and
                // columns already in it are left out. With columns 3, 5 and 7 and a condition on
                // 5, the menu offers 3 and 7.
                for (const auto &[position, config] : m_filterNames) {
                    if (e->items && e->items->contains(config.id))
                        continue;
                    const int id = config.id;
                    // The handler needs the entry it belongs to, which does not exist yet when the
                    // handler is made. The shared holder is filled right after construction.
                    auto self = std::make_shared<QPointer<QWidget>>();
                    auto *entry = new AppButton(ButtonSetup{.onPressed =
                                                               [this, id, e, self] {
                                                                   // The menu goes first, so that it is not left open
                                                                   // beneath the condition dialog.
                                                                   closeEnclosingLayer(*self);
                                                                   addCondition(id, e);
                                                               },
                                                           .text = config.title,
                                                           .mainAxisAlignment = Qt::AlignLeft,
                                                           .prefixIcon = Icon::Add,
                                                           .textButton = true});
                    entry->setObjectName(QStringLiteral("vw.exprColumn.") + QString::number(id));
                    *self = entry;
                    entries.push_back(entry);
                }
                // The entries are ready-made, so the builder would return the same widgets again
                // if it were called twice. The list is therefore built anew for each opening.
                AppPopUpModalMenu menu{.itemsBuilder = [entries] { return entries; }, .insets = {}, .maxWidth = 400};
                menu.show(*at, m_view->content);
            });
            plus->setObjectName(QStringLiteral("vw.exprAddCondition"));
            flow->addWidget(plus);
            row->addWidget(chips, 1);
        } else {
            auto *members = new QWidget;
            auto *column = new QVBoxLayout(members);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(4);
            if (e->expressions && !e->expressions->empty()) {
                // The group passes itself as the parent of its members. Their strips hand that
                // pointer back to remove(), wrap() and unwrap(), which look for the member in this
                // very list.
                for (const ExprPtr &member : *e->expressions) {
                    column->addWidget(box(member, e));
                    column->addWidget(label(joint, t.theme().bodyMedium, t.greyTextColor()));
                }
            } else {
                column->addSpacing(4);
            }
            auto *buttons = new QHBoxLayout;
            auto *condition = new AppButton(ButtonSetup{.onPressed = [this, e] { appendConditionSet(e); },
                                                       .text = text(m_russian, u"CONDITION", u"УСЛОВИЕ"),
                                                       .isMaxDence = true,
                                                       .prefixIcon = Icon::Add});
            condition->setObjectName(QStringLiteral("vw.exprAddSet"));
            auto *group = new AppButton(ButtonSetup{.onPressed = [this, e] { appendGroup(e); },
                                                   .text = text(m_russian, u"AGGREGATOR", u"АГРЕГАТОР"),
                                                   .isMaxDence = true,
                                                   .prefixIcon = Icon::Add});
            group->setObjectName(QStringLiteral("vw.exprAddGroup"));
            buttons->addWidget(condition);
            buttons->addWidget(group);
            buttons->addStretch(1);
            column->addLayout(buttons);
            row->addWidget(members, 1);
        }
        // The strip's handlers carry the node together with its parent, as a node has no link
        // upwards that these methods could follow. The menu is assembled when it is opened, so it
        // shows the join and the member count of that moment.
        row->addWidget(new SideStrip([this, e, parent] { remove(e, parent); },
                                     [this, e, parent](QPoint at) {
                                         const AppThemeI &th = theme();
                                         std::vector<QWidget *> entries;
                                         // Capturing by reference is enough here, as both calls
                                         // happen before the handler returns. The tap handler
                                         // inside outlives it and captures by value.
                                         const auto joinEntry = [&](bool isAnd) {
                                             auto self = std::make_shared<QPointer<QWidget>>();
                                             // The two flags are stored separately; setJoin()
                                             // keeps them opposite, so one of the two entries
                                             // shows as chosen.
                                             const bool chosen = isAnd ? e->isAnd : e->isOr;
                                             auto *entry = new TapArea([this, e, isAnd, self] {
                                                 closeEnclosingLayer(*self);
                                                 setJoin(e, isAnd);
                                             });
                                             *self = entry;
                                             entry->setObjectName(isAnd ? QStringLiteral("vw.exprAnd")
                                                                        : QStringLiteral("vw.exprOr"));
                                             if (chosen)
                                                 entry->setHighlight(th.tableRowSelectedColor());
                                             auto *l = new QHBoxLayout(entry);
                                             l->setContentsMargins(8, 4, 8, 4);
                                             auto *icon = new QLabel;
                                             icon->setPixmap(iconPixmap(chosen ? Icon::RadioOn : Icon::RadioOff,
                                                                        th.theme().bodyMedium.color, 18,
                                                                        entry->devicePixelRatioF()));
                                             l->addWidget(icon);
                                             l->addWidget(label(isAnd ? text(m_russian, u"AND", u"И")
                                                                      : text(m_russian, u"OR", u"ИЛИ"),
                                                                th.theme().bodyMedium, th.theme().bodyMedium.color));
                                             l->addStretch(1);
                                             entry->setMinimumWidth(180);
                                             return entry;
                                         };
                                         entries.push_back(joinEntry(true));
                                         entries.push_back(joinEntry(false));
                                         auto wrapSelf = std::make_shared<QPointer<QWidget>>();
                                         auto *wrapEntry = new AppButton(ButtonSetup{
                                             .onPressed = [this, e, parent, wrapSelf] {
                                                 closeEnclosingLayer(*wrapSelf);
                                                 wrap(e, parent);
                                             },
                                             .text = text(m_russian, u"WRAP", u"ОБЕРНУТЬ"),
                                             .mainAxisSize = MainAxisSize::Max,
                                             .prefixIcon = Icon::Cube});
                                         *wrapSelf = wrapEntry;
                                         wrapEntry->setObjectName(QStringLiteral("vw.exprWrap"));
                                         entries.push_back(wrapEntry);
                                         // Only a group with exactly one member can be replaced by
                                         // that member without losing others, so the entry is
                                         // missing for zero or for two and more. unwrap() tests
                                         // the same condition again.
                                         if (e->expressions && e->expressions->size() == 1) {
                                             auto unwrapSelf = std::make_shared<QPointer<QWidget>>();
                                             auto *unwrapEntry = new AppButton(ButtonSetup{
                                                 .onPressed = [this, e, parent, unwrapSelf] {
                                                     closeEnclosingLayer(*unwrapSelf);
                                                     unwrap(e, parent);
                                                 },
                                                 .text = text(m_russian, u"TO UNCOVER", u"РАСКРЫТЬ"),
                                                 .mainAxisSize = MainAxisSize::Max,
                                                 .prefixIcon = Icon::UnfoldMore});
                                             *unwrapSelf = unwrapEntry;
                                             unwrapEntry->setObjectName(QStringLiteral("vw.exprUnwrap"));
                                             entries.push_back(unwrapEntry);
                                         }
                                         AppPopUpModalMenu menu{.itemsBuilder = [entries] { return entries; },
                                                                .insets = {},
                                                                .maxWidth = 200};
                                         menu.show(at, m_view->content);
                                     }));
        return frame;
    };
    // A null parent marks the root, and the edit methods then replace m_expression itself.
    layout->addWidget(box(m_expression, nullptr));
    // The root is read when the button is pressed rather than captured now.
    auto *wrapRoot = new AppButton(ButtonSetup{.onPressed = [this] { wrap(m_expression, nullptr); },
                                              .text = text(m_russian, u"WRAP", u"ОБЕРНУТЬ"),
                                              .isMaxDence = true,
                                              .prefixIcon = Icon::Cube});
    wrapRoot->setObjectName(QStringLiteral("vw.exprWrapRoot"));
    layout->addWidget(wrapRoot, 0, Qt::AlignLeft);
}

void FilterExpressionEditor::startConditionSet()
{
    // The item list is set but empty, which draws as a chip box holding just the plus button.
    m_expression = FilterExpression::and_(FilterValues{});
    refresh();
}

void FilterExpressionEditor::startGroup()
{
    // The items stay unset and the member list is present but empty. That is what makes refresh()
    // draw a group box here and not the starter buttons.
    m_expression = FilterExpression::and_(std::nullopt, std::vector<ExprPtr>{});
    refresh();
}

// Swaps one node for another, matching by pointer identity and not by content. Order is kept:
// members A, B, C with target B and replacement X become A, X, C. If the target is not in the
// parent's list, the list keeps the same members. Redrawing is left to the caller.
void FilterExpressionEditor::replaceIn(const ExprPtr &target, const ExprPtr &parent, ExprPtr replacement)
{
    if (!parent) {
        m_expression = std::move(replacement);
        return;
    }
    if (!parent->expressions)
        return;
    std::vector<ExprPtr> members;
    for (const ExprPtr &m : *parent->expressions)
        members.push_back(m == target ? replacement : m);
    parent->expressions = std::move(members);
}

// Puts the node as the single member into a new OR group that takes its place. The group can then
// receive more members, or be undone with unwrap().
void FilterExpressionEditor::wrap(const ExprPtr &target, const ExprPtr &parent)
{
    // The target may be a reference to m_expression itself, as it is from the root button. The new
    // group takes its own copy of the pointer before replaceIn() overwrites the root, so the old
    // tree survives inside it.
    replaceIn(target, parent, FilterExpression::or_({target}));
    refresh();
}

void FilterExpressionEditor::unwrap(const ExprPtr &target, const ExprPtr &parent)
{
    if (!target->expressions || target->expressions->size() != 1)
        return;
    // The member is copied into the by-value parameter first, so it stays alive when the group
    // around it is dropped from the tree.
    replaceIn(target, parent, target->expressions->front());
    refresh();
}

// Removing the root empties the editor. Removing the last member of a group leaves the group
// standing with an empty list. The target must not refer to an element of that list, since
// std::erase moves elements while it compares; the strip passes its own captured copy.
void FilterExpressionEditor::remove(const ExprPtr &target, const ExprPtr &parent)
{
    if (!parent)
        m_expression = nullptr;
    else if (parent->expressions)
        std::erase(*parent->expressions, target);
    refresh();
}

// Both flags are written together, as the menu reads each of them on its own. Setting just one
// could mark both entries, or neither.
void FilterExpressionEditor::setJoin(const ExprPtr &target, bool isAnd)
{
    target->isAnd = isAnd;
    target->isOr = !isAnd;
    refresh();
}

void FilterExpressionEditor::appendConditionSet(const ExprPtr &group)
{
    if (!group->expressions)
        group->expressions.emplace();
    // A new set joins its conditions with AND, like the one made by startConditionSet().
    group->expressions->push_back(FilterExpression::and_(FilterValues{}));
    refresh();
}

void FilterExpressionEditor::appendGroup(const ExprPtr &group)
{
    if (!group->expressions)
        group->expressions.emplace();
    // Inner groups start out as OR, unlike the first group from startGroup(), which starts as AND.
    // The strip's menu changes either.
    group->expressions->push_back(FilterExpression::or_({}));
    refresh();
}

// The target is taken by value so that the coroutine frame owns it. The handler that started this
// may be destroyed during the wait, and a reference into its captures would dangle.
QCoro::Task<> FilterExpressionEditor::addCondition(int configId, ExprPtr target)
{
    std::weak_ptr<bool> alive = m_alive;
    // The function is copied into the frame as well, so destroying the editor does not destroy the
    // function while its dialog is still running.
    const ConditionDialog dialog = m_conditionDialog;
    // Built before the co_await: g++ 12 destroys a braced temporary inside a
    // co_await expression twice.
    FilterItem initial = FilterItem::contains(TableCellValue{{}, QString(), {}});
    const std::optional<FilterItem> item = co_await dialog(configId, std::move(initial), m_filterNames);
    // This test must come before any use of a member, because the editor may have been destroyed
    // during the wait. A dialog left without a result changes nothing.
    if (!alive.lock() || !*alive.lock() || !item)
        co_return;
    // A node without items would be drawn as a group; creating the list turns it into a condition
    // set.
    if (!target->items)
        target->items.emplace();
    target->items->set(configId, item);
    refresh();
}

// Runs like addCondition(), but opens the dialog with the stored condition. A node without items
// has nothing to edit, and no dialog appears.
QCoro::Task<> FilterExpressionEditor::editCondition(int configId, ExprPtr target)
{
    if (!target->items)
        co_return;
    const std::optional<FilterItem> *stored = target->items->find(configId);
    // There are two ways to have no condition: no entry for the id, or an entry that is empty.
    // Both fall back to a contains filter with empty text. The value is copied before the wait,
    // since the pointer leads into a list that may change meanwhile.
    const FilterItem current = stored && *stored ? **stored : FilterItem::contains(TableCellValue{{}, QString(), {}});
    std::weak_ptr<bool> alive = m_alive;
    const ConditionDialog dialog = m_conditionDialog;
    const std::optional<FilterItem> item = co_await dialog(configId, current, m_filterNames);
    if (!alive.lock() || !*alive.lock() || !item)
        co_return;
    // No edit method here unsets the item list, so the test at the top still holds after the wait.
    // If the node was taken out of the tree in between, the write lands on a detached node kept
    // alive by target.
    target->items->set(configId, item);
    refresh();
}

// Taking out the last condition leaves an empty list, not an unset one, so the box stays as a
// condition set with its plus button.
void FilterExpressionEditor::removeCondition(int configId, const ExprPtr &target)
{
    if (target->items)
        target->items->remove(configId);
    refresh();
}

} // namespace vw
