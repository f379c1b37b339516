/*
 * Builds the small widgets that journal pages place around their tables, from texts, callbacks and
 * observable values handed in by the caller. Most of the labels and icons come from two local
 * helpers, so they share the theme's font and the screen's pixel ratio. The panels and banners are
 * returned without a parent, and the caller has to place them. The summary line is the one with a
 * life of its own: it looks up the table when shown, watches its header and lays its sums out
 * again as the header moves.
 */
#include "ui/page/journals/journal/journal_widgets.h"

#include "ui/widget/app_popup_button.h"
#include "ui/widget/dialogs/app_alert_dialog.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_switcher.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/app_table/column_layout.h"
#include "vorn_widgets/widgets/app_table/table_header.h"
#include "vorn_widgets/widgets/divider.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace vm::journal {

namespace {

// The label is made first because its pixel ratio decides how finely the icon is drawn.
QLabel *iconLabel(vw::Icon icon, const QColor &color, int size)
{
    auto *label = new QLabel;
    label->setPixmap(vw::iconPixmap(icon, color, size, label->devicePixelRatioF()));
    return label;
}

QLabel *textLabel(const QString &text, const QColor &color, bool bold = false)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = vw::theme().theme().bodyMedium.font();
    f.setBold(bold);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

} // namespace

QWidget *errorPanel(const QStringList &lines, std::function<void()> onShowProblems)
{
    return errorPanel(lines, std::move(onShowProblems), ClearUpdatesButton{});
}

// The start of a line is a code that chooses the row's extras, and its first three characters are
// cut from the text. "021abc" shows "abc" with a warning icon, as it also starts with "02", and a
// button if `onShowProblems` is set; "01 abc" shows "abc", with the clearing button only when
// `clear.shown`. An empty list gives nullptr, so the caller must test the result.
QWidget *errorPanel(const QStringList &lines, std::function<void()> onShowProblems, ClearUpdatesButton clear)
{
    if (lines.isEmpty())
        return nullptr;
    const vw::AppThemeI &t = vw::theme();
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("vm.journalErrorPanel"));
    // Without this a child widget does not paint its palette's Window colour, and the warning
    // background would not show.
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, t.tableRowWarningColor());
    panel->setPalette(pal);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(4);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (i > 0)
            column->addWidget(vw::makeDivider());
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        if (line.startsWith(QStringLiteral("02")))
            row->addWidget(iconLabel(vw::Icon::Warning, QColor(Qt::red), 36), 0, Qt::AlignTop);
        row->addWidget(textLabel(line.mid(3), t.theme().bodyMedium.color), 1);
        if (clear.shown && line.startsWith(QStringLiteral("01"))) {
            auto *button = new vw::AppButton(vw::ButtonSetup{.onPressed = clear.onClear,
                                                             .text = QStringLiteral("Очистить обновления"),
                                                             .backgroundColor = QColor(0xFFFF6F00),
                                                             .enabled = clear.enabled});
            button->setObjectName(QStringLiteral("vm.journalClearUpdates"));
            row->addWidget(button);
        } else if (line.startsWith(QStringLiteral("021")) && onShowProblems) {
            row->addWidget(new vw::AppButton(
                vw::ButtonSetup{.onPressed = onShowProblems, .text = QStringLiteral("Показать"),
                                .backgroundColor = QColor(0xFF43A047)}));
        }
        column->addLayout(row);
    }
    return panel;
}

void showLoadingProblems(QWidget *over, const QStringList &messages)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    for (const QString &m : messages) {
        auto *text = textLabel(m, vw::theme().theme().bodyMedium.color);
        column->addWidget(new vw::AppCard(vw::CardSetup{.children = {text}, .spacing = QMargins(8, 8, 8, 8)}));
    }
    // Takes up the spare height, so the cards stay together at the top.
    column->addStretch(1);
    AppAlertDialog({.content = box, .title = QStringLiteral("Ошибки при загрузке документов"), .isOnlyContinue = true})
        .show(true, over);
}

QWidget *dateBanner(const QString &text)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("vm.journalDateBanner"));
    // The dot in the name is escaped because a style sheet would read it as the start of a class.
    // The rule is tied to the name because QLabel is a QFrame as well, and a plain QFrame rule
    // would put the border round the labels too.
    box->setStyleSheet(QStringLiteral("QFrame#vm\\.journalDateBanner { border: 6px solid #F44336; }"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 12, 8);
    row->addStretch(1);
    row->addWidget(iconLabel(vw::Icon::Warning, QColor(0xFFF44336), 28));
    auto *label = textLabel(text, QColor(0xFFF44336), true);
    // textLabel() turns wrapping on; the banner stays on one line, centred by the stretches at
    // both ends.
    label->setWordWrap(false);
    row->addWidget(label);
    row->addWidget(iconLabel(vw::Icon::Warning, QColor(0xFFF44336), 28));
    row->addStretch(1);
    return box;
}

// `pagingDisabled` is captured by value, so the tick shows the state at the time the menu was made
// and the menu has to be built again after a switch. `numOrId` is kept as a pointer and must
// outlive the menu.
QWidget *tableOptionsMenu(bool pagingDisabled, std::function<void()> onPagingInvert, Obs<int> *numOrId,
                          std::function<void(int)> onNumOrId)
{
    std::vector<vw::PopupEntry> entries;
    entries.push_back(vw::PopupEntry::control([pagingDisabled, onPagingInvert] {
        return new vw::AppButton(vw::ButtonSetup{.onPressed = onPagingInvert,
                                                 .text = QStringLiteral("Отобразить списком"),
                                                 .prefixIcon = pagingDisabled ? vw::Icon::CheckBoxOn
                                                                              : vw::Icon::CheckBoxOff,
                                                 .textButton = true});
    }));
    entries.push_back(vw::PopupEntry::control([] { return vw::makeDivider(); }));
    entries.push_back(vw::PopupEntry::group(
        QStringLiteral("Переключить столбцы:"), {vw::PopupEntry::control([numOrId, onNumOrId] {
            return new vw::AppSwitcher({.value = numOrId,
                                        .labels = {QStringLiteral("Номер документа"), QStringLiteral("ID документа")},
                                        .widths = {0.5, 0.4},
                                        .onChanged = onNumOrId});
        })}));
    auto *trigger = iconLabel(vw::Icon::MoreVert, vw::theme().primaryColor(), 24);
    trigger->setToolTip(QStringLiteral("Доп. действия"));
    auto *button = new AppPopupButton(trigger, std::move(entries));
    button->setObjectName(QStringLiteral("vm.journalOptions"));
    return button;
}

Subscription alertOnActionError(QWidget *view, Obs<std::optional<QString>> &actionError)
{
    // Becomes null when the view is destroyed, so an error that arrives later is dropped. Clearing
    // the error to an empty value shows nothing either.
    QPointer<QWidget> self(view);
    return actionError.subscribe([self](const std::optional<QString> &error) {
        if (self && error)
            AppAlertDialog::error(*error).show(true, self);
    });
}

QLabel *titleLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = vw::theme().theme().titleMedium.font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// Taking an item out of the layout does not delete its widget, so both are freed here. The widget
// goes through deleteLater(), which lets a handler of that same widget empty the holder.
void clearHolder(QVBoxLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
}

namespace {

// "Итого:" and the three weight sums, each standing under its own column: the
// places are the header's spans, read again whenever the header or the line
// changes width (and so they scroll sideways with the table).
class SummaryLine final : public QWidget {
public:
    // The table comes as a function and is asked for at each use, so it need not exist yet when
    // the line is made. `firstLeaf` is the header column under which the first sum stands.
    SummaryLine(std::function<vw::AppTable *()> table, int firstLeaf, const QStringList &sums, const QString &name)
        : m_tableOf(std::move(table)), m_firstLeaf(firstLeaf)
    {
        setObjectName(name + QStringLiteral("SummaryLine"));
        m_total = new QLabel(QStringLiteral("Итого:"), this);
        m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        for (const QString &text : sums) {
            auto *sum = new QLabel(text, this);
            sum->setObjectName(name + QStringLiteral("Sum"));
            sum->setTextInteractionFlags(Qt::TextSelectableByMouse);
            // As the weights in the cells above.
            sum->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            m_sums.push_back(sum);
        }
        // Starts at 1 because dividers stand only between sums: three sums get two.
        for (int i = 1; i < int(m_sums.size()); ++i)
            m_dividers.push_back(vw::makeDivider(Qt::Vertical));
        // No layout manages these children, so they are parented by hand and place() sets their
        // geometry.
        for (QWidget *d : m_dividers)
            d->setParent(this);
        setMinimumHeight(fontMetrics().height() + 12);
    }

    // A width of 0 keeps the line from asking for more room than the table gives it.
    QSize sizeHint() const override { return {0, minimumHeight()}; }
    const std::vector<QLabel *> &sums() const { return m_sums; }

protected:
    // Only watches the header: the event is passed on, so the header still handles it itself.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::Show)
            place();
        return QWidget::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent *) override { place(); }
    void showEvent(QShowEvent *) override
    {
        vw::AppTable *table = m_tableOf();
        // The comparison keeps the filter from being installed again at every show, while a header
        // that has replaced the old one is picked up.
        if (table && table->header() && table->header() != m_watched) {
            m_watched = table->header();
            m_watched->installEventFilter(this);
        }
        place();
    }

private:
    void place()
    {
        vw::AppTable *table = m_tableOf();
        QWidget *header = table ? table->header() : nullptr;
        if (!header)
            return;
        // The cast is unchecked and relies on the table's header being a vw::TableHeader.
        const vw::ColumnLayout layout = static_cast<vw::TableHeader *>(header)->layout();
        const int h = height();
        int first = -1;
        for (std::size_t i = 0; i < m_sums.size(); ++i) {
            const std::size_t leaf = std::size_t(m_firstLeaf) + i;
            // When the header has fewer columns than expected, the remaining sums and the total
            // keep the geometry they had.
            if (leaf >= layout.leaves.size())
                return;
            const vw::ColumnSpan &span = layout.leaves[leaf];
            // The header and this line have different parents, so the column's x goes through
            // global coordinates; that also takes in any sideways scroll.
            const int left = mapFromGlobal(header->mapToGlobal(QPoint(int(span.x), 0))).x();
            m_sums[i]->setGeometry(left, 0, int(span.width), h);
            if (i == 0)
                first = left;
            else
                m_dividers[i - 1]->setGeometry(left - int(vw::kColumnGap / 2), 4, 1, h - 8);
        }
        // The total fills the space up to one gap before the first sum. If that sum has scrolled
        // past the left edge, say to -50, the width is held at 0 instead of turning negative.
        m_total->setGeometry(0, 0, std::max(0, first - int(vw::kColumnGap)), h);
    }

    std::function<vw::AppTable *()> m_tableOf;
    int m_firstLeaf;
    QLabel *m_total = nullptr;
    std::vector<QLabel *> m_sums;
    std::vector<QWidget *> m_dividers;
    // Goes null with its header, so a new header that happens to get the same address is not taken
    // for one already watched.
    QPointer<QWidget> m_watched;
};

} // namespace

// Takes three sums starting at `firstCell`, rounded to whole numbers, and leaves a label blank
// where `sums` is too short. With `firstCell` 3 and five sums, cells 3 and 4 show numbers, the
// third label is empty, and the labels stand under header columns 5, 6 and 7.
QWidget *summaryLine(std::function<vw::AppTable *()> table, const std::vector<double> &sums, int firstCell,
                     const QString &name)
{
    QStringList texts;
    for (int i = 0; i < 3; ++i) {
        const std::size_t at = std::size_t(firstCell + i);
        texts << (at < sums.size() ? QString::number(sums[at], 'f', 0) : QString());
    }
    // The journals' tables put the action and the number columns before the cells.
    return new SummaryLine(std::move(table), firstCell + 2, texts, name);
}

} // namespace vm::journal
