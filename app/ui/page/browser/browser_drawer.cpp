/*
 * Builds the browser's side drawer and paints the narrow vertical band with the work point text.
 * The drawer takes a model from the page controller once, in its constructor, and turns it into
 * widgets: the header, an optional network warning, the tree of items, the sign-out button and the
 * version line. It doesn't subscribe to the controller, so later changes there need a drawer built
 * anew. Presses go back to the controller through captured pointers, so it must outlive both
 * widgets. The band, in contrast, subscribes to its data and colours and repaints itself.
 */
#include "ui/page/browser/browser_drawer.h"

#include "domain/store/settings/settings_store.h"
#include "domain/store/store_tasks.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/browser/browser_drawer_model.h"
#include "ui/page/browser_core/browser_page_controller.h"
#include "ui/widget/app_popup_button.h"
#include "vorn_widgets/core/icons.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/utils/tr.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/app_version.h"
#include "vorn_widgets/widgets/divider.h"
#include "vorn_widgets/widgets/tap_area.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vm {

namespace {

constexpr int kGroupIndent = 40;

QLabel *iconLabel(vw::Icon icon, const QColor &color, int size)
{
    auto *label = new QLabel;
    // The colour is drawn into the pixmap, so an icon keeps it until the label is built again.
    label->setPixmap(vw::iconPixmap(icon, color, size));
    label->setFixedSize(size, size);
    return label;
}

// Light grey text with a dark shadow, readable on the header's picture.
void shadowed(QLabel *label)
{
    auto *shadow = new QGraphicsDropShadowEffect(label);
    shadow->setBlurRadius(4);
    shadow->setOffset(1, 1);
    shadow->setColor(QColor(0, 0, 0, 200));
    // The label takes ownership of the effect and can hold one at a time, so each label needs an
    // effect of its own.
    label->setGraphicsEffect(shadow);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    label->setPalette(p);
}

} // namespace

BrowserDrawer::BrowserDrawer(BrowserPageController &controller, QWidget *parent) : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("vm.browserDrawer"));
    setAttribute(Qt::WA_StyledBackground, false);
    setFixedWidth(kWidth);
    const vw::AppThemeI &t = vw::theme();
    const DrawerModel model = drawerModel(controller);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the list grow to the viewport's height, so that the stretch at its end keeps a short
    // list at the top. A longer one scrolls.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    list->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    column->addWidget(buildHeader());

    if (model.networkBand) {
        auto *band = new QLabel(QStringLiteral("Сетевое соединение отсутствует!"));
        band->setObjectName(QStringLiteral("vm.drawerNetworkBand"));
        band->setAlignment(Qt::AlignCenter);
        band->setAutoFillBackground(true);
        QPalette p = band->palette();
        p.setColor(QPalette::Window, QColor(0xD3, 0x2F, 0x2F));
        p.setColor(QPalette::WindowText, Qt::white);
        band->setPalette(p);
        band->setContentsMargins(8, 6, 8, 6);
        m_networkBand = band;
        column->addWidget(band);
    }
    for (const DrawerItem &item : model.items)
        column->addWidget(buildItem(item, 0));
    if (model.signOut) {
        column->addSpacing(16);
        vw::ButtonSetup out{.text = vw::tr(QStringLiteral("LOG OUT"), QStringLiteral("ВЫЙТИ")),
                            .backgroundColor = QColor(0xD3, 0x2F, 0x2F),
                            .prefixIcon = vw::Icon::Logout};
        // Captures the controller's address, not the constructor's reference parameter, so it
        // stays valid after the constructor returns. The lambda only passes on what the controller
        // returns and is no coroutine itself.
        out.onPressedAsync = [c = &controller] { return c->onLogoutButtonPressedListener(); };
        m_signOut = new vw::AppButton(std::move(out));
        m_signOut->setObjectName(QStringLiteral("logoutButton"));
        auto *row = new QHBoxLayout;
        row->setContentsMargins(16, 0, 16, 0);
        row->addWidget(m_signOut);
        column->addLayout(row);
    }
    column->addStretch(1);
    scroll->setWidget(list);
    outer->addWidget(scroll, 1);

    // Added to the outer layout, not to the scrolled list, so the version stays at the bottom
    // however long the list is.
    auto *version = new vw::AppVersion(vw::AppVersion::Setup{
        .prefix = l10n::text(l10n::key::glabels_appVer),
        .tooltipText = l10n::text(l10n::key::glabels_applicationVerFromCopy)});
    version->setContentsMargins(16, 8, 16, 8);
    version->setFont(t.theme().bodySmall.font());
    outer->addWidget(version);
}

// Stacks two rows with a stretch between them: the avatar and the theme choice above, the user's
// name and the network icon below. Called from the constructor, and fills m_themeButtons and
// m_networkIcon on the way.
QWidget *BrowserDrawer::buildHeader()
{
    const vw::AppThemeI &t = vw::theme();
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("vm.drawerHeader"));
    header->setAutoFillBackground(true);
    QPalette hp = header->palette();
    // The theme's header picture: a deep band in the primary colour.
    QLinearGradient gradient(0, 0, kWidth, 160);
    gradient.setColorAt(0, t.primaryColor().darker(140));
    gradient.setColorAt(1, t.primaryColor());
    hp.setBrush(QPalette::Window, gradient);
    header->setPalette(hp);
    // Matches the gradient's end point: a header made taller by a long wrapped name continues in
    // the plain primary colour below it.
    header->setMinimumHeight(160);
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(16, 16, 16, 8);

    auto *top = new QHBoxLayout;
    auto *avatar = new QLabel;
    avatar->setFixedSize(64, 64);
    // Twice the pixels with a device ratio of 2: the picture is 128 by 128 pixels but measures 64
    // by 64, and the painter below draws in those 64 units. The edge stays sharp on dense screens.
    QPixmap circle(64 * 2, 64 * 2);
    circle.setDevicePixelRatio(2);
    circle.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the label; a pixmap
        // should not be copied while it is being painted on.
        QPainter p(&circle);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x9E, 0x9E, 0x9E));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(0, 0, 64, 64));
    }
    avatar->setPixmap(circle);
    top->addWidget(avatar, 0, Qt::AlignTop);
    top->addStretch(1);

    // The theme choice: system, day, night.
    auto *themes = new QWidget;
    auto *themeRow = new QHBoxLayout(themes);
    themeRow->setContentsMargins(2, 2, 2, 2);
    themeRow->setSpacing(0);
    struct ThemeChoice {
        QString tooltip;
        QString glyph;
        int number;
    };
    // The numbers are what setThemeMode takes and what the object names end with; they don't
    // follow the order on screen, which is 0, 2, 1.
    const ThemeChoice choices[] = {{QStringLiteral("Из системы"), QStringLiteral("A"), 0},
                                   {QStringLiteral("Дневная тема"), QStringLiteral("☀"), 2},
                                   {QStringLiteral("Ночная тема"), QStringLiteral("☾"), 1}};
    const int current = m_controller.themeNumber.value();
    for (const ThemeChoice &choice : choices) {
        // The current choice is a disabled, filled button in the primary colour, the others are
        // enabled text buttons. With 2 current, the day button can't be pressed and the other two
        // can.
        vw::ButtonSetup setup{.text = choice.glyph,
                              .enabled = choice.number != current,
                              .isMaxDence = true,
                              .isPadding = false,
                              .textButton = choice.number != current,
                              .tooltipMessage = choice.tooltip};
        if (choice.number == current)
            setup.disabledBackgroundColor = t.primaryColor();
        const int number = choice.number;
        setup.onPressedAsync = [c = &m_controller, number] { return c->setThemeMode(number); };
        auto *button = new vw::AppButton(std::move(setup));
        button->setObjectName(QStringLiteral("vm.theme%1").arg(number));
        m_themeButtons.push_back(button);
        themeRow->addWidget(button);
    }
    top->addWidget(new vw::AppCard(vw::CardSetup{.children = {themes}}), 0, Qt::AlignTop);
    column->addLayout(top);
    column->addStretch(1);

    auto *bottom = new QHBoxLayout;
    auto *name = new QLabel(m_controller.currentUser ? m_controller.currentUser->name : QString());
    name->setFont(t.theme().titleLarge.font());
    name->setWordWrap(true);
    shadowed(name);
    // Made once here and copied into the lambda, which runs after this method has returned and
    // builds a new label on each call.
    const QString card = userCardHtml(m_controller, t.primaryColor());
    auto *namePopup = new AppPopupButton(name, {vw::PopupEntry::control([card] {
                                                auto *label = new QLabel(card);
                                                label->setTextFormat(Qt::RichText);
                                                label->setContentsMargins(12, 8, 12, 8);
                                                return label;
                                            })});
    namePopup->setObjectName(QStringLiteral("vm.drawerUserName"));
    bottom->addWidget(namePopup, 1);
    // No mark means no icon at all, and m_networkIcon is left as it was.
    if (const std::optional<NetworkMark> mark = networkMark(m_controller)) {
        QLabel *icon = iconLabel(vw::Icon::NetworkCheck, mark->offline ? QColor(0xD3, 0x2F, 0x2F) : QColor(0x43, 0xA0, 0x47), 24);
        icon->setToolTip(mark->tooltip);
        icon->setObjectName(QStringLiteral("vm.drawerNetworkIcon"));
        m_networkIcon = icon;
        bottom->addWidget(icon, 0, Qt::AlignBottom);
    }
    column->addLayout(bottom);
    return header;
}

// Builds one item of the model and calls itself for a group's children, with `depth` one higher
// each time; the constructor starts at 0. Dividers and groups return from the switch, so only
// entries reach the code below it.
QWidget *BrowserDrawer::buildItem(const DrawerItem &item, int depth)
{
    const vw::AppThemeI &t = vw::theme();
    switch (item.kind) {
    case DrawerItem::Kind::divider: {
        QFrame *line = vw::makeDivider();
        line->setContentsMargins(depth > 0 ? 0 : 16, 4, 0, 4);
        return line;
    }
    case DrawerItem::Kind::group: {
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        // A group at the top indents its children by 40, a group inside another by 20. Entries
        // inside a group add no left margin of their own.
        column->setContentsMargins(depth == 0 ? kGroupIndent : kGroupIndent / 2, 0, 0, 0);
        column->setSpacing(0);
        for (const DrawerItem &child : item.children)
            column->addWidget(buildItem(child, depth + 1));
        QString title = item.label;
        auto *content = new vw::AppContent(vw::ContentSetup{.title = title, .content = body, .expansionShow = item.openAtFirst});
        if (!item.greenSuffix.isEmpty()) {
            // The caption row carries the green suffix beside the title.
            auto *suffix = new QLabel(item.greenSuffix);
            QPalette p = suffix->palette();
            p.setColor(QPalette::WindowText, QColor(0x43, 0xA0, 0x47));
            suffix->setPalette(p);
            content->setTitle(title);
            // Only a box layout can insert at an index, hence the cast; index 1 is right behind
            // the row's first item.
            if (auto *row = content->captionRow(); row && row->layout()) {
                if (auto *box = qobject_cast<QBoxLayout *>(row->layout()))
                    box->insertWidget(1, suffix);
            }
        }
        content->setContentsMargins(16, 0, 8, 0);
        // The children were built above, so an inner group stands before its outer one in this
        // list.
        m_groups.push_back(content);
        return content;
    }
    case DrawerItem::Kind::entry:
        break;
    }
    // An entry must carry a page: the optional is read without a check.
    const Pages page = *item.page;
    auto *tap = new vw::TapArea(item.enabled ? std::function<void()>([c = &m_controller, page] { c->onDrawerPressedListener(page); })
                                             : std::function<void()>());
    tap->setObjectName(QStringLiteral("vm.drawerEntry.") + pagesName(page));
    tap->setEnabled(item.enabled);
    auto *row = new QHBoxLayout(tap);
    row->setContentsMargins(depth == 0 ? 16 : 0, 10, 12, 10);
    auto *label = new QLabel(item.label);
    label->setFont(t.theme().bodyLarge.font());
    label->setWordWrap(true);
    if (!item.enabled) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, t.greyTextColor());
        label->setPalette(p);
    }
    row->addWidget(label, 1);
    if (item.enabled)
        row->addWidget(iconLabel(vw::Icon::ChevronRight, t.theme().onSurface, 20));
    // Disabled entries are recorded too. Both lists grow together, in the order the entries are
    // built, so the same index means the same entry.
    m_entries.emplace_back(int(page), tap);
    m_entryTexts.emplace_back(item.label, item.enabled);
    return tap;
}

QWidget *BrowserDrawer::entryOf(int page) const
{
    // Compares with the page's enum value as a number. If two entries open the same page, the
    // first one built is found; null when there is none.
    for (const auto &[p, w] : m_entries) {
        if (p == page)
            return w;
    }
    return nullptr;
}

// Gives the captions in building order, without those of groups, and puts disabled ones in
// brackets: an enabled A and a disabled B give "A", "[B]".
QStringList BrowserDrawer::entryTexts() const
{
    QStringList out;
    for (const auto &[text, enabled] : m_entryTexts)
        out << (enabled ? text : QLatin1Char('[') + text + QLatin1Char(']'));
    return out;
}

void BrowserDrawer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The theme is read at each paint, so the background follows a theme change with the next
    // repaint.
    p.fillRect(rect(), vw::theme().theme().drawerBackground);
}

WpBand::WpBand(BrowserPageController &controller, QWidget *parent) : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("vm.wpBand"));
    setFixedWidth(kWidth);
    m_text = wpBandText(controller);
    // The text is kept in a member and must be read again when the data changes. The colour is
    // worked out at each paint, so the two subscriptions below only ask for a repaint. All three
    // capture `this` and must not outlive the band.
    m_subscriptions.push_back(controller.wpData.subscribe([this](const auto &) {
        m_text = wpBandText(m_controller);
        update();
    }));
    m_subscriptions.push_back(controller.wpIndicatorColor().subscribe([this](quint32) { update(); }));
    m_subscriptions.push_back(controller.wpIndicatorDarkModeColor().subscribe([this](quint32) { update(); }));
}

QColor WpBand::color() const
{
    // fromRgba keeps the alpha byte, which QColor's constructor from a number would drop:
    // 0x80FF0000 is a half-transparent red, and a value without alpha bits paints nothing.
    return QColor::fromRgba(vw::NorvTheme::instance().isDarkMode() ? m_controller.wpIndicatorDarkModeColor().value()
                                                                   : m_controller.wpIndicatorColor().value());
}

void WpBand::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Filled before the painter is moved and turned, as rect() is in the widget's own coordinates.
    // Without a text the band is just its colour, with no information mark.
    p.fillRect(rect(), color());
    if (m_text.isEmpty())
        return;
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(vw::theme().theme().titleLarge.font());
    // Read from top to bottom: a quarter turn clockwise, 40 below the top.
    // The glyphs' tops face right: the baseline stands left of the middle.
    const QFontMetricsF metrics(p.font());
    // After the turn, x runs down the band and y runs to the left. With a width of 40, an ascent
    // of 20 and a descent of 6, the baseline stands at 20 - 7 = 13; the glyphs then reach from 7
    // to 33, centred on 20.
    p.translate(width() / 2.0 - (metrics.ascent() - metrics.descent()) / 2.0, 40);
    p.rotate(90);
    const QColor shadow(0, 0, 0, 170);
    const QColor light(0xEE, 0xEE, 0xEE);
    // The shadow goes first so that the light text covers it. Its offset of (1, 1) is turned as
    // well: on screen it falls one down and one to the left.
    p.setPen(shadow);
    p.drawText(QPointF(1, 1), m_text);
    p.setPen(light);
    p.drawText(QPointF(0, 0), m_text);
    // The information mark is the kit's icon: no font of the program has a
    // glyph for it.
    const qreal size = metrics.height() * 0.8;
    // Stands one space behind the text and is centred in the line's height. With an ascent of 20
    // and a height of 26, the size is 20.8 and the top is -20 + 2.6 = -17.4, leaving 2.6 free on
    // both sides.
    const QRectF mark(metrics.horizontalAdvance(m_text + QLatin1Char(' ')),
                      -metrics.ascent() + (metrics.height() - size) / 2, size, size);
    vw::paintIcon(p, vw::Icon::Info, mark.translated(1, 1), shadow);
    vw::paintIcon(p, vw::Icon::Info, mark, light);
}

} // namespace vm
