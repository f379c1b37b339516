/*
 * Shows a choice as a field that turns into a search line with a floating list below or above it.
 * The value, the results, the highlight and the open state live in the DropdownLogic object; the
 * field and the list read them from there and pass on clicks, keys and typed text. Each change it
 * reports runs refresh(), which compares the open state with m_layer and opens or closes the list
 * to match. To open or close the list, change the logic and leave the layer to refresh().
 * AppDropdownContent puts such a field under a caption.
 */
#include "vorn_widgets/widgets/app_dropdown.h"

#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/core/icons.h"
#include "vorn_widgets/core/overlay.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/utils/tr.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/elided_label.h"
#include "vorn_widgets/widgets/layout_options.h"

#include <QAbstractScrollArea>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace vw {

namespace {

constexpr int kEntryHeight = 40;
constexpr int kEntryWithSubtitle = 52;
// Each further line of a subtitle (a driver's licence and birth date, say).
constexpr int kSubtitleLine = 16;
constexpr int kMaxSubtitleLines = 3;

// The open list: results drawn row by row, only those in view.
class DropdownList final : public QAbstractScrollArea {
public:
    // Keeps a reference to the field's logic and does not own it, so the list must not be used
    // after the field is gone.
    DropdownList(DropdownLogic &logic, std::function<QCoro::Task<>()> addFunc, bool tooltips)
        : m_logic(logic), m_add(std::move(addFunc)), m_tooltips(tooltips)
    {
        setObjectName(QStringLiteral("vw.dropdownList"));
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        verticalScrollBar()->setFixedWidth(10);
        // Without tracking, mouse moves arrive only while a button is held and the hovered entry
        // would not be marked.
        viewport()->setMouseTracking(true);
        // The viewport paints no background, so the ListSurface behind it shows through between
        // and below the entries.
        viewport()->setAutoFillBackground(false);
        auto *empty = new QWidget(viewport());
        m_empty = empty;
        auto *column = new QVBoxLayout(empty);
        m_emptyText = new QLabel(vw::tr(QStringLiteral("No matching found!"), QStringLiteral("Ни чего не найдено!")));
        m_emptyText->setAlignment(Qt::AlignCenter);
        column->addStretch(1);
        column->addWidget(m_emptyText);
        if (m_add) {
            // Given as an asynchronous action, so the button stays busy until the item is added
            // and the search has run again.
            auto *add = new AppButton(ButtonSetup{.text = vw::tr(QStringLiteral("Add"), QStringLiteral("Добавить")),
                                                 .onPressedAsync = [this] { return addThenSearch(); },
                                                 .prefixIcon = Icon::Add});
            add->setObjectName(QStringLiteral("vw.dropdownAdd"));
            column->addWidget(add, 0, Qt::AlignHCenter);
        }
        column->addStretch(1);
        refresh();
    }

    // Brings row height, empty message, scroll range and position in line with the logic. It runs
    // after each change of the logic while the list is open, and again on a resize, because the
    // range depends on the viewport's height.
    void refresh()
    {
        const auto &results = m_logic.results();
        // All entries as high as the tallest, so that a row is found by its y alone.
        m_subtitleLines = 1;
        if (results && m_logic.hasSubtitles()) {
            for (const QVariant &item : *results) {
                if (const auto sub = m_logic.subtitleOf(item))
                    m_subtitleLines = std::max(m_subtitleLines, int(std::min<qsizetype>(sub->count(u'\n') + 1, kMaxSubtitleLines)));
            }
        }
        const bool none = !results || results->empty();
        // No results at all and an empty result differ: without results neither rows nor a message
        // are shown, and the message needs a search that found nothing.
        m_empty->setVisible(none && results.has_value());
        m_empty->setGeometry(viewport()->rect());
        const int total = results ? int(results->size()) * entryHeight() : 0;
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
        // Keep the highlighted entry in view.
        if (results && !results->empty()) {
            // Scrolls by no more than is needed. In a viewport 200 high with entries of 40 and the
            // bar at 0, entry 7 spans 280 to 320, so the bar moves to 120 and the entry ends at
            // the lower edge.
            const int top = m_logic.highlight() * entryHeight();
            if (top < verticalScrollBar()->value())
                verticalScrollBar()->setValue(top);
            else if (top + entryHeight() > verticalScrollBar()->value() + viewport()->height())
                verticalScrollBar()->setValue(top + entryHeight() - viewport()->height());
        }
        viewport()->update();
    }

    // Gives the entry at a height in the viewport, or -1 below the last one or without results.
    // With the bar at 100 and entries of 40, y = 30 gives 130 / 40, entry 3.
    int entryAt(int y) const
    {
        const auto &results = m_logic.results();
        if (!results)
            return -1;
        const int i = (y + verticalScrollBar()->value()) / entryHeight();
        return i >= 0 && i < int(results->size()) ? i : -1;
    }
    int entryHeight() const
    {
        // The base height already holds one subtitle line, so only further ones add to it: two
        // lines make 52 + 16 = 68, three make 84.
        return m_logic.hasSubtitles() ? kEntryWithSubtitle + (m_subtitleLines - 1) * kSubtitleLine : kEntryHeight;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const auto &results = m_logic.results();
        if (!results)
            return;
        QPainter p(viewport());
        const AppThemeI &t = theme();
        const TextStyle title = t.theme().titleMedium;
        const TextStyle small = t.theme().bodySmall;
        const int h = entryHeight();
        // Starts with the entry cut by the upper edge. With the bar at 100 and entries of 40 that
        // is entry 2, drawn at y = -20; the loop stops at the first entry below the viewport.
        const int first = verticalScrollBar()->value() / h;
        for (int i = first; i < int(results->size()); ++i) {
            const int y = i * h - verticalScrollBar()->value();
            if (y > viewport()->height())
                break;
            const QRect r(0, y, viewport()->width(), h);
            const QVariant &item = (*results)[std::size_t(i)];
            if (i == m_logic.highlight() || i == m_hover)
                p.fillRect(r, t.tableRowSelectedColor());
            int x = 16;
            if (m_logic.warningOf(item)) {
                paintIcon(p, Icon::Warning, QRectF(x, r.center().y() - 10, 20, 20), t.badColor());
                // Moves the texts past the icon: 20 pixels of icon and a gap of 8, so they start
                // at 44 instead of 16.
                x += 28;
            }
            const bool chosen = m_logic.same(item, m_logic.value());
            QFont font = title.font();
            // Bold, not semi-bold: Roboto has no face between Medium and
            // Bold, and a weight halfway between two faces is drawn with
            // whichever the system's font list happens to name first.
            if (chosen)
                font.setWeight(QFont::Bold);
            p.setFont(font);
            p.setPen(chosen ? t.primaryColor() : title.color);
            const auto sub = m_logic.subtitleOf(item);
            // With a subtitle the label takes the 24 pixels from y + 6, otherwise it is centred in
            // the whole entry. Subtitle lines start at y + 28; the third ends at y + 80, inside an
            // entry of 84.
            const QRect labelRect(x, sub ? y + 6 : y, r.width() - x - 8, sub ? 24 : h);
            p.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetrics(font).elidedText(m_logic.labelOf(item), Qt::ElideRight, labelRect.width()));
            if (sub) {
                p.setFont(small.font());
                p.setPen(small.color);
                const QStringList lines = sub->split(u'\n');
                for (int line = 0; line < std::min(int(lines.size()), m_subtitleLines); ++line) {
                    p.drawText(QRect(x, y + 28 + line * kSubtitleLine, labelRect.width(), 20),
                               Qt::AlignLeft | Qt::AlignVCenter,
                               QFontMetrics(small.font()).elidedText(lines[line], Qt::ElideRight, labelRect.width()));
                }
            }
        }
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        const int i = entryAt(event->position().toPoint().y());
        if (i != m_hover) {
            m_hover = i;
            viewport()->update();
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const int i = entryAt(event->position().toPoint().y());
        if (event->button() == Qt::LeftButton && i >= 0)
            m_logic.choose(i);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        refresh();
    }
    // Rows are placed from the scroll bar's value when painted, so a repaint is all that scrolling
    // needs. The widget with the empty message stays where it is.
    void scrollContentsBy(int, int) override { viewport()->update(); }
    bool viewportEvent(QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip && m_tooltips) {
            const auto *help = static_cast<QHelpEvent *>(event);
            const int i = entryAt(help->pos().y());
            // The text is set before the base class handles the event, so the tooltip is that of
            // the entry under the mouse.
            if (i >= 0)
                setToolTip(m_logic.labelOf((*m_logic.results())[std::size_t(i)]));
        }
        return QAbstractScrollArea::viewportEvent(event);
    }

private:
    // Runs the page's action and then searches again, so that the new item can appear. The list
    // may be destroyed during the wait, so all that is needed afterwards is copied into locals of
    // the coroutine, which outlive it. The copy of the function also keeps its captures alive
    // until it ends.
    QCoro::Task<> addThenSearch()
    {
        const auto add = m_add;
        DropdownLogic &logic = m_logic;
        std::weak_ptr<int> guard = m_guard;
        co_await add();
        // The list (and the field) may have gone while the page added its item.
        if (guard.lock())
            co_await logic.searchAgain();
    }

    DropdownLogic &m_logic;
    std::function<QCoro::Task<>()> m_add;
    bool m_tooltips;
    QWidget *m_empty;
    QLabel *m_emptyText;
    int m_hover = -1;
    int m_subtitleLines = 1;
    // Its value is not used; only its lifetime counts. It is destroyed with the list, and the weak
    // pointer in addThenSearch() then finds nothing.
    std::shared_ptr<int> m_guard = std::make_shared<int>(0);
};

// The surface the list lies on: the card colour, opaque, so that nothing of
// the page below (texts, arrows of the fields under the list) shows through
// the entries.
class ListSurface final : public QWidget {
public:
    explicit ListSurface(QWidget *list)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(list);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QColor c = theme().theme().cardColor;
        c.setAlpha(0xFF);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(rect()), 4, 4);
    }
};

} // namespace

// Creates the logic first, then the widgets, and subscribes to changes last, because refresh()
// touches nearly all of them. The closing setEnabledState() brings the finished field to its first
// state.
AppDropdown::AppDropdown(DropdownSetup setup, QWidget *parent) : QWidget(parent), m_setup(std::move(setup))
{
    m_logic = std::make_unique<DropdownLogic>(m_setup.items, m_setup.value, m_setup.required, m_setup.onChanged);
    setObjectName(QStringLiteral("vw.dropdown"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    if (m_setup.autofocus)
        setProperty("vw.autofocus", true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 6, 4);
    row->setSpacing(4);

    m_display = new QWidget;
    // Mouse presses on the texts pass through to the field, whose mousePressEvent opens the list.
    m_display->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *displayRow = new QHBoxLayout(m_display);
    displayRow->setContentsMargins(0, 0, 0, 0);
    displayRow->setSpacing(6);
    m_warning = new QLabel;
    displayRow->addWidget(m_warning);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_label = new ElidedLabel;
    static_cast<ElidedLabel *>(m_label)->setFade(true);
    m_label->setObjectName(QStringLiteral("vw.dropdownLabel"));
    m_subtitle = new QLabel;
    texts->addWidget(m_label);
    texts->addWidget(m_subtitle);
    displayRow->addLayout(texts, 1);
    row->addWidget(m_display, 1);

    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("vw.dropdownSearch"));
    m_search->setFrame(false);
    m_search->hide();
    m_search->installEventFilter(this);
    // textEdited reports only what the user types. Clearing or setting the line from code does not
    // start a search, so keyPressEvent passes its text to the logic itself.
    QObject::connect(m_search, &QLineEdit::textEdited, m_search, [this](const QString &text) {
        m_logic->setSearchText(text);
    });
    row->addWidget(m_search, 1);

    for (QWidget *action : m_setup.suffixActions)
        row->addWidget(action);
    if (m_setup.showClearButton) {
        m_clear = new AppButton(ButtonSetup{.onPressed = [this] { m_logic->clear(); },
                                           .isVeryMaxDence = true,
                                           .onTapEnabled = false,
                                           .prefixIcon = Icon::Clear,
                                           .textButton = true});
        m_clear->setObjectName(QStringLiteral("vw.dropdownClear"));
        row->addWidget(m_clear);
    }
    m_arrow = new QLabel;
    m_arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_arrow);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFlex(this, m_setup.flex);
    if (m_setup.flex) {
        // Set again after setFlex(), so that a share of the space can never stretch the field in
        // height.
        QSizePolicy p = sizePolicy();
        p.setVerticalPolicy(QSizePolicy::Fixed);
        setSizePolicy(p);
    }
    m_changed = m_logic->changed.subscribe([this] { refresh(); });
    followThemeAndLanguage(this, [this] { refresh(); });
    setEnabledState(m_setup.enabled);
}

// This body runs before the members are destroyed, so the logic the list refers to still exists
// while the layer is closed.
AppDropdown::~AppDropdown()
{
    // The list goes with its field.
    closeList();
}

OverlayLayer *AppDropdown::listLayer() const
{
    return m_layer;
}

// The list is found by its object name, which is why the constructor of DropdownList sets it. Null
// while no layer is open.
QWidget *AppDropdown::listWidget() const
{
    return m_layer ? m_layer->content()->findChild<QWidget *>(QStringLiteral("vw.dropdownList")) : nullptr;
}

void AppDropdown::setEnabledState(bool enabled)
{
    m_setup.enabled = enabled;
    setEnabled(enabled);
    // A field that is disabled while its list is open must not leave the list behind.
    if (!enabled)
        m_logic->close();
    for (QWidget *action : m_setup.suffixActions)
        action->setVisible(enabled || m_setup.notEnabledSuffixActions);
    refresh();
}

// Chooses the side of the field, in window coordinates, with a gap of 3. QRect::bottom() is the
// last row inside the rectangle, hence the + 1: a field at 100 with a height of 44 has its bottom
// at 143, and the list starts at 147. If the list would not end above the window's lower edge, it
// goes above the field.
int AppDropdown::listTop(const QRect &field, int windowHeight)
{
    if (field.top() + field.height() + 3 + kListHeight < windowHeight)
        return field.bottom() + 1 + 3;
    return field.top() - (kListHeight + 3);
}

QSize AppDropdown::sizeHint() const
{
    // Asks whether the logic has subtitles, not whether the chosen item has one, so an item
    // without a subtitle does not make the field lower.
    return QSize(200, m_logic->hasSubtitles() ? 56 : 44);
}

// Copies the logic's state into the widgets and makes the list layer match the open state. It is
// the only caller of openList(), and it can run at any time and repeatedly, as the layer is
// touched only when the two disagree.
void AppDropdown::refresh()
{
    // The fonts and colours below come from the theme, so nothing is done until there is one.
    if (!NorvTheme::instance().isInitialized())
        return;
    const AppThemeI &t = theme();
    const QVariant value = m_logic->value();
    const bool open = m_logic->isOpen();
    m_display->setVisible(!open);
    m_search->setVisible(open);
    static_cast<ElidedLabel *>(m_label)->setFullText(m_logic->labelOf(value));
    m_label->setFont(t.theme().titleMedium.font());
    QPalette searchPalette = m_search->palette();
    searchPalette.setColor(QPalette::Base, Qt::transparent);
    searchPalette.setColor(QPalette::Text, t.theme().titleMedium.color);
    m_search->setPalette(searchPalette);
    m_search->setFont(t.theme().titleMedium.font());
    const auto sub = m_logic->subtitleOf(value);
    m_subtitle->setVisible(sub.has_value());
    m_subtitle->setText(sub.value_or(QString()));
    m_subtitle->setFont(t.theme().bodySmall.font());
    const bool warn = m_logic->warningOf(value);
    m_warning->setVisible(warn);
    if (warn)
        m_warning->setPixmap(iconPixmap(Icon::Warning, t.badColor(), 20, devicePixelRatioF()));
    if (m_setup.tooltip)
        setToolTip(m_logic->labelOf(value) + (sub ? QLatin1Char('\n') + *sub : QString()));
    if (m_clear)
        m_clear->setVisible(m_setup.enabled);
    m_arrow->setVisible(m_setup.enabled);
    m_arrow->setPixmap(iconPixmap(Icon::ArrowDropDown, t.greyTextColor(), 24, devicePixelRatioF()));
    if (open && !m_layer)
        openList();
    else if (!open && m_layer)
        closeList();
    if (m_layer) {
        // The cast relies on the object name, which only a DropdownList carries here. A list
        // opened just above is refreshed too.
        if (auto *list = static_cast<DropdownList *>(listWidget()))
            list->refresh();
    }
    if (!open && m_search->hasFocus())
        setFocus();
    update();
}

// Puts the list into the window's overlay and hands the keyboard to the search line. Without an
// overlay host nothing is created and m_layer stays null, so the next refresh() tries again.
void AppDropdown::openList()
{
    OverlayHost *host = OverlayHost::of(this);
    if (!host)
        return;
    auto *list = new DropdownList(*m_logic, m_setup.emptyAddFunc, m_setup.tooltip);
    auto *surface = new ListSurface(list);
    // The layer keeps the callbacks below, so they hold a guarded pointer and do nothing once the
    // field is gone.
    QPointer<AppDropdown> self(this);
    LayerOptions options;
    // Focus belongs in the search line, where eventFilter handles the keys for the list. Escape is
    // among them, so the layer does not need to handle it.
    options.takeFocus = false;
    options.elevation = 4;
    options.closeOnEscape = false;
    options.fadeInMs = 0;
    options.onDismiss = [self] {
        // A dismissal goes through the logic, so that its open state and the layer do not drift
        // apart.
        if (self)
            self->m_logic->close();
    };
    options.place = [self](const QRect &area, QWidget *) {
        if (!self)
            return QRect();
        // The field's place is worked out at each call, so the list follows a field that has
        // moved. It takes the field's left edge and width.
        const QRect field(self->mapTo(self->window(), QPoint(0, 0)), self->size());
        return QRect(field.left(), listTop(field, area.height()), field.width(), kListHeight);
    };
    m_layer = host->push(surface, options);
    // Each opening starts with an empty search line. keyPressEvent depends on this happening
    // inside open(), before it fills in the typed character.
    m_search->clear();
    m_search->show();
    m_search->setFocus(Qt::OtherFocusReason);
}

void AppDropdown::closeList()
{
    if (m_layer)
        m_layer->close();
    m_layer = nullptr;
}

void AppDropdown::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppThemeI &t = theme();
    QColor outline = t.outlineColor();
    qreal width = 1;
    // A required choice still empty is marked red even on a disabled field: a
    // page shows a value it fills itself (a movement's store operations) that
    // way, so that one missing from the reference lists is seen.
    if (m_logic->hasError()) {
        outline = t.badColor();
        width = 2;
    } else if (!m_setup.enabled) {
        outline.setAlphaF(0.4);
    } else if (hasFocus() || m_search->hasFocus()) {
        outline = t.theme().primary;
        width = 2;
    }
    p.setPen(QPen(outline, width));
    p.setBrush(Qt::NoBrush);
    // Drawn one pixel inside the edge, as a pen two pixels wide reaches one pixel to each side of
    // its path and would otherwise be cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
}

void AppDropdown::mousePressEvent(QMouseEvent *event)
{
    if (!m_setup.enabled || event->button() != Qt::LeftButton)
        return;
    // Focus is taken before the toggle. If the list opens, openList() moves the focus on to the
    // search line, and the other order would take it away again.
    setFocus(Qt::MouseFocusReason);
    m_logic->toggle();
}

void AppDropdown::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void AppDropdown::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget is shown again each time its page comes back, but it takes the focus only the first
    // time.
    if (m_setup.autofocus && !m_autofocusDone) {
        m_autofocusDone = true;
        setFocus(Qt::OtherFocusReason);
    }
}

void AppDropdown::keyPressEvent(QKeyEvent *event)
{
    // The closed field: Enter opens the list, a typed character opens it and
    // becomes the start of the search text.
    if (!m_setup.enabled || m_logic->isOpen()) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_logic->open();
        return;
    }
    const QString typed = event->text();
    // Control characters such as Tab and shortcuts with Ctrl or Alt are left to the base class and
    // do not open the list.
    if (!typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        m_logic->open();
        // open() has led to refresh() by now; the search line is visible only if the field really
        // opened. The text is set here because openList() has just cleared the line.
        if (m_search->isVisible()) {
            m_search->setText(typed);
            m_logic->setSearchText(typed);
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

bool AppDropdown::eventFilter(QObject *watched, QEvent *event)
{
    // While the list is open the search line has the focus, so its keys are caught here. Up, Down,
    // Escape and Enter steer the list, and the rest stay with the line as text.
    if (watched == m_search && event->type() == QEvent::KeyPress && m_setup.enabled) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Down:
            m_logic->keyDown();
            return true;
        case Qt::Key_Up:
            m_logic->keyUp();
            return true;
        case Qt::Key_Escape:
            m_logic->close();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_logic->submit();
            // Enter also moves on to the next widget, so that a form can be filled in from the
            // keyboard.
            focusNextChild();
            return true;
        default:
            break;
        }
    }
    // The field's frame depends on the focus of the search line, which does not repaint its parent
    // by itself.
    if (watched == m_search && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    // Tabbing on from the search line leaves the list behind, closed.
    if (watched == m_search && event->type() == QEvent::FocusOut) {
        // Other reasons, such as a switch to another window, leave the list open.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            m_logic->close();
    }
    return QWidget::eventFilter(watched, event);
}

AppDropdownContent::AppDropdownContent(QString title, DropdownSetup setup, QWidget *parent) : QWidget(parent)
{
    // The flex is taken out of the setup before it is moved on, because this widget, not the field
    // inside it, stands in the caller's layout.
    const std::optional<int> flex = setup.flex;
    setup.flex.reset();
    m_dropdown = new AppDropdown(std::move(setup));
    m_content = new AppContent(ContentSetup{.title = std::move(title),
                                            .content = m_dropdown,
                                            .divider = false,
                                            .crossAxisAlignment = CrossAxis::Stretch,
                                            .mainAxisSize = MainAxisSize::Max});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_content);
    setFlex(this, flex);
    // Setting the focus on the block puts it on the field inside.
    setFocusProxy(m_dropdown);
}

void AppDropdownContent::setTitle(const QString &title)
{
    m_content->setTitle(title);
}

} // namespace vw
