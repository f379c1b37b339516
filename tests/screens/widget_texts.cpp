/*
 * Writes what a window says as plain text, a line for each visible widget that has something to
 * tell, with the items of its lists below it. widgetTexts drives the work: collect walks the
 * widget tree, and entryOf turns each widget into an Entry. Popup menus have their entries built
 * apart and sent through collect again, so these functions are mutually recursive. Dropdowns take
 * a second pass, since their items exist only after a search: closed ones are searched, the
 * caller's settle runs once, and only then are the results read and the text put together.
 */
#include "widget_texts.h"

#include "ui/widget/app_popup_button.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_popup_menu.h"
#include "vorn_widgets/widgets/app_switcher.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/app_table/table_body.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include "vorn_widgets/widgets/app_tick_box.h"
#include "vorn_widgets/widgets/elided_label.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <QTabBar>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <vector>

namespace vm::screens {

namespace {

// The widget's own C++ type: the kit's widgets have no meta-object of their own.
QString kindOf(const QWidget *w)
{
    // typeid looks through the reference to the dynamic type, so w must not be null.
    const char *mangled = typeid(*w).name();
    int status = 0;
    // The demangled name is allocated with malloc, hence std::free as the deleter. If demangling
    // fails, the mangled name is used, so a widget still gets some kind.
    std::unique_ptr<char, void (*)(void *)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : mangled);
}

// One line a value: line breaks and tabs written out, so that a text is one line.
QString quoted(QString text)
{
    // Backslashes are doubled first; done later, this would also double those just written for
    // line breaks. A line break thus becomes \n, while a backslash typed before an n becomes \\n,
    // and the two stay distinct.
    text.replace(u'\\', QLatin1String("\\\\")).replace(u'\n', QLatin1String("\\n")).replace(u'\t', QLatin1String("\\t"));
    // The Unicode separators are written like an ordinary line break, so the output does not tell
    // them apart.
    text.replace(QChar(QChar::LineSeparator), QLatin1String("\\n")).replace(QChar(QChar::ParagraphSeparator), QLatin1String("\\n"));
    return QStringLiteral("«") + text + QStringLiteral("»");
}

// A rich text as the reader sees it (its colours are the theme's, not its words).
QString readable(const QString &text, Qt::TextFormat format = Qt::AutoText)
{
    // Markup is guessed only for AutoText. With AutoText, "<b>5</b>" reads as 5, but a label set
    // to plain text keeps the tags, as the user sees them there.
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    return rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// An empty text adds no field, so a missing name in the output means that the value was empty. The
// row tooltips in entryOf count on this.
void addText(QStringList &fields, const char *name, const QString &text)
{
    if (!text.isEmpty())
        fields << QLatin1String(name) + QLatin1Char('=') + quoted(text);
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

void addTableColumns(QStringList &items, const vw::TableColumn &column, int depth)
{
    QStringList fields;
    // An unlabelled column that only groups others gets no heading, while an unlabelled leaf is
    // still listed as a bare "column".
    if (column.label)
        fields << QStringLiteral("column ") + quoted(*column.label);
    else if (column.isLeaf())
        fields << QStringLiteral("column");
    if (column.config) {
        addText(fields, "filter", column.config->title);
        if (column.config->isNumerable)
            fields << QStringLiteral("numbers");
        if (column.config->isDate)
            fields << QStringLiteral("dates");
        if (column.config->values) {
            QStringList values;
            for (const vw::TableCellValue &value : *column.config->values)
                values << quoted(value.text) + (value.description ? QLatin1Char('/') + quoted(*value.description) : QString());
            fields << QStringLiteral("values=[") + values.join(QStringLiteral(", ")) + QLatin1Char(']');
        }
    }
    if (!fields.isEmpty())
        items << QString(2 * depth, u' ') + fields.join(u' ');
    // Children are indented further only under a label. A labelled column at depth 1 starts after
    // two spaces and its children after four; children of an unlabelled one stay at two.
    if (column.children)
        for (const vw::TableColumn &child : *column.children)
            addTableColumns(items, child, column.label ? depth + 1 : depth);
}

// An empty line marks a widget that says nothing, and collect drops it. The dropdown is a QPointer
// because the caller's code runs between collecting and reading: if the widget is deleted
// meanwhile, the pointer turns null.
struct Entry {
    QString line;
    QStringList items;                        // under the line
    QPointer<vw::AppDropdown> dropdown;       // its items once searched
};

// Declared ahead because addPopupItems calls collect, which reaches addPopupItems again through
// entryOf.
void collect(QWidget *root, QWidget *window, std::vector<Entry> &entries);

// The entries of a menu that opens, as its opening makes them (made here
// apart, never shown), under their groups' titles.
void addPopupItems(QStringList &items, const std::vector<vw::PopupEntry> &entries, int depth)
{
    const QString indent(2 * depth, u' ');
    for (const vw::PopupEntry &entry : entries) {
        if (entry.isGroup()) {
            items << indent + QStringLiteral("group ") + quoted(entry.groupLabel);
            addPopupItems(items, entry.children, depth + 1);
            continue;
        }
        // A new parent for each entry owns the widget made for it and deletes it at the end of the
        // round. Only strings are carried out of the loop, so nothing is left pointing at the
        // deleted widget.
        QWidget apart;
        QWidget *made = entry.make();
        if (!made)
            continue;
        made->setParent(&apart);
        std::vector<Entry> inside;
        // Visibility is asked relative to this parent, so the made widget counts although neither
        // is ever on screen. Its texts and items are taken, but a dropdown inside it is not
        // searched.
        collect(&apart, &apart, inside);
        for (const Entry &e : inside) {
            items << indent + e.line;
            for (const QString &item : e.items)
                items << indent + item;
        }
    }
}

// What the widget says, and the items of its list; nothing for a widget that
// says nothing.
Entry entryOf(QWidget *w)
{
    // Most checks below are independent, so a widget that matches several adds the fields of each.
    // The kit's types are found with dynamic_cast, as qobject_cast needs a meta-object. An elided
    // label gives its full text, not the shortened one.
    Entry entry;
    QStringList fields;
    if (auto *label = dynamic_cast<vw::ElidedLabel *>(w))
        addText(fields, "text", label->fullText());
    else if (auto *label = qobject_cast<QLabel *>(w))
        addText(fields, "text", readable(label->text(), label->textFormat()));
    // The tick box is tried before the general button, so its state appears once, as "ticked" and
    // not also as "checked".
    if (auto *tick = dynamic_cast<vw::AppTickBox *>(w)) {
        fields << QStringLiteral("ticked=") + yesNo(tick->value());
    } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        addText(fields, "text", button->text());
        if (button->isCheckable())
            fields << QStringLiteral("checked=") + yesNo(button->isChecked());
    }
    if (auto *switcher = dynamic_cast<vw::AppSwitcher *>(w)) {
        fields << QStringLiteral("sides=") + quoted(switcher->labels()[0]) + QLatin1Char('/') + quoted(switcher->labels()[1]);
        // The side is read from where the bar starts, with 0.001 left for rounding. A bar caught
        // between the sides already counts as second.
        fields << QStringLiteral("side=") + (switcher->barSpan().first > 0.001 ? QStringLiteral("second") : QStringLiteral("first"));
    }
    // A field's decoration label is drawn by the field, not a label of its own.
    if (auto *field = dynamic_cast<vw::AppTextField *>(w))
        addText(fields, "label", field->labelText());
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        addText(fields, "text", edit->text());
        addText(fields, "placeholder", edit->placeholderText());
        if (edit->isReadOnly())
            fields << QStringLiteral("read-only");
    }
    if (auto *edit = qobject_cast<QTextEdit *>(w)) {
        addText(fields, "text", edit->toPlainText());
        addText(fields, "placeholder", edit->placeholderText());
    }
    if (auto *edit = qobject_cast<QPlainTextEdit *>(w)) {
        addText(fields, "text", edit->toPlainText());
        addText(fields, "placeholder", edit->placeholderText());
    }
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        addText(fields, "current", combo->currentText());
        for (int i = 0; i < combo->count(); ++i)
            entry.items << QStringLiteral("  item ") + quoted(combo->itemText(i));
    }
    if (auto *tabs = qobject_cast<QTabBar *>(w)) {
        // The index counts from zero and is -1 for a bar without tabs.
        fields << QStringLiteral("current=") + QString::number(tabs->currentIndex());
        for (int i = 0; i < tabs->count(); ++i) {
            QStringList tab{QStringLiteral("  tab ") + quoted(tabs->tabText(i))};
            addText(tab, "tooltip", readable(tabs->tabToolTip(i)));
            if (!tabs->isTabEnabled(i))
                tab << QStringLiteral("disabled");
            entry.items << tab.join(u' ');
        }
    }
    // Only the rows directly under the root index are listed, and only their first column; deeper
    // rows of a tree are left out.
    if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->model()) {
        const QAbstractItemModel *model = view->model();
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
            entry.items << QStringLiteral("  item ") + quoted(model->index(row, 0, view->rootIndex()).data().toString());
    }
    if (auto *menu = qobject_cast<QMenu *>(w)) {
        for (const QAction *action : menu->actions()) {
            if (action->isSeparator())
                continue;
            QStringList item{QStringLiteral("  action ") + quoted(action->text())};
            // An action without a tooltip of its own returns its text with the mnemonic mark
            // removed. For "&Open" that is "Open", which equals the stripped text and is left out
            // as no news.
            addText(item, "tooltip", action->toolTip() == action->text().remove(u'&') ? QString() : action->toolTip());
            if (!action->isEnabled())
                item << QStringLiteral("disabled");
            if (action->isCheckable())
                item << QStringLiteral("checked=") + yesNo(action->isChecked());
            entry.items << item.join(u' ');
        }
    }
    if (auto *menu = dynamic_cast<vw::AppPopupMenu *>(w))
        addPopupItems(entry.items, menu->items(), 1);
    if (auto *menu = dynamic_cast<vm::AppPopupButton *>(w))
        addPopupItems(entry.items, menu->items(), 1);
    if (auto *table = dynamic_cast<vw::AppTable *>(w)) {
        addTableColumns(entry.items, table->root(), 1);
        // The tooltips of the shown rows' actions, which show only under the pointer.
        const auto [first, count] = table->body()->shownRange();
        // Rows are numbered from one in the output, so index 0 is "row 1". Rows scrolled out of
        // sight are not covered.
        for (std::size_t row = first; row < first + count; ++row) {
            QStringList line{QStringLiteral("  row ") + QString::number(row + 1) + QStringLiteral(" action")};
            addText(line, "tooltip", readable(table->body()->actionTooltip(row)));
            // The line starts with one part, so a size above one means that a tooltip was added;
            // other rows are skipped.
            if (line.size() > 1)
                entry.items << line.join(u' ');
        }
    }
    // Only the widget is noted here, as its items are not known until widgetTexts has searched it.
    if (auto *dropdown = dynamic_cast<vw::AppDropdown *>(w))
        entry.dropdown = dropdown;
    addText(fields, "tooltip", readable(w->toolTip()));
    // A disabled part of the window is named once, at its root.
    if (!w->isEnabled() && (!w->parentWidget() || w->parentWidget()->isEnabled()))
        fields << QStringLiteral("disabled");
    // Inactive is told only for an enabled button, so it never stands beside "disabled" on the
    // same line.
    if (auto *button = dynamic_cast<vw::AppButton *>(w); button && button->isEnabled() && !button->isActive())
        fields << QStringLiteral("inactive");
    // A dropdown gets a line even with no fields, so that its items have a heading to stand under.
    if (!fields.isEmpty() || !entry.items.isEmpty() || entry.dropdown)
        entry.line = kindOf(w) + (fields.isEmpty() ? QString() : QLatin1Char(' ') + fields.join(u' '));
    return entry;
}

void collect(QWidget *root, QWidget *window, std::vector<Entry> &entries)
{
    // The walk is depth first in the order of children(), a parent before its children, which need
    // not match the layout on screen. The root itself is not entered, so a window's own tooltip
    // does not appear.
    for (QObject *child : root->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        // A hidden widget is skipped with all its descendants. Asking relative to the window means
        // that the window itself need not be shown yet.
        if (!w || !w->isVisibleTo(window))
            continue;
        Entry entry = entryOf(w);
        if (!entry.line.isEmpty())
            entries.push_back(std::move(entry));
        // Children are visited even when the widget itself said nothing, since plain containers
        // hold most of the texts.
        collect(w, window, entries);
    }
}

QStringList dropdownItems(vw::AppDropdown &dropdown)
{
    QStringList items;
    vw::DropdownLogic &logic = dropdown.logic();
    // Having no result list gives this one line, while a list with zero results gives no lines at
    // all.
    if (!logic.results())
        return {QStringLiteral("  (no items found)")};
    for (std::size_t i = 0; i < logic.results()->size(); ++i) {
        const QVariant &item = (*logic.results())[i];
        QStringList fields{QStringLiteral("  item ") + quoted(logic.labelOf(item))};
        if (const auto subtitle = logic.subtitleOf(item))
            addText(fields, "subtitle", *subtitle);
        if (logic.warningOf(item))
            fields << QStringLiteral("warning");
        // Equality is left to the dropdown's own logic, as the items are bare QVariants.
        if (logic.same(item, logic.value()))
            fields << QStringLiteral("chosen");
        items << fields.join(u' ');
    }
    return items;
}

} // namespace

// settle must return only when the started searches have delivered their results. It is called at
// most once, and not at all if no closed dropdown was found; when one is, an empty function would
// throw.
QString widgetTexts(QWidget *window, const std::function<void()> &settle)
{
    std::vector<Entry> entries;
    collect(window, window, entries);
    // A closed list is searched as its opening would: with no text.
    bool searched = false;
    for (Entry &entry : entries) {
        // An open dropdown is left alone, so that the text typed in it and the results it shows
        // are reported as they stand.
        if (entry.dropdown && !entry.dropdown->logic().isOpen()) {
            entry.dropdown->logic().search(QString());
            searched = true;
        }
    }
    if (searched)
        settle();
    QString out;
    for (Entry &entry : entries) {
        out += entry.line + QLatin1Char('\n');
        // Checked again because settle may have let the dropdown be deleted. Its line is still
        // printed then, just without items.
        if (entry.dropdown) {
            if (entry.dropdown->logic().isOpen() && !entry.dropdown->logic().searchText().isEmpty())
                out += QStringLiteral("  search ") + quoted(entry.dropdown->logic().searchText()) + QLatin1Char('\n');
            entry.items = dropdownItems(*entry.dropdown);
        }
        for (const QString &item : entry.items)
            out += item + QLatin1Char('\n');
    }
    return out;
}

} // namespace vm::screens
