/*
 * Builds the settings page: five scrolling tabs of cards over a bar with the save to file, load
 * from file and accept buttons. Each tab is built whole from the controller's form for it, and the
 * widgets write edits back into that form or call a controller setter. When the controller raises
 * a tab's revision, the tab's content is thrown away and built again. Smaller parts, such as path
 * checks, the sending queue and connection states, follow their own observables between rebuilds.
 * Callbacks hold references to the controller, its forms and its default settings, so these must
 * outlive the page's widgets. Asynchronous work goes through the controller's life() object.
 */
#include "ui/page/settings/settings_page.h"

#include "utils/ascii_digit.h"

#include "device_connection/protocol/weigher_protocol.h"
#include "domain/store/rfid/rfid_store.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/store_tasks.h"
#include "domain/store/weighing/weighing_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/settings/settings_page_dialogs.h"
#include "ui/widget/advanced_options_widget.h"
#include "ui/widget/app_button_tr.h"
#include "ui/widget/app_wshift_alert.h"
#include "ui/widget/dialogs/app_alert_dialog.h"
#include "ui/widget/help/help_store.h"
#include "ui/widget/modal_wrapper.h"
#include "utils/services.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/utils/tr.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include "vorn_widgets/widgets/app_tick_box.h"
#include "vorn_widgets/widgets/divider.h"
#include "vorn_widgets/widgets/flow_layout.h"
#include "vorn_widgets/widgets/tap_area.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vm {

namespace {

using namespace vw;

using Edit = std::function<void(const QString &)>;

// The kit's two-language text: the Russian one in a Russian interface.
QString both(const char *english, const char *russian)
{
    // The literals hold Cyrillic as UTF-8 bytes, so both texts are decoded as UTF-8 before one is
    // picked.
    return vw::tr(QString::fromUtf8(english), QString::fromUtf8(russian));
}

// The characters a field lets in: `digits` takes ASCII digits, `ip` adds the dot, and `any` leaves
// the character test empty.
enum class Chars { any, digits, ip };

// Refuses an edit that leaves a number the field would not keep: what the
// field shows is what the save stores (an empty field takes the default its
// hint shows).
class NumberWithin final : public TextInputFormatter {
public:
    explicit NumberWithin(SettingRange range) : m_range(range) {}
    EditingValue formatEditUpdate(const EditingValue &oldValue, const EditingValue &newValue) override
    {
        // An empty text passes so that the field can be cleared. An unchanged text passes too, so
        // that moving the cursor still works in a field whose stored number already lies outside
        // the range.
        if (newValue.text.isEmpty() || newValue.text == oldValue.text)
            return newValue;
        // Text that does not read as a whole number is refused like one out of range, and the old
        // value comes back. With a range of 0..100 and "10" in the field, typing a 5 makes "105",
        // which is refused, so "10" stays.
        const std::optional<int> v = readWholeNumber(newValue.text);
        return v && m_range.contains(*v) ? newValue : oldValue;
    }

private:
    SettingRange m_range;
};

// Common maker of the page's editable text fields. `maxLength` caps the typed text, `hint` shows
// while the field is empty, and `onChanged` gets the text to be written into the form. Give a
// range only where a number outside it must be refused while typing.
AppTextField *field(const QString &text, Chars chars, int maxLength, const QString &hint, Edit onChanged,
                    bool required = false, std::optional<SettingRange> range = std::nullopt)
{
    // Stays empty for Chars::any, so keepChars then gets no character test and only the length
    // limit.
    std::function<bool(QChar)> allowed;
    if (chars == Chars::digits)
        allowed = &isAsciiDigit;
    else if (chars == Chars::ip)
        allowed = [](QChar c) { return isAsciiDigit(c) || c == u'.'; };
    TextInputFormatters formatters = keepChars(allowed, maxLength);
    // The range check comes after the character and length limits in the list. Without a range the
    // field keeps those limits alone, which is how the tare fields are made.
    if (range)
        formatters.push_back(std::make_shared<NumberWithin>(*range));
    auto *f = new AppTextField(TextFieldSetup{.initialValue = text,
                                              .inputFormatters = std::move(formatters),
                                              .isDense = true,
                                              .onChanged = std::move(onChanged),
                                              .required = required});
    // The hint is a placeholder and not text: the form's value stays empty while the operator sees
    // what an empty field stands for.
    f->lineEdit()->setPlaceholderText(hint);
    f->setMinimumWidth(90);
    return f;
}

// A number of a settings field: as many digits as its range takes, or as
// the stored number shows (one the settings file holds beyond the range is
// shown whole); the form keeps a typed number outside the range from being
// saved or exported.
AppTextField *numberField(const QString &text, SettingRange range, const QString &hint, Edit onChanged)
{
    // The cap is the larger of the two lengths. If the range takes three digits but the stored
    // text is "20000", the cap is five, so the stored number is shown whole instead of being cut.
    return field(text, Chars::digits, std::max(fieldDigits(range), int(text.size())), hint, std::move(onChanged), false,
                 range);
}

// A tick box set to the left of its cell. `set` carries the new value into the form or the
// controller; a disabled box only shows its value.
QWidget *tick(bool value, std::function<void(bool)> set, bool enabled = true)
{
    // The box asks for the other value; the form takes it and the box shows it.
    auto self = std::make_shared<QPointer<AppTickBox>>();
    // The callback is made before the box exists, so it captures a shared pointer that is filled
    // in once the box is constructed. A QPointer inside it turns null if the box is destroyed.
    auto *box = new AppTickBox({.value = value, .enabled = enabled, .onChanged = [self, set](bool v) {
                                    set(v);
                                    // `set` runs first and may rebuild the whole tab, so the box
                                    // is touched afterwards only if it still exists. Such a
                                    // rebuild deletes the old content with deleteLater, which
                                    // keeps the box alive until this callback has returned.
                                    if (*self)
                                        (*self)->setValue(v);
                                }});
    *self = box;
    // The fixed size with the stretch after it keeps the clickable box at its own size, however
    // wide the table cell gets.
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *holder = new QWidget;
    auto *l = new QHBoxLayout(holder);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(box);
    l->addStretch(1);
    return holder;
}

// Runs a save whose result the button does not need.
QCoro::Task<> discard(QCoro::Task<bool> task)
{
    // The task is taken by value, so this coroutine's frame owns it until the save ends. The
    // result is dropped here, which lets a save be spawned like the page's other tasks.
    co_await std::move(task);
}

// Shows an error text in a dialog. The text is a parameter by value because the coroutine is
// started detached and goes on after the caller has returned.
QCoro::Task<> showError(QString text)
{
    // The dialog lives in the coroutine's frame and so stays alive until the awaited show() ends.
    AppAlertDialog dialog = AppAlertDialog::error(text);
    co_await dialog.show();
}

// A widget that runs `onTap` when clicked.
QWidget *tappable(QWidget *child, std::function<void()> onTap)
{
    // Adding the child to the layout makes the tap area its parent, so the child is deleted with
    // it. With no margins the area that reacts is exactly the child's.
    auto *tap = new TapArea(std::move(onTap));
    auto *l = new QVBoxLayout(tap);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(child);
    return tap;
}

// A wrapping label in the theme's body font. Wrapping matters because the tabs have no horizontal
// scroll bar.
QLabel *text(const QString &t, std::optional<QColor> colour = std::nullopt, bool selectable = false)
{
    auto *label = new QLabel(t);
    label->setWordWrap(true);
    label->setFont(theme().theme().bodyMedium.font());
    // The colour goes into the label's own palette; without one the label keeps the text colour it
    // inherits.
    if (colour) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, *colour);
        label->setPalette(p);
    }
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Long labels wrap, so that the page fits the window's smallest width.
QWidget *table(std::vector<std::pair<AppContentTable::Label, QWidget *>> rows)
{
    // Rows are taken by reference so that a plain text label can be replaced by a ready QLabel in
    // the same row. Rows that already carry a widget as their label pass through unchanged.
    for (auto &[label, value] : rows) {
        // `t` points into the variant that `label = l` overwrites at the end of the block, so it
        // must not be read after that assignment.
        if (const QString *t = std::get_if<QString>(&label)) {
            auto *l = new QLabel(*t);
            l->setWordWrap(true);
            // The label gets its natural width plus 2 pixels, but at most 250. A hint of 120 gives
            // 122 and one line, while a hint of 400 gives 250 and wraps. The minimum height is
            // then taken for that width, so that the wrapped lines are not cut off.
            const int width = std::min(l->sizeHint().width() + 2, 250);
            l->setFixedWidth(width);
            l->setMinimumHeight(l->heightForWidth(width));
            label = l;
        }
    }
    return new AppContentTable(std::move(rows));
}

// Common maker of the cards. `expansion` is passed on as it is: ordinary cards leave it unset, and
// the sections of the documents tab give true or false for open or closed.
AppContentCard *card(const QString &title, std::vector<QWidget *> children, QWidget *trailing = nullptr,
                     bool warning = false, std::optional<bool> expansion = std::nullopt)
{
    return new AppContentCard(ContentCardSetup{.title = title,
                                               .trailing = trailing,
                                               .children = std::move(children),
                                               .spacing = QMargins(4, 4, 4, 4),
                                               .warning = warning,
                                               .expansionShow = expansion});
}

// A button with an icon and a label; `textButton` picks the text style, used here for the file
// buttons and the error mark of a queue row.
AppButton *button(const QString &label, Icon icon, std::function<void()> onPressed, bool textButton = false)
{
    return new AppButton(ButtonSetup{.onPressed = std::move(onPressed),
                                     .text = label,
                                     .prefixIcon = icon,
                                     .textButton = textButton});
}

// Button that opens a help text. The asset path is copied into the callback, as the caller's
// string may be gone when the button is pressed.
AppButton *helpButton(SettingsPageController &c, QString asset)
{
    return new AppButton(ButtonSetup{.onPressed = [&c, asset] { c.life().spawn(c.onHelp(asset)); },
                                     .isMaxDence = true,
                                     .prefixIcon = Icon::Help,
                                     .textButton = true,
                                     .tooltipMessage = l10n::text(l10n::key::glabels_helpDialogTitle)});
}

// Wraps the QVariant based dropdown for values of one type T. T has to fit into a QVariant and
// have operator==. An invalid variant stands for "nothing chosen" and reaches `onChanged` as
// nullopt, so each caller decides what that means.
template <typename T>
AppDropdown *choice(const std::vector<T> &values, const T &current, std::function<QString(const T &)> label,
                    std::function<void(std::optional<T>)> onChanged,
                    std::function<std::optional<QString>(const T &)> subtitle = {})
{
    DropdownItems items;
    for (const T &v : values)
        items.items.push_back(QVariant::fromValue(v));
    items.label = [label](const QVariant &v) { return v.isValid() ? label(v.value<T>()) : QString(); };
    // The subtitle function is set only when the caller gave one, so other dropdowns keep it
    // empty.
    if (subtitle) {
        items.subtitle = [subtitle](const QVariant &v) -> std::optional<QString> {
            if (!v.isValid())
                return std::nullopt;
            return subtitle(v.value<T>());
        };
    }
    // Two empty choices are equal, an empty and a filled one are not, and two filled ones are
    // compared as T. The typed comparison means that custom types need no comparison registered
    // with QVariant.
    items.equals = [](const QVariant &a, const QVariant &b) {
        return a.isValid() == b.isValid() && (!a.isValid() || a.value<T>() == b.value<T>());
    };
    auto *d = new AppDropdown(DropdownSetup{.items = std::move(items),
                                            .value = QVariant::fromValue(current),
                                            .onChanged = [onChanged](const QVariant &v) {
                                                onChanged(v.isValid() ? std::optional<T>(v.value<T>()) : std::nullopt);
                                            }});
    d->setMinimumWidth(180);
    return d;
}

// Stacks widgets from top to bottom without outer margins. The new widget becomes the parent of
// the children and deletes them with itself.
QWidget *column(std::vector<QWidget *> children, int spacing = 8)
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    for (QWidget *c : children)
        l->addWidget(c);
    return w;
}

// Puts widgets side by side. The stretch at the end keeps them packed to the left; callers that
// want the first child to take the spare width pass false and set a stretch factor on it. Those
// callers cast the layout to QHBoxLayout, so its type here must stay.
QWidget *rowOf(std::vector<QWidget *> children, bool stretch = true)
{
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    for (QWidget *c : children)
        l->addWidget(c);
    if (stretch)
        l->addStretch(1);
    return w;
}

// A holder whose one child is replaced whenever its source changes.
class Holder final : public QWidget {
public:
    // The layout is made once here, because set() relies on layout() not being null.
    Holder()
    {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
    }
    void set(QWidget *child)
    {
        // The old child is deleted later and not at once, since set() can be reached from a click
        // inside that very child. The QPointer is null before the first call, and also if the
        // child was destroyed in some other way.
        if (m_child)
            m_child->deleteLater();
        m_child = child;
        layout()->addWidget(child);
    }

private:
    QPointer<QWidget> m_child;
};

QString periodicityLabel(Periodicity p)
{
    return l10n::text(labelKey(p));
}

// The order here is the order of the dropdown entries. The list is built on the first call and
// kept, so the returned reference stays valid.
const std::vector<Periodicity> &periodicities()
{
    static const std::vector<Periodicity> all = {Periodicity::manually, Periodicity::daily, Periodicity::hour3,
                                                 Periodicity::min15,    Periodicity::min5,  Periodicity::min1,
                                                 Periodicity::sec30};
    return all;
}

// Compares the language at the moment of the call. A caller that keeps the result, as the weighing
// tab does, shows a changed language only after it is built again.
bool isRussian()
{
    return l10n::currentLanguage() == QStringLiteral("ru");
}

// A coloured bar that runs `onTap` when clicked. The number is read as ARGB with its alpha:
// 0xFFFFB74D becomes "#ffffb74d", a form that Qt style sheets accept.
QWidget *swatch(quint32 colour, std::function<void()> onTap)
{
    auto *bar = new QLabel;
    bar->setFixedHeight(25);
    bar->setMinimumWidth(120);
    bar->setAutoFillBackground(true);
    bar->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 4px;")
                           .arg(QColor::fromRgba(colour).name(QColor::HexArgb)));
    return tappable(bar, std::move(onTap));
}

// A path field: read-only, a tap opens the folder picker; the check mark or
// warning sign and the error line follow its validity.
QWidget *pathField(const QString &path, bool valid, std::function<void()> onTap)
{
    // The field and the icons beside it get the same `onTap`, so a click on either opens the
    // picker.
    const AppThemeI &t = theme();
    auto *f = new AppTextField(TextFieldSetup{.initialValue = path, .isDense = true, .onTap = onTap, .readOnly = true});
    auto *icons = new QLabel;
    // One pixmap of 48 by 22 holds both icons: the search sign from x = 0 to 20 and the state sign
    // from 26 to 46, with a gap of 6. Inside this function the local name `both` hides the
    // two-language text function.
    QPixmap both(48, 22);
    both.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the label; a pixmap
        // should not be copied while a painter is active on it.
        QPainter p(&both);
        paintIcon(p, Icon::Search, QRectF(0, 1, 20, 20), t.greyTextColor());
        paintIcon(p, valid ? Icon::Check : Icon::Warning, QRectF(26, 1, 20, 20), valid ? t.goodColor() : t.badColor());
    }
    icons->setPixmap(both);
    QWidget *tapIcons = tappable(icons, onTap);
    QWidget *line = rowOf({f, tapIcons}, false);
    // The path field takes the spare width and the icons keep theirs.
    static_cast<QHBoxLayout *>(line->layout())->setStretch(0, 1);
    std::vector<QWidget *> parts{line};
    // An empty path is tested first, so it gets its own message whatever `valid` says; "access
    // denied" is left for a path that is set but not valid.
    if (path.isEmpty())
        parts.push_back(text(l10n::text(l10n::key::settingsPage_global_dataEmptyPathTextFieldWarning), t.badColor()));
    else if (!valid)
        parts.push_back(text(l10n::text(l10n::key::exception_accessDenied), t.badColor()));
    return column(parts, 2);
}

QWidget *numberCard(SettingsPageController &c, NumberKind kind, std::vector<Subscription> &subs)
{
    // The observable belongs to the controller, so the card follows the numbering data after a
    // reload or a clean without a rebuild of the tab.
    Obs<NumberCard> &source = c.numberCard(kind);
    auto *prefix = text({});
    auto *cursor = text({});
    auto *reserves = text({});
    const auto show = [prefix, cursor, reserves](const NumberCard &v) {
        prefix->setText(v.prefix);
        // A missing cursor gives an empty cell, while a cursor of 0 is shown as "0", so the two
        // can be told apart.
        cursor->setText(v.cursor ? QString::number(*v.cursor) : QString());
        reserves->setText(v.reserves.value_or(QString()));
    };
    // The card is filled from the current value first; the subscription then brings the later
    // changes. It goes into the tab's list, which is emptied before the tab is built again.
    show(source());
    subs.push_back(source.subscribe(show));
    std::vector<std::pair<AppContentTable::Label, QWidget *>> rows;
    if (kind != NumberKind::box)
        rows.push_back({QStringLiteral("Префикс:"), prefix});
    else
        prefix->deleteLater();
    rows.push_back({QStringLiteral("Курсор:"), cursor});
    rows.push_back({QStringLiteral("Диапазоны резервирования:"), reserves});
    // The button only starts the controller's clean for this kind. The labels change when the
    // observable does, not in this callback.
    auto *clean = button(l10n::text(l10n::key::buttons_clean), Icon::Clear, [&c, kind] { c.life().spawn(c.onNumberClean(kind)); });
    clean->setObjectName(QStringLiteral("settingsNumberClean"));
    return card(QStringLiteral("Нумерация"), {table(std::move(rows)), rowOf({clean})},
                helpButton(c, QStringLiteral("assets/help/settings/docs/doc_num.md")));
}

// Turns one queue entry into a widget. A union becomes an expandable group that calls this
// function for each of its children, and any other entry becomes a single row with its state
// marks.
QWidget *queueNode(SettingsPageController &c, const QueueInfo &node)
{
    const AppThemeI &t = theme();
    if (node.isUnion) {
        auto *header = new QLabel(node.title + QStringLiteral("<br><span style='font-size:small'>Отложенная: <b>")
                                  + QString::number(node.longCount) + QStringLiteral("</b>&nbsp;&nbsp;Быстрая: <b>")
                                  + QString::number(node.shortCount) + QStringLiteral("</b></span>"));
        header->setTextFormat(Qt::RichText);
        header->setFont(t.theme().bodyMedium.font());
        std::vector<QWidget *> children;
        for (const QueueInfo &child : node.children)
            children.push_back(queueNode(c, child));
        QWidget *body = column(children, 4);
        // The left margin of 8 belongs to the group's body, so it adds up with depth: an entry two
        // groups down is indented by 16 on top of its own margin.
        body->setContentsMargins(8, 0, 0, 0);
        return new ExpansionWidget({.header = header, .child = body});
    }
    std::vector<QWidget *> parts{text(node.title)};
    // Makes a new divider at each call, because a widget can stand in a layout only once.
    const auto divider = [&t] {
        return makeDivider(Qt::Vertical, t.outlineColor());
    };
    if (node.isShort) {
        parts.push_back(divider());
        parts.push_back(text(QStringLiteral("Быстрая"), QColor(0xFFFFB74D)));
    }
    parts.push_back(divider());
    // An entry without an error is shown as waiting. With an error, the mark becomes a button that
    // opens the error text.
    if (!node.error) {
        parts.push_back(text(QStringLiteral("Ожидание"), t.goodColor()));
    } else {
        // The text is copied because the entry is only a reference into the queue data, which may
        // have been replaced by the time the button is pressed.
        const QString error = *node.error;
        parts.push_back(button(QStringLiteral("Ошибка"), Icon::Error,
                               [error] { runDetached(showError(error)); }, true));
    }
    if (node.isGhost) {
        parts.push_back(divider());
        parts.push_back(text(QStringLiteral("Призрак"), QColor(0xFFFFB74D)));
    }
    // The rest of the row opens the entry's page; the error chip keeps its own tap.
    const std::optional<QueueTap> tap = node.tap;
    // The tap target is copied for the same reason as the error text. It may be nullopt; the row
    // is clickable all the same and the controller gets the empty value.
    auto *line = new TapArea([&c, tap] { c.life().spawn(c.onQueueRowTap(tap)); });
    line->setObjectName(QStringLiteral("settingsQueueRow"));
    auto *lineLayout = new QHBoxLayout(line);
    lineLayout->setContentsMargins(16, 0, 0, 0);
    lineLayout->addWidget(rowOf(parts));
    return line;
}

} // namespace

SettingsPage::SettingsPage(SettingsPageController &controller, Services &services, std::function<void()> close,
                           QWidget *parent)
    : QWidget(parent), m_controller(controller), m_services(services)
{
    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("settingsTabs"));
    m_tabs->setDocumentMode(true);
    // Labels stand in the order of the Tab values, since the loop below uses one index for the
    // label, the scroll area and the tab. A new tab needs an entry here, in the revisions array
    // and in the switch of rebuild().
    const QString labels[tabCount] = {l10n::text(l10n::key::settingsPage_globalTabLabel), both("Documents", "Документы"),
                                      l10n::text(l10n::key::settingsPage_weighingTabLabel), QStringLiteral("RFID"),
                                      l10n::text(l10n::key::settingsPage_networkKSTabLabel)};
    for (int i = 0; i < tabCount; ++i) {
        auto *area = new QScrollArea;
        // The content follows the width of the area, and there is no horizontal bar, so what does
        // not wrap or shrink would be cut. The vertical bar is always on, so the width does not
        // jump when a card opens or closes.
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_areas[i] = area;
        m_tabs->addTab(area, labels[i]);
    }
    bodyLayout->addWidget(m_tabs, 1);

    // The button callbacks copy this pointer instead of capturing the page, so they depend on the
    // controller alone.
    SettingsPageController *c = &m_controller;
    auto *bar = new QWidget;
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 4, 8, 4);
    auto *toFile = button(l10n::text(l10n::key::buttons_saveToFile), Icon::Save, [c] { c->life().spawn(c->onSaveToFile()); }, true);
    toFile->setObjectName(QStringLiteral("settingsSaveToFile"));
    auto *fromFile = button(l10n::text(l10n::key::buttons_loadFromFile), Icon::PasteGo,
                            [c] { c->life().spawn(c->onLoadFromFile()); }, true);
    fromFile->setObjectName(QStringLiteral("settingsLoadFromFile"));
    // Unlike the save buttons inside the tabs, which save one tab's settings each, this one calls
    // the save handler of the whole page.
    auto *accept = new AppButton(AppButtonTr::accept([c] { c->life().spawn(c->onSaveButtonPressed()); }));
    accept->setObjectName(QStringLiteral("settingsAccept"));
    barLayout->addWidget(toFile);
    barLayout->addWidget(fromFile);
    barLayout->addStretch(1);
    barLayout->addWidget(accept);
    bodyLayout->addWidget(bar);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The wrapper gives the page its title and takes over `close`, which is moved in and must not
    // be used after this line.
    layout->addWidget(new ModalWrapper({.title = l10n::text(l10n::key::settingsPage_title),
                                        .child = body,
                                        .closeRoute = std::move(close),
                                        .services = &services}));

    // In the order of the Tab values, like the labels: a swapped pair would make one tab rebuild
    // on another tab's changes.
    const std::array<Obs<int> *, tabCount> revisions = {&c->globalRevision, &c->docsRevision, &c->weighingRevision,
                                                        &c->rfidRevision, &c->connectionRevision};
    for (int i = 0; i < tabCount; ++i) {
        const Tab tab = Tab(i);
        // Each tab is built once right here and then again at each revision. These subscriptions
        // are kept apart from the tab's own ones, because rebuild() clears those and would
        // otherwise drop the very subscription it is running from.
        m_subscriptions.push_back(revisions[i]->subscribe([this, tab](int) { rebuild(tab); }));
        rebuild(tab);
    }
}

SettingsPage::~SettingsPage() = default;

QWidget *SettingsPage::tabContent(Tab tab) const
{
    // Gives the content built by the last rebuild(). The next rebuild replaces it, so callers
    // should ask again and not keep the pointer.
    return m_areas[tab]->widget();
}

void SettingsPage::rebuild(Tab tab)
{
    QScrollArea *area = m_areas[tab];
    // Read before the content is swapped and set again at the end, so that ticking a box far down
    // the tab does not throw the view back to the top.
    const int scrolled = area->verticalScrollBar()->value();
    // Has to come before the new content is built: the old subscriptions write into widgets that
    // are about to be deleted, and the build functions fill this same list anew.
    m_tabSubscriptions[tab].clear();
    std::vector<Subscription> &subs = m_tabSubscriptions[tab];
    QWidget *content = nullptr;
    switch (tab) {
    case global: content = buildGlobal(subs); break;
    case docs: content = buildDocs(subs); break;
    case weighing: content = buildWeighing(subs); break;
    case rfid: content = buildRfid(subs); break;
    case connection: content = buildConnection(subs); break;
    case tabCount: return;
    }
    // The wrapper adds the margins and a stretch below the content, so that a short tab stays at
    // the top instead of spreading over the height.
    auto *wrap = new QWidget;
    auto *l = new QVBoxLayout(wrap);
    l->setContentsMargins(8, 8, 8, 8);
    l->addWidget(content);
    l->addStretch(1);
    // takeWidget() gives the old content back without deleting it, while setWidget() alone would
    // delete it at once. The delay is needed because a rebuild often starts in a callback of a
    // widget inside that content, such as a tick box.
    if (QWidget *old = area->takeWidget())
        old->deleteLater();
    area->setWidget(wrap);
    area->verticalScrollBar()->setValue(scrolled);
}

QWidget *SettingsPage::buildGlobal(std::vector<Subscription> &subs)
{
    SettingsPageController &c = m_controller;
    // The edit callbacks below capture this reference or single fields of it, so the form must
    // stay at the same place in memory and be changed in place.
    GlobalForm &f = c.forms.global;
    const AppThemeI &t = theme();

    // The tick goes through the controller instead of writing the form. The card's warning look is
    // read from the form at build time, so it follows a change only when the tab is built again.
    QWidget *dev = card(both("Dev", "Разработка"),
                        {table({{both("Debug mode:", "Режим отладки:"), tick(f.debugMode, [&c](bool v) { c.setDebugMode(v); })}})},
                        nullptr, f.debugMode);
    dev->setObjectName(QStringLiteral("settingsDevCard"));

    // The chosen language is passed on as an optional; what an empty choice means is left to the
    // controller.
    QWidget *language = card(
        l10n::text(l10n::key::settingsPage_global_interfaceCardTitle),
        {table({{l10n::text(l10n::key::settingsPage_global_interfaceCardLanguagePref),
                 choice<Languages>({Languages::values().begin(), Languages::values().end()}, f.language,
                                   [](const Languages &l) { return l10n::text(l.labelKey()); },
                                   [&c](std::optional<Languages> l) { c.setLanguage(l); })}})});

    // Makes a path row and the function that redraws it. Both the path and its validity are
    // captured by reference, so each redraw reads what the form holds then and not what it held
    // when the tab was built.
    const auto pathRow = [&c](const QString &path, Obs<bool> &valid, PathSetting setting) {
        auto *holder = new Holder;
        const auto build = [holder, &c, &path, &valid, setting] {
            holder->set(pathField(path, valid(), [&c, setting] { c.life().spawn(c.onPathPressed(setting)); }));
        };
        build();
        return std::make_pair(holder, build);
    };
    auto [dbPath, dbBuild] = pathRow(f.dataBasePath, c.dataBasePathValid, PathSetting::dataBase);
    auto [logPath, logBuild] = pathRow(f.logPath, c.logPathValid, PathSetting::log);
    auto [wlogPath, wlogBuild] = pathRow(f.weighingLogPath, c.weighingLogPathValid, PathSetting::weighingLog);
    dbPath->setObjectName(QStringLiteral("settingsDbPath"));
    // The delivered value is ignored because the redraw function reads the validity itself. The
    // row is drawn anew when the validity reports a change or when the tab is rebuilt.
    subs.push_back(c.dataBasePathValid.subscribe([b = dbBuild](bool) { b(); }));
    subs.push_back(c.logPathValid.subscribe([b = logBuild](bool) { b(); }));
    subs.push_back(c.weighingLogPathValid.subscribe([b = wlogBuild](bool) { b(); }));

    // The hints of the two log limits come from a freshly made GlobalSettingsModel, while the
    // session length further down takes its hint from the controller's default settings.
    QWidget *data = card(
        l10n::text(l10n::key::settingsPage_global_dataCardTitle),
        {table({{l10n::text(l10n::key::settingsPage_global_dataDbPathTextField), dbPath},
                {l10n::text(l10n::key::settingsPage_global_dataLogPathTextField), logPath},
                {l10n::text(l10n::key::settingsPage_global_dataWeighingLogPathTextField), wlogPath},
                {l10n::text(l10n::key::settingsPage_global_dataMaxLoggingAgeTextField),
                 numberField(f.maxLoggingAge, GlobalSettingsModel::Ranges::maxLoggingAge, QString::number(GlobalSettingsModel().maxLoggingAge),
                       [&f](const QString &v) { f.maxLoggingAge = v; })},
                {l10n::text(l10n::key::settingsPage_global_dataMaxLoggingFileWeightTextField),
                 numberField(f.maxLoggingFileWeight, GlobalSettingsModel::Ranges::maxLoggingFileWeight, QString::number(GlobalSettingsModel().maxLoggingFileWeight),
                       [&f](const QString &v) { f.maxLoggingFileWeight = v; })}})},
        helpButton(c, QStringLiteral("assets/help/settings/global/data.md")));

    // The flow layout moves the second button to a new line when the window is too narrow for
    // both.
    auto *logButtons = new QWidget;
    auto *flow = new FlowLayout(logButtons, 8, 8);
    flow->addWidget(button(l10n::text(l10n::key::settingsPage_global_logGlobalLgOpenButtonLabel), Icon::Info,
                           [&c] { c.life().spawn(c.openRoute(QStringLiteral("/global_log"))); }));
    flow->addWidget(button(l10n::text(l10n::key::settingsPage_global_logWeighingLogOpenButtonLabel), Icon::Scale,
                           [&c] { c.life().spawn(c.openRoute(QStringLiteral("/weighing_log"))); }));
    QWidget *logging = card(l10n::text(l10n::key::settingsPage_global_logCardTitle),
                            {table({{l10n::text(l10n::key::settingsPage_global_logShowUnhandledErrorsLabel),
                                     tick(f.showUnhandledErrors, [&f](bool v) { f.showUnhandledErrors = v; })}}),
                             makeDivider(), logButtons});

    // A card without a title that serves as one cell of the session table. The flag passed to
    // onColourTap tells which colour is meant: false for the day theme, true for the night one.
    QWidget *colours = card(
        QString(),
        {table({{QStringLiteral("Дневная тема:"), swatch(f.wpIndicatorColor, [&c] { c.life().spawn(c.onColourTap(false)); })},
                {QStringLiteral("Ночная тема:"), swatch(f.wpIndicatorDarkModeColor, [&c] { c.life().spawn(c.onColourTap(true)); })}})});
    QWidget *session = card(
        l10n::text(l10n::key::settingsPage_global_sessionCardTitle),
        {table({{l10n::text(l10n::key::settingsPage_global_sessionMaxLengthTextField),
                 numberField(f.sessionMaxLength, GlobalSettingsModel::Ranges::sessionMaxLength, QString::number(c.defaultSettings.global.sessionMaxLength),
                       [&f](const QString &v) { f.sessionMaxLength = v; })},
                {QStringLiteral("Цвет панели:"), colours}})});

    auto *queueHolder = new Holder;
    queueHolder->setObjectName(QStringLiteral("settingsQueue"));
    // Draws the queue into its holder, for the first value and for each later one. No value at all
    // is shown as "queues are empty". Otherwise only the children of the root entry are drawn, as
    // the root itself carries nothing to show.
    const auto buildQueue = [queueHolder, &t, &c](const std::optional<QueueInfo> &info) {
        if (!info) {
            queueHolder->set(text(QStringLiteral("Очереди отправки пусты"), t.goodColor()));
            return;
        }
        std::vector<QWidget *> nodes;
        for (const QueueInfo &category : info->children)
            nodes.push_back(queueNode(c, category));
        queueHolder->set(column(nodes, 4));
    };
    buildQueue(c.sendingQueueInfo());
    subs.push_back(c.sendingQueueInfo.subscribe(buildQueue));
    QWidget *queue = card(QStringLiteral("Очередь отправки"), {queueHolder},
                          helpButton(c, QStringLiteral("assets/help/settings/global/sending_queue.md")));

    // Shows a value in the look of an input field that cannot be edited; no callback is given, so
    // nothing reaches the form.
    const auto readOnly = [](const QString &v) {
        return new AppTextField(TextFieldSetup{.initialValue = v, .isDense = true, .readOnly = true});
    };
    QWidget *info = card(QStringLiteral("Инфо"), {table({{QStringLiteral("BIOS UUID устройства:"), readOnly(c.deviceIdText)},
                                                         {QStringLiteral("Описание устройства:"), readOnly(c.deviceInfoText)}})});
    return column({dev, language, data, logging, session, queue, info});
}

QWidget *SettingsPage::buildDocs(std::vector<Subscription> &subs)
{
    SettingsPageController &c = m_controller;
    DocsForm &f = c.forms.docs;
    const DocsSettingsModel &d = c.defaultSettings.docs;
    // For flags that no other widget of the tab depends on: the new value goes straight into the
    // form and nothing is redrawn. The callback keeps the reference, so pass a field of the form
    // and not a local variable.
    const auto flag = [](bool &value) { return tick(value, [&value](bool v) { value = v; }); };
    const auto help = [&c](const char *asset) { return helpButton(c, QString::fromUtf8(asset)); };
    // A top-level card that can be folded; `open` sets how it starts. Because a rebuild makes the
    // cards anew, they start from this value again.
    const auto section = [](const QString &title, std::vector<QWidget *> children, bool open, QWidget *trailing = nullptr) {
        return card(title, std::move(children), trailing, false, open);
    };

    auto *changeLog = button(QStringLiteral("Лог коррекций документов"), Icon::Info,
                             [&c] { c.life().spawn(c.openRoute(QStringLiteral("/doc_change_log"))); });
    QWidget *logCard = card(QStringLiteral("Логирование коррекций"),
                            {table({{QStringLiteral("Время хранения записей (дней):"),
                                     numberField(f.maxChangeLoggingAge, DocsSettingsModel::Ranges::maxChangeLoggingAge, QString::number(d.maxChangeLoggingAge),
                                           [&f](const QString &v) { f.maxChangeLoggingAge = v; })},
                                    {QStringLiteral("Логирование всего:"), flag(f.baseDocChangeLogging)}}),
                             makeDivider(), rowOf({changeLog})});

    auto *slider = new QSlider(Qt::Horizontal);
    const SettingRange delays = DocsSettingsModel::Ranges::mouseScrollingMinDurationFromTable;
    // The slider cannot show a value outside its range, so the stored one is clamped for display
    // only. The signal is connected after this, which means that opening the tab does not alter
    // the form: a stored value beyond the range stays there, and in the caption, until the slider
    // is moved.
    slider->setRange(int(delays.low), int(delays.high));
    slider->setValue(std::clamp(f.mouseScrollingMinDurationFromTable, int(delays.low), int(delays.high)));
    auto *caption = text(scrollDelayCaption(f.mouseScrollingMinDurationFromTable));
    caption->setAlignment(Qt::AlignRight);
    caption->setObjectName(QStringLiteral("settingsScrollDelayCaption"));
    // The caption is the context object of the connection, so Qt ends the connection when the
    // caption is destroyed.
    QObject::connect(slider, &QSlider::valueChanged, caption, [&f, caption](int v) {
        f.mouseScrollingMinDurationFromTable = v;
        caption->setText(scrollDelayCaption(v));
    });
    QWidget *mouse = card(QStringLiteral("Мышь"),
                          {table({{QStringLiteral("Кнопка «Назад»:"), flag(f.mouseBackButtonEnabled)}}),
                           card(QStringLiteral("В таблице"),
                                {table({{QStringLiteral("Попыток прокрутки для перелистывания:"),
                                         numberField(f.mouseScrollingMinLengthFromTable, DocsSettingsModel::Ranges::mouseScrollingMinLengthFromTable,
                                               QString::number(d.mouseScrollingMinLengthFromTable),
                                               [&f](const QString &v) { f.mouseScrollingMinLengthFromTable = v; })},
                                        {QStringLiteral("Задержка после содержимого:"), column({slider, caption}, 2)}})})});
    // The default delay is a duration and is turned into milliseconds for the hint, the unit named
    // in the label. Edits go through setBarCodeDelayText and not into the text field of the form
    // directly.
    QWidget *barcode = card(QStringLiteral("Ввод значения штрихкода"),
                            {table({{QStringLiteral("Задержка перед распознанием введённого значения (миллисек):"),
                                     numberField(f.barCodeKeyboardReadingDelayText, DocsSettingsModel::Ranges::barCodeKeyboardReadingDelay,
                                           QString::number(std::chrono::duration_cast<std::chrono::milliseconds>(d.barCodeKeyboardReadingDelay).count()),
                                           [&f](const QString &v) { f.setBarCodeDelayText(v); })}})});
    AppTextField *rows = numberField(f.maxRowsPerPage, DocsSettingsModel::Ranges::maxRowsPerPage, QString::number(d.maxRowsPerPage),
                               [&f](const QString &v) { f.maxRowsPerPage = v; });
    // The fixed number of rows can be edited only while automatic paging is off. The mouse
    // scrolling between pages in the card below works the other way round and is enabled only with
    // automatic paging on.
    rows->setEnabledState(!f.autoMaxRowsPerPage);
    QWidget *tables = card(QStringLiteral("Таблицы"),
                           {table({{QStringLiteral("Разбивать на страницы автоматически:"),
                                    tick(f.autoMaxRowsPerPage, [&c](bool v) { c.setAutoMaxRowsPerPage(v); })},
                                   {QStringLiteral("Задать число строк на страницу:"), rows},
                                   {QStringLiteral("Прокручивать между страницами мышкой:"),
                                    tick(f.mouseScrollingPage, [&f](bool v) { f.mouseScrollingPage = v; }, f.autoMaxRowsPerPage)}})});
    QWidget *general = section(QStringLiteral("Общее"),
                               {logCard, card(QStringLiteral("Управление"), {mouse, barcode}), tables}, true);

    // The tare fields rewrite their own text when it leaves 1..24.
    const auto tareField = [](QString &shown, int defaultHours, std::function<void(const QString &)> set) {
        // The callback needs the field that it is itself passed to, so it gets a pointer that is
        // filled in after the field is made. It lives on the heap because it has to last as long
        // as the field.
        auto *fieldPtr = new QPointer<AppTextField>;
        // No range is given here, so a number such as 30 can be typed. The form's setter decides
        // what is kept, and the callback then compares the field with the form.
        AppTextField *tf = field(shown, Chars::digits, std::max(fieldDigits(tareAgeHoursRange()), int(shown.size())),
                                 QString::number(defaultHours), [&shown, set, fieldPtr](const QString &v) {
            set(v);
            // `set` may have stored another text than the one typed. The field is rewritten only
            // when the two differ, so normal typing does not disturb the cursor.
            if (*fieldPtr && (*fieldPtr)->text() != shown)
                (*fieldPtr)->setText(shown);
        });
        *fieldPtr = tf;
        // The helper pointer is freed together with the field, whose callback is its only other
        // user.
        QObject::connect(tf, &QObject::destroyed, [fieldPtr] { delete fieldPtr; });
        return tf;
    };
    // The hints 10 and 12 for the two tare ages are written out here, whereas the other number
    // fields of this tab take theirs from the default settings. A change of those defaults has to
    // be made here as well.
    AppTextField *warnAge = tareField(f.taraWarningAgeText, 10, [&f](const QString &v) { f.setTaraWarningAgeText(v); });
    warnAge->setObjectName(QStringLiteral("settingsTaraWarningAge"));
    AppTextField *maxAge = tareField(f.taraMaxAgeText, 12, [&f](const QString &v) { f.setTaraMaxAgeText(v); });
    maxAge->setObjectName(QStringLiteral("settingsTaraMaxAge"));
    QWidget *taring = section(both("Taring", "Тарирование"),
                              {card(both("Limitations", "Ограничения"),
                                    {table({{both("Warn after (hours):\r\n( 0 < N <= 24 )", "Предупреждать после (часов):\r\n( 0 < N <= 24 )"), warnAge},
                                            {both("Hide after (hours):\r\n( 0 < N <= 24 )", "Скрывать после (часов):\r\n( 0 < N <= 24 )"), maxAge}})})},
                              false);
    QWidget *hreestr = section(QStringLiteral("Реестр весовщика"),
                               {card(QStringLiteral("Печать"), {table({{QStringLiteral("Разбиение по подразделению:"), flag(f.hreestrPrintByDept)}})})},
                               false);
    QWidget *dreestr = section(QStringLiteral("Реестр водителя"), {numberCard(c, NumberKind::dreestr, subs)}, false,
                               help("assets/help/settings/docs/dreestr.md"));
    QWidget *boxes = section(QStringLiteral("Ящики"), {numberCard(c, NumberKind::box, subs)}, false);
    QWidget *conGroups = section(QStringLiteral("Партии групп контейнеров"), {numberCard(c, NumberKind::conGroupParty, subs)}, false);
    // One label for the three recalculation flags below: two for the harvest party and one for the
    // income from production.
    const QString recalc = QStringLiteral("Пересчитывать при обнаружении различий в ходе синхронизации:");
    // The second taring box depends on the first: with taring off it is disabled and shown
    // unticked, even if the form holds true for it. Showing it that way does not write to the
    // form. The first box goes through the controller, the second writes the form itself.
    QWidget *ppu = section(
        QStringLiteral("Приходная партия урожая"),
        {card(QStringLiteral("Тарирование"),
              {table({{QStringLiteral("Тарирование:"), tick(f.ppuTara, [&c](bool v) { c.setPpuTara(v); })},
                      {QStringLiteral("Автоподстановка тарирования:"),
                       tick(f.ppuTara && f.ppuAutomatTara, [&f](bool v) { f.ppuAutomatTara = v; }, f.ppuTara)}})}),
         card(QStringLiteral("Талон комбайнёра"),
              {table({{QStringLiteral("Комбинировать культуры на полях:"), flag(f.isPpuTaskFieldCropCombine)},
                      {QStringLiteral("Печать ТТН для собственных водителей:"), flag(f.isMainDriverTtn)}})}),
         card(QStringLiteral("Ящики"), {table({{recalc, flag(f.ppuBoxRecalculate)}})}),
         card(QStringLiteral("Группы контейнеров"), {table({{recalc, flag(f.ppuConGroupRecalculate)}})})},
        false, help("assets/help/settings/docs/ppu.md"));
    QWidget *inmove = section(QStringLiteral("Внутреннее перемещение"), {numberCard(c, NumberKind::inmove, subs)}, false,
                              help("assets/help/settings/docs/inmove.md"));
    QWidget *prodIncome = section(QStringLiteral("Приход из производства"),
                                  {numberCard(c, NumberKind::prodIncome, subs),
                                   card(QStringLiteral("Ящики"), {table({{recalc, flag(f.prodIncomeBoxRecalculate)}})})},
                                  false, help("assets/help/settings/docs/prod_income.md"));
    QWidget *outcome = section(QStringLiteral("Внешнее перемещение"),
                               {table({{QStringLiteral("Перегруз:"), flag(f.isOutcomeOverload)},
                                       {QStringLiteral("ФГИС «Меркурий»:"), flag(f.isOutcomeMercury)},
                                       {QStringLiteral("Предлагать выбор отправителя при печати:"),
                                        flag(f.isOutcomePFReestrSenderSelectionEnabled)}}),
                                numberCard(c, NumberKind::outcome, subs)},
                               false, help("assets/help/settings/docs/outcome.md"));
    // The order of this list is the order on the screen; only the general section starts open.
    return column({general, taring, hreestr, dreestr, boxes, conGroups, ppu, inmove, prodIncome, outcome});
}

QWidget *SettingsPage::buildWeighing(std::vector<Subscription> &subs)
{
    SettingsPageController &c = m_controller;
    WeighingForm &f = c.forms.weighing;
    const bool ru = isRussian();

    // The dropdown works with the numbers 0 and 1; indexOf and weighingPlatformFromIndex translate
    // between them and the platform, so the two must stay each other's inverse.
    QWidget *platform = card(
        both("Platform", "Платформа"),
        {table({{both("Type:", "Тип:"),
                 choice<int>({0, 1}, indexOf(f.platform),
                             [](const int &i) { return l10n::text(labelKey(weighingPlatformFromIndex(i))); },
                             [&c](std::optional<int> i) {
                                 c.setPlatform(i ? std::optional(weighingPlatformFromIndex(*i)) : std::nullopt);
                             })}})});
    // Any platform but the digital one has nothing more to set, so the tab ends with the type card
    // and no status subscription is made.
    if (f.platform != WeighingPlatform::digital)
        return column({platform});

    const auto flag = [](bool &value) { return tick(value, [&value](bool v) { value = v; }); };
    QWidget *manual = card(both("Allow manual input", "Допускать ручной ввод"),
                           {table({{both("Comings from the field", "Приходы с поля"), flag(f.manualHReestrReisInput)},
                                   {both("Internal movements", "Внутренние перемещения"), flag(f.manualInmoveInput)},
                                   {both("Income from work", "Приходы с подработки"), flag(f.manualProdincomeInput)},
                                   {both("External movements", "Внешние перемещения"), flag(f.manualOutcomeInput)},
                                   {both("Tarring", "Тарирование"), flag(f.manualTarringInput)}})});

    // A protocol is named by id and version together, so two versions of one protocol are two
    // separate entries in the list.
    std::vector<ProtocolChoice> protocols;
    for (const WeigherRDeviceProtocol *p : WeigherRDeviceProtocol::implements())
        protocols.push_back({p->info().id, p->info().version});
    // The lookup can give null for a pair that is not known, so its users below test the result
    // before reading from it.
    const auto protocolOf = [](const ProtocolChoice &p) { return WeigherRDeviceProtocol::fromId(p.id, p.version); };
    AppDropdown *protocolChoice = choice<ProtocolChoice>(
        protocols, f.protocol,
        [protocolOf, ru](const ProtocolChoice &p) {
            const WeigherRDeviceProtocol *proto = protocolOf(p);
            return proto ? (ru ? proto->textValues().nameRu : proto->textValues().nameEn) : QString();
        },
        [&c](std::optional<ProtocolChoice> p) { c.selectProtocol(p); },
        [protocolOf](const ProtocolChoice &p) -> std::optional<QString> {
            // An unknown protocol, or one without a list of models, gets an empty subtitle;
            // otherwise the model names are joined with commas.
            const WeigherRDeviceProtocol *proto = protocolOf(p);
            if (!proto || !proto->textValues().models)
                return QString();
            return proto->textValues().models->join(QStringLiteral(", "));
        });
    protocolChoice->setObjectName(QStringLiteral("settingsProtocol"));

    std::vector<QWidget *> protocolParts{protocolChoice};
    // With an unknown stored protocol `proto` is null: the dropdown is still there to choose
    // another one, but the description, the details and the protocol's own card are left out.
    const WeigherRDeviceProtocol *proto = protocolOf(f.protocol);
    QWidget *protocolCard = nullptr;
    if (proto) {
        const QString description = ru ? proto->textValues().descriptionRu : proto->textValues().descriptionEn;
        if (!description.isEmpty())
            protocolParts.push_back(text(description, std::nullopt, true));
        std::vector<QWidget *> lines;
        for (const QString &line : protocolDetailLines(f.protocol.id, f.protocol.version, ru)) {
            lines.push_back(text(line));
            lines.push_back(makeDivider());
        }
        protocolParts.push_back(new ExpansionWidget({.title = both("Details", "Подробнее"), .child = column(lines, 2)}));

        const ProtocolInfo &info = proto->protocolInfo();
        std::vector<std::pair<AppContentTable::Label, QWidget *>> rows;
        // A protocol of the stream kind gets the buffer read interval, any other gets the time to
        // wait for an answer. Just one of the two form fields can be edited at a time, and the
        // other keeps its text.
        if (proto->info().subType == DevSubTypes::stream)
            rows.push_back({both("Buffer read interval (ms):", "Интервал чтения буфера (мс):"),
                            numberField(f.readTimerTime, kReadTimerRange, QStringLiteral("1000"), [&f](const QString &v) { f.readTimerTime = v; })});
        else
            rows.push_back({both("Waiting for an answer (ms):", "Ожидание ответа (мс):"),
                            numberField(f.responseTime, kResponseTimeRange, QStringLiteral("100"), [&f](const QString &v) { f.responseTime = v; })});
        // The address rows appear only if the protocol asks for them. They are marked as required
        // and have no hint, since no default is offered for an empty address.
        if (info.needsAdr)
            rows.push_back({both("Net address:", "Сетевой адрес устройства»:"),
                            field(f.adr, Chars::digits, 3, {}, [&f](const QString &v) { f.adr = v; }, true, kAddressRange)});
        if (info.needsMainAdr)
            rows.push_back({both("Computer network address:", "Сетевой адрес компьютера:"),
                            field(f.mainAdr, Chars::digits, 3, {}, [&f](const QString &v) { f.mainAdr = v; }, true, kAddressRange)});
        // With fewer than two checksum names there is nothing to choose, so the row is left out.
        if (info.crcNames.size() >= 2) {
            std::vector<QWidget *> crcLines;
            for (int i = 0; i < info.crcNames.size(); ++i) {
                crcLines.push_back(rowOf({text(info.crcNames[i] + u':'),
                                          tick(f.crcIndex == i, [&c, i](bool v) {
                                              // The boxes act as one choice that can also be
                                              // empty. If index 0 is set and box 2 is ticked,
                                              // crcIndex becomes 2; unticking box 2 then leaves it
                                              // empty.
                                              c.forms.weighing.crcIndex = v ? std::optional<int>(i) : std::nullopt;
                                              // The boxes do not know of each other, so the tab is
                                              // rebuilt to clear the one ticked before. Without
                                              // this step two boxes would look ticked while the
                                              // form holds one index.
                                              c.weighingRevision.setForced(c.weighingRevision() + 1);
                                          })}));
            }
            rows.push_back({QStringLiteral("CRC:"), column(crcLines, 2)});
        }
        std::vector<QWidget *> protocolChildren{table(std::move(rows))};
        // Shown only if the controller holds an options object and the protocol defines at least
        // one option. The widget gets the controller's object itself and not a copy. Missing
        // captions are passed on as empty lists.
        if (c.advancedOptions && info.advancedOptions.count() > 0) {
            const QStringList names = proto->textValues().optionCaptionsRu.value_or(QStringList());
            const QList<QStringList> captions = proto->textValues().choiceCaptionsRu.value_or(QList<QStringList>());
            protocolChildren.push_back(card(QStringLiteral("Дополнительные настройки"),
                                            {new AdvancedOptionsWidget(*c.advancedOptions, names, captions)}));
        }
        protocolCard = card(ru ? proto->textValues().nameRu : proto->textValues().nameEn, protocolChildren);
    }

    // The number also forms the key of the label: 1 gives "wConnectionType_1". In the branch below
    // 0 stands for the serial port, and any other value shows the network fields.
    AppDropdown *connectionType = choice<int>({0, 1}, f.connectionType,
                                              [](const int &i) { return l10n::text(QString(QStringLiteral("wConnectionType_") + QString::number(i))); },
                                              [&c](std::optional<int> i) { c.setConnectionType(i); });
    QWidget *connectionCard = nullptr;
    if (f.connectionType == 0) {
        QWidget *port = nullptr;
        // If no port was found, the path can be typed freely; otherwise it is chosen from the
        // list.
        if (c.serialPorts().isEmpty()) {
            port = field(f.serialPortPath, Chars::any, 200, {}, [&f](const QString &v) { f.serialPortPath = v; });
        } else {
            std::vector<QString> names(c.serialPorts().begin(), c.serialPorts().end());
            // A stored port that is not in the list now is put in front of it. With COM7 stored
            // and COM3 and COM4 found, the list is COM7, COM3, COM4, so an unplugged device does
            // not lose its setting just because the tab was opened.
            if (std::find(names.begin(), names.end(), f.serialPortPath) == names.end())
                names.insert(names.begin(), f.serialPortPath);
            port = choice<QString>(names, f.serialPortPath, [&c](const QString &n) { return c.serialPortCaption(n); },
                                   [&f](std::optional<QString> n) { f.serialPortPath = n.value_or(QString()); });
        }
        // The list of ports is read while the tab is being built, so after the refresh the
        // revision is raised to build the tab again with the new list.
        auto *refresh = new AppButton(ButtonSetup{.onPressed = [&c] {
                                                      c.refreshSerialPorts();
                                                      c.weighingRevision.setForced(c.weighingRevision() + 1);
                                                  },
                                                  .isMaxDence = true,
                                                  .prefixIcon = Icon::Refresh,
                                                  .textButton = true});
        QWidget *portRow = rowOf({port, refresh}, false);
        static_cast<QHBoxLayout *>(portRow->layout())->setStretch(0, 1);
        std::vector<int> rates(std::begin(kSettingsBaudRates), std::end(kSettingsBaudRates));
        connectionCard = card(l10n::text(QStringLiteral("wConnectionType_0")),
                              {table({{l10n::text(l10n::key::settingsPage_weighing_digitalPlatformCardSerialPortPathPrefix), portRow},
                                      {l10n::text(l10n::key::settingsPage_weighing_digitalPlatformCardBaudRatePrefix),
                                       choice<int>(rates, f.serialPortBaudRate, [](const int &r) { return QString::number(r); },
                                                   [&c](std::optional<int> r) {
                                                       // An empty choice falls back to the default rate, so
                                                       // the form always gets a number from here.
                                                       c.forms.weighing.serialPortBaudRate = r.value_or(c.defaultSettings.weighing.serialPortBaudRate);
                                                   })}})});
    } else {
        connectionCard = card(l10n::text(QStringLiteral("wConnectionType_1")),
                              {table({{l10n::text(l10n::key::settingsPage_weighing_digitalPlatformNetIpPrefix),
                                       field(f.netIP, Chars::ip, 19, c.defaultSettings.weighing.netIP, [&f](const QString &v) { f.netIP = v; })},
                                      {l10n::text(l10n::key::settingsPage_weighing_digitalPlatformNetPortPrefix),
                                       numberField(f.netPort, WeighingSettingsModel::Ranges::netPort, QString::number(c.defaultSettings.weighing.netPort),
                                             [&f](const QString &v) { f.netPort = v; })}})});
    }

    std::vector<std::pair<AppContentTable::Label, QWidget *>> digitalRows{
        {both("Protocol:", "Протокол:"), column(protocolParts, 4)}};
    std::vector<QWidget *> digitalChildren{manual, table(std::move(digitalRows))};
    // There is no such card when the stored protocol is unknown.
    if (protocolCard)
        digitalChildren.push_back(protocolCard);
    digitalChildren.push_back(table({{both("Connection Type:             ", "Вид подключения:         "), connectionType}}));
    digitalChildren.push_back(connectionCard);
    QWidget *digital = card(both("Digital platform", "Цифровая платформа"), digitalChildren);

    auto *state = new Holder;
    state->setObjectName(QStringLiteral("settingsWeighingState"));
    // Without a weighing store the holder stays empty and the save and test buttons are still
    // shown.
    if (WeighingStore *store = c.weighingStore()) {
        // A connected scale shows the plain status. Any other state is shown as an error, and a
        // click on it asks the controller to show the exception.
        const auto show = [state, &c, ru](const WeighingConnectionStatus &s) {
            if (s.status == ConnectionStatus::connected)
                state->set(ProgressWidget::ok(weighingStatusText(s, ru)));
            else
                state->set(ProgressWidget::error(weighingStatusText(s, ru), [&c] { c.life().spawn(c.onWeighingShowException()); }));
        };
        // The current status is drawn first, so that the holder is not blank until the next change
        // arrives.
        show(store->statusStream()());
        subs.push_back(store->statusStream().subscribe(show));
    }
    // Saving and testing are separate steps: the first button saves only the weighing settings,
    // the second starts the controller's check, and the result is read from the status beside it.
    QWidget *check = card(l10n::text(l10n::key::settingsPage_weighing_checkCardTitle),
                          {rowOf({button(l10n::text(l10n::key::buttons_save), Icon::Save,
                                         [&c] { c.life().spawn(discard(c.saveWeighing())); })}),
                           rowOf({button(l10n::text(l10n::key::buttons_test), Icon::Refresh,
                                         [&c] { c.life().spawn(c.onWeighingCheck()); }),
                                  state})});
    return column({platform, digital, check});
}

QWidget *SettingsPage::buildRfid(std::vector<Subscription> &subs)
{
    SettingsPageController &c = m_controller;
    RfidForm &f = c.forms.rfid;
    const RfidSettingsModel &d = c.defaultSettings.rfid;
    QWidget *enable = card(QString(), {table({{both("Enable", "Включить"), tick(f.enabled, [&c](bool v) { c.setRfidEnabled(v); })}})});
    // While the reader is switched off, only the switch is shown. The switch goes through the
    // controller, because the rest of the tab depends on it.
    if (!f.enabled)
        return column({enable});
    // The host takes any characters up to 200, so a name can be entered as well as a numeric
    // address, unlike the address of the scale, which is limited to digits and dots.
    QWidget *connectionCard = card(
        both("Connection", "Соединение"),
        {table({{both("Address:", "Адрес:"), field(f.host, Chars::any, 200, d.host, [&f](const QString &v) { f.host = v; })},
                {both("Port:", "Порт:"), numberField(f.port, RfidSettingsModel::Ranges::port, QString::number(d.port), [&f](const QString &v) { f.port = v; })},
                {both("Connection timeout (sec):", "Тайм-аут соединения (сек):"),
                 numberField(f.connectionTimeout, RfidSettingsModel::Ranges::connectionTimeout, QString::number(d.connectionTimeout),
                       [&f](const QString &v) { f.connectionTimeout = v; })},
                {both("Data Receive Timeout (sec, 0 - Unlimited):", "Тайм-аут получения данных (сек, 0 - Не ограничен):"),
                 numberField(f.receiveTimeout, RfidSettingsModel::Ranges::receiveTimeout, QString::number(d.receiveTimeout),
                       [&f](const QString &v) { f.receiveTimeout = v; })}})});
    auto *state = new Holder;
    if (RfidStore *store = c.rfidStore()) {
        // When connected, the last data read is shown after the message and can be selected with
        // the mouse; with no data yet that part is empty. Other states show an error whose click
        // opens the exception.
        const auto show = [state, &c](const RfidStatus &s) {
            if (s.status == ConnectionStatus::connected) {
                state->set(text(both("Connection Established. Data", "Подключение установлено. Данные") + QStringLiteral(": ")
                                    + s.data.value_or(QString()),
                                theme().goodColor(), true));
            } else {
                state->set(ProgressWidget::error(l10n::text(l10n::key::settingsPage_weighing_checkCardConnectionErrorLabel),
                                                 [&c] { c.life().spawn(c.onRfidShowException()); }));
            }
        };
        show(store->statusStream()());
        subs.push_back(store->statusStream().subscribe(show));
    }
    QWidget *check = card(l10n::text(l10n::key::settingsPage_weighing_checkCardTitle),
                          {rowOf({button(l10n::text(l10n::key::buttons_save), Icon::Save,
                                         [&c] { c.life().spawn(discard(c.saveRfid())); })}),
                           rowOf({button(l10n::text(l10n::key::buttons_test), Icon::Refresh, [&c] { c.life().spawn(c.onRfidCheck()); }),
                                  state})});
    return column({enable, connectionCard, check});
}

QWidget *SettingsPage::buildConnection(std::vector<Subscription> &subs)
{
    SettingsPageController &c = m_controller;
    ConnectionForm &f = c.forms.connection;
    const ConnectionSettingsModel &d = c.defaultSettings.connection;
    const auto flag = [](bool &value) { return tick(value, [&value](bool v) { value = v; }); };
    // A dropdown of periods bound to one form field. `fallback` is a pointer to the member of the
    // default settings that belongs to this field, so an empty choice restores that field's own
    // default. Each call must pair the two correctly, as the compiler cannot notice a wrong pair.
    const auto period = [&d](Periodicity &value, Periodicity ConnectionSettingsModel::*fallback) {
        return choice<Periodicity>(periodicities(), value, periodicityLabel,
                                   [&value, &d, fallback](std::optional<Periodicity> p) { value = p.value_or(d.*fallback); });
    };
    AppTextField *domain = field(f.domain, Chars::any, 200, d.domain, [&f](const QString &v) { f.domain = v; });
    domain->setObjectName(QStringLiteral("settingsDomain"));
    // Texts and numbers here are written to the form as they are typed; nothing is sent to the
    // server or stored until a save runs.
    QWidget *server = card(
        l10n::text(l10n::key::settingsPage_network_domenCardTitle),
        {table({{l10n::text(l10n::key::settingsPage_network_domainCardDomainPrefix), domain},
                {QStringLiteral("Тайм-аут получения данных (сек, 0 - Не ограничен):"),
                 numberField(f.receiveTimeout, ConnectionSettingsModel::Ranges::receiveTimeout, QString::number(d.receiveTimeout), [&f](const QString &v) { f.receiveTimeout = v; })},
                {QStringLiteral("Тайм-аут соединения (сек):"),
                 numberField(f.connectionTimeout, ConnectionSettingsModel::Ranges::connectionTimeout, QString::number(d.connectionTimeout),
                       [&f](const QString &v) { f.connectionTimeout = v; })},
                {QStringLiteral("Тайм-аут отправки (сек):"),
                 numberField(f.sendTimeout, ConnectionSettingsModel::Ranges::sendTimeout, QString::number(d.sendTimeout), [&f](const QString &v) { f.sendTimeout = v; })},
                {l10n::text(l10n::key::settingsPage_network_domainCardUnsafePrefix), flag(f.unsafe)}})});
    // The hint of the synchronization delay is the word for "switched off" instead of a default
    // number, so an empty field reads as no delay set.
    QWidget *sync = card(
        l10n::text(l10n::key::settingsPage_network_synchronizationCardTitle),
        {table({{QStringLiteral("Задержка синхронизации после действий пользователя (минут):"),
                 numberField(f.syncDelay, ConnectionSettingsModel::Ranges::syncDelay, QStringLiteral("Отключено"), [&f](const QString &v) { f.syncDelay = v; })},
                {QStringLiteral("Задержка синхронизации при открытой странице документа:"), flag(f.syncDelayWhenDocumentIsOpen)},
                {QStringLiteral("Синхронизация справочников:"), period(f.collsSyncPeriodicity, &ConnectionSettingsModel::collsSyncPeriodicity)},
                {QStringLiteral("Отправка операций:"),
                 period(f.docsLongtermSendPeriodicity, &ConnectionSettingsModel::docsLongtermSendPeriodicity)},
                {QStringLiteral("Синхронизация состояния документов:"),
                 period(f.docsBaseSyncPeriodicity, &ConnectionSettingsModel::docsBaseSyncPeriodicity)}}),
         card(QStringLiteral("Автоматическая полная синхронизация состояния документов"),
              {table({{QStringLiteral("Периодичность:"),
                       period(f.docsBaseFullSyncPeriodicity, &ConnectionSettingsModel::docsBaseFullSyncPeriodicity)},
                      {QStringLiteral("Сокращённый режим:"), flag(f.docsBaseFullSyncLightMode)}})}),
         table({{l10n::text(l10n::key::settingsPage_network_syncCardNotifyErrorPrefix), flag(f.notifyError)}})});
    QWidget *network = card(l10n::text(l10n::key::settingsPage_network_networkCardTitle),
                            {table({{l10n::text(l10n::key::settingsPage_network_networkStatusNotification),
                                     flag(f.networkStatusNotification)}})},
                            helpButton(c, QStringLiteral("assets/help/settings/connection/network.md")));
    auto *state = new Holder;
    state->setObjectName(QStringLiteral("settingsServerState"));
    // The order of the tests matters: a running check is shown first, even if an earlier one left
    // an exception, then the exception, and success only when neither is there.
    const auto show = [state, &c] {
        if (c.connectionCheckInProgress())
            state->set(ProgressWidget::progress(1));
        else if (c.connectionCheckException())
            state->set(ProgressWidget::error(l10n::text(l10n::key::exception_error),
                                             [&c] { c.life().spawn(c.onConnectionShowException()); }));
        else
            state->set(ProgressWidget::ok(l10n::text(l10n::key::settingsPage_network_syncCardSyncSuccessfull)));
    };
    show();
    // The state depends on two observables, so both are watched. Each time `show` reads both
    // again, which is why the delivered values are ignored.
    subs.push_back(c.connectionCheckInProgress.subscribe([show](bool) { show(); }));
    subs.push_back(c.connectionCheckException.subscribe([show](const auto &) { show(); }));
    // The bool of the save is dropped through discard().
    auto *save = button(l10n::text(l10n::key::buttons_save), Icon::Save,
                        [&c] { c.life().spawn(discard(c.saveConnection())); });
    save->setObjectName(QStringLiteral("settingsConnectionSave"));
    QWidget *check = card(l10n::text(l10n::key::settingsPage_weighing_checkCardTitle),
                          {rowOf({save}), rowOf({button(l10n::text(l10n::key::buttons_test), Icon::Refresh,
                                                        [&c] { c.life().spawn(c.onConnectionCheck()); }),
                                                 state})});
    return column({server, sync, network, check});
}

void registerSettingsPage(PageRegistry &pages)
{
    // Ties the settings route to two functions: one makes the controller from the route's
    // services, the other makes the page that shows it.
    pages.add(route::settings,
              PageBinding{.makeController = [](const RouteContext &context) -> std::unique_ptr<PageController> {
                              auto dialogs = std::make_shared<WindowSettingsPageDialogs>(context.services.find<HelpStore>());
                              // The controller's links get only a bare pointer to the dialogs, so
                              // the shared pointer has to be stored in the controller before this
                              // function returns.
                              auto controller = std::make_unique<SettingsPageController>(
                                  SettingsPageLinks::fromServices(context.services, context.navigator, dialogs.get()));
                              // The dialogs live as long as the page's controller.
                              controller->keepAlive = dialogs;
                              return controller;
                          },
                          .makeView = [](PageController *controller, const RouteContext &context) -> QWidget * {
                              // The address of the navigator is taken here because the callback
                              // runs when the page is closed, long after this call and its
                              // `context` parameter are over. The navigator itself must outlive
                              // the page.
                              Navigator *navigator = &context.navigator;
                              // The cast is unchecked and relies on the controller coming from
                              // makeController of this same binding; change both functions
                              // together.
                              return new SettingsPage(*static_cast<SettingsPageController *>(controller),
                                                      context.services, [navigator] { navigator->pop(); });
                          }});
}

} // namespace vm
