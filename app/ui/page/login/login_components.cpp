/*
 * Draws the start-up progress with its message and failure card, and the weighing-point picker
 * with its filter, list and buttons. Both views subscribe to observables and hand what the user
 * does back as controller calls, so the decisions stay in the controller. The progress view copies
 * the step and its message from the start-up and takes failures from the controller; the failure
 * text exists only after the first failure. The picker replaces its whole set of tiles whenever
 * the filtered list or the selection changes, so a tile never has to change its own mark.
 */
#include "ui/page/login/login_components.h"

#include "ui/l18n/app_localization.h"
#include "ui/page/login/login_page_controller.h"
#include "ui/theme/app_themes.h"
#include "ui/widget/app_button_tr.h"
#include "utils/app_start/app_startup.h"
#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/core/icons.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/utils/tr.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/app_text_field.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vm {
namespace {

// The usual circular indicator is 36 pixels with a 4-pixel stroke.
constexpr int kRingScale = 4;
// Comes to 144 pixels; the stroke below grows by the same factor to 16, so the ring keeps the
// usual proportions.
constexpr int kRingSize = 36 * kRingScale;
constexpr qreal kRingStroke = 4 * kRingScale;
// Out of 255, so the card is about three quarters opaque (190 / 255 is roughly 0.75).
constexpr int kCardAlpha = 190;
constexpr int kMarkSize = 24;
constexpr int kMessageCardMaxWidth = 640;
constexpr int kMessageCardPadding = 16;

// Reads the theme at each call, so after a change of theme a repaint is enough to get the new
// colour.
QColor translucentCard()
{
    QColor c = vw::theme().theme().cardColor;
    c.setAlpha(kCardAlpha);
    return c;
}

QColor loginPrimary()
{
    return appTheme().loginTheme().primary;
}

} // namespace

// Holds no progress of its own: each paint asks the owner, which therefore only has to call
// update() on the ring when the value changes.
class StartupProgressView::Ring final : public QWidget {
public:
    explicit Ring(StartupProgressView &owner) : m_owner(owner) { setFixedSize(kRingSize, kRingSize); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on its path, so the rectangle gives up half a stroke on each side. From
        // 144 pixels and a stroke of 16 this leaves a circle 128 across, whose outer edge just
        // touches the widget's border instead of being cut by it.
        const QRectF r = QRectF(rect()).adjusted(kRingStroke / 2, kRingStroke / 2, -kRingStroke / 2, -kRingStroke / 2);
        p.setPen(QPen(translucentCard(), kRingStroke));
        p.drawEllipse(r);
        // 23 of 22 steps shows as full.
        const double share = std::clamp(m_owner.progress(), 0.0, 1.0);
        // The flat cap ends the arc exactly at its share; Qt's default square cap would reach half
        // a stroke further at both ends.
        p.setPen(QPen(loginPrimary(), kRingStroke, Qt::SolidLine, Qt::FlatCap));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. 90
        // * 16 therefore starts at the top and the negative span runs clockwise: a share of 0.25
        // gives -1440, a quarter turn.
        p.drawArc(r, 90 * 16, -int(share * 360 * 16));
    }

private:
    StartupProgressView &m_owner;
};

// The failure's text, centred and wrapped to the card. A path names folders
// that may be longer than a line: they break anywhere rather than run out of
// the card, and the text stays selectable to be copied whole.
class StartupProgressView::FailureText final : public QTextEdit {
public:
    FailureText()
    {
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setFrameShape(QFrame::NoFrame);
        // The height is reported to the layout from the wrapped text, so no scrolling is planned
        // for; a bar would also take width that the measuring below does not count.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        // sizeHint() counts the width of the text alone. A document margin would narrow the lines
        // inside that width and wrap a line measured as fitting.
        document()->setDocumentMargin(0);
        QTextOption option(Qt::AlignHCenter);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        document()->setDefaultTextOption(option);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    QString text() const { return m_text; }
    void setText(const QString &text)
    {
        m_text = text;
        // Works on a copy, because replace() changes the string in place and m_text has to keep
        // the line ends as given.
        setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    // Lays out the document on show at the asked width, reads its height and puts the former width
    // back, so that asking for a size does not change how the visible text wraps. The height is
    // rounded up: cutting 40.2 to 40 would clip the last line.
    int heightForWidth(int width) const override
    {
        QTextDocument *doc = document();
        const qreal kept = doc->textWidth();
        doc->setTextWidth(width);
        const int height = int(std::ceil(doc->size().height()));
        doc->setTextWidth(kept);
        return height;
    }
    // As wide as its longest line, up to the widest the card grows.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        int width = 0;
        // Each line is measured unwrapped. The extra pixel keeps a line that just fits from
        // wrapping through a fraction lost to whole numbers.
        for (const QString &line : toPlainText().split(QLatin1Char('\n')))
            width = std::max(width, metrics.horizontalAdvance(line) + 1);
        // At most 640 - 2 * 16 = 608 pixels, the widest card less its side padding. Longer lines
        // wrap there, and the height returned is the one for this reduced width.
        width = std::min(width, kMessageCardMaxWidth - 2 * kMessageCardPadding);
        return {width, heightForWidth(width)};
    }
    // Its height follows its width (above); by itself it needs a line.
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

private:
    // Kept beside the document, whose line ends setText() changes, so that text() returns exactly
    // what was set.
    QString m_text;
};

// `startup` may be null: the progress then stays at 0 and the message empty, while failures still
// arrive from the controller. The exit button holds the controller by bare pointer, so the
// controller must live as long as this view.
StartupProgressView::StartupProgressView(LoginPageController &controller, AppStartup *startup, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_ring = new Ring(*this);
    column->addWidget(m_ring, 0, Qt::AlignHCenter);

    m_messageCard = new QWidget;
    auto *cardColumn = new QVBoxLayout(m_messageCard);
    cardColumn->setContentsMargins(kMessageCardPadding, 12, kMessageCardPadding, 12);
    m_message = new QLabel;
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    cardColumn->addWidget(m_message);
    m_exit = new vw::AppButton(vw::ButtonSetup{.onPressed = [c = &controller] { c->onExitAfterFailure(); },
                                              .text = vw::tr(QStringLiteral("EXIT"), QStringLiteral("ВЫХОД")),
                                              .backgroundColor = loginPrimary(),
                                              .suffixIcon = vw::Icon::Logout});
    m_exit->setObjectName(QStringLiteral("vm.startupExit"));
    // Leaving is offered only after a failure; the failure subscription below shows and hides the
    // button together with the text.
    m_exit->hide();
    cardColumn->addWidget(m_exit, 0, Qt::AlignHCenter);
    m_messageCard->setMinimumWidth(360);
    m_messageCard->setMaximumWidth(kMessageCardMaxWidth);
    column->addWidget(m_messageCard, 0, Qt::AlignHCenter);

    if (startup) {
        // Steps may have been done before this view exists, so the present values are taken over
        // by hand and the subscriptions bring the later ones.
        m_progress = startup->initProgress.value();
        m_message->setText(startup->initMessage.value());
        m_subscriptions.push_back(startup->initProgress.subscribe([this](double v) {
            m_progress = v;
            m_ring->update();
        }));
        m_subscriptions.push_back(
            startup->initMessage.subscribe([this](const QString &text) { m_message->setText(text); }));
    }
    m_subscriptions.push_back(controller.startupFailure.subscribe([this](const std::optional<QString> &failure) {
        if (failure)
            ensureFailureText();
        // Still null when the value is empty and nothing has failed yet; then there is no text to
        // clear or hide.
        if (m_failure) {
            m_failure->setText(failure.value_or(QString()));
            m_failure->setVisible(failure.has_value());
            // Measured again once shown: the size asked while hidden is kept.
            m_failure->updateGeometry();
        }
        m_exit->setVisible(failure.has_value());
        // paintEvent() chooses the card's opacity by whether the failure text is visible, so the
        // view itself has to be painted again, not just its children.
        update();
    }));
    // Fonts, palettes and labels are copied into the child widgets and would keep their old values
    // after a change of theme or language. The colours used in painting are read afresh, for which
    // update() is enough.
    vw::followThemeAndLanguage(this, [this] {
        const vw::ThemeData &d = vw::theme().theme();
        m_message->setFont(d.titleMedium.font());
        QPalette pal = m_message->palette();
        pal.setColor(QPalette::WindowText, d.onSurface);
        m_message->setPalette(pal);
        styleFailureText();
        m_exit->setLabel(vw::tr(QStringLiteral("EXIT"), QStringLiteral("ВЫХОД")));
        update();
    });
}

// The failure's text is made with the first failure: a start that fails
// nowhere never needs it, and the first paint does not wait for it.
void StartupProgressView::ensureFailureText()
{
    if (m_failure)
        return;
    m_failure = new FailureText;
    // The explicit hide keeps the layout from showing the new child on its own; the caller shows
    // it once its text is set.
    m_failure->hide();
    // Below the message, above the way out.
    static_cast<QVBoxLayout *>(m_messageCard->layout())->insertWidget(1, m_failure);
    // The theme follower passed over the text while it did not exist, so it gets its font and
    // colours here.
    styleFailureText();
}

void StartupProgressView::styleFailureText()
{
    if (!m_failure)
        return;
    m_failure->setFont(vw::theme().theme().titleSmall.font());
    QPalette bad = m_failure->palette();
    // A text edit paints with the Text and Base roles, not with WindowText as a label does. The
    // transparent base lets the card drawn by the view show through.
    bad.setColor(QPalette::Text, vw::theme().badColor());
    bad.setColor(QPalette::Base, Qt::transparent);
    m_failure->setPalette(bad);
    // Another font gives another height for the same text, which the layout has to ask for again.
    m_failure->updateGeometry();
}

QString StartupProgressView::message() const
{
    return m_message->text();
}

// isVisible() is also false while a parent is hidden, so a failure that is set on a page not yet
// shown reads as empty here.
QString StartupProgressView::failureText() const
{
    return m_failure && m_failure->isVisible() ? m_failure->text() : QString();
}

// The message card is a plain widget without a background. The view draws one beneath it, at the
// place the layout gave the card, and Qt then paints the children on top.
void StartupProgressView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // A failure is read, not glanced at: its card hides the picture behind it.
    QColor opaque = vw::theme().theme().cardColor;
    opaque.setAlpha(255);
    p.setBrush(m_failure && m_failure->isVisible() ? opaque : translucentCard());
    p.drawRoundedRect(QRectF(m_messageCard->geometry()), 4, 4);
}

// ---- weighing-point selection

namespace {

// One weighing point: its name and description, led by a mark that tells
// whether it is the chosen one.
class ZoneTile final : public QWidget {
public:
    // The selection is fixed for the tile's life; rebuildTiles() makes new tiles when another
    // point is chosen.
    ZoneTile(const AdmWeightZoneModel &zone, bool selected, std::function<void()> onTap)
        : m_selected(selected), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 16, 8);
        row->setSpacing(16);
        // The mark is drawn by the tile, in the colours of the page it stands on.
        m_mark = new QWidget;
        m_mark->setFixedSize(kMarkSize, kMarkSize);
        row->addWidget(m_mark);
        auto *text = new QVBoxLayout;
        text->setSpacing(2);
        m_title = new QLabel(zone.wpName);
        m_subtitle = new QLabel(zone.wpDesc);
        text->addWidget(m_title);
        text->addWidget(m_subtitle);
        row->addLayout(text, 1);
        vw::followThemeAndLanguage(this, [this] {
            const vw::AppThemeI &t = vw::theme();
            m_title->setFont(t.theme().bodyLarge.font());
            m_subtitle->setFont(t.theme().bodyMedium.font());
            QPalette grey = m_subtitle->palette();
            grey.setColor(QPalette::WindowText, t.greyTextColor());
            m_subtitle->setPalette(grey);
            update();
        });
    }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const vw::AppThemeI &t = vw::theme();
        p.setPen(QPen(t.outlineColor(), 1));
        p.setBrush(m_selected ? t.tableRowSelectedColor() : t.theme().cardColor);
        // Half a pixel in on each side puts the one-pixel outline wholly inside the widget; on the
        // border itself, half of it would be cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        // m_mark is an empty widget: the row layout places it, and its geometry tells where to
        // paint the icon.
        vw::paintIcon(p, m_selected ? vw::Icon::CheckCircle : vw::Icon::RadioOff, QRectF(m_mark->geometry()),
                      vw::themeDataOf(this).primary);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Qt sends the release to the widget that was pressed even when the pointer has left it.
        // The check of the position lets the user abandon a tap by dragging off the tile.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    bool m_selected;
    std::function<void()> m_onTap;
    QWidget *m_mark;
    QLabel *m_title;
    QLabel *m_subtitle;
};

} // namespace

WeighingSelectionView::WeighingSelectionView(LoginPageController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(8);
    m_filter = new vw::AppTextField(vw::TextFieldSetup{
        .autofocus = true,
        .decoration = vw::InputDecoration{QStringLiteral("Ввод фильтра"), {}},
        .onChanged = [c = &controller](const QString &text) { c->onWeightZoneFilterChanged(text); }});
    bodyColumn->addWidget(m_filter);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *listHolder = new QWidget;
    m_list = new QVBoxLayout(listHolder);
    m_list->setContentsMargins(0, 0, 4, 0);
    m_list->setSpacing(4);
    // Takes the height the tiles leave over, which keeps a short list at the top. rebuildTiles()
    // inserts before it.
    m_list->addStretch(1);
    scroll->setWidget(listHolder);
    // Room for one point at the window's smallest size; more when there is more.
    scroll->setMinimumHeight(72);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bodyColumn->addWidget(scroll, 1);
    auto *content = new vw::AppContent(vw::ContentSetup{.title = l10n::text(l10n::key::loginPage_weightZoneCardLabel),
                                                       .content = body,
                                                       .flex = 1});
    column->addWidget(content, 1);
    column->addSpacing(16);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_cancel = new vw::AppButton(
        AppButtonTr::cancel([c = &controller] { c->onBackButtonPressed(); }, vw::Icon::ChevronLeft));
    buttons->addWidget(m_cancel);
    vw::ButtonSetup accept = AppButtonTr::accept({}, {.enabled = false, .suffixIcon = vw::Icon::ChevronRight});
    // The button acts through the coroutine set in onPressedAsync below, so the plain handler is
    // left empty.
    accept.onPressed = {};
    // It fills the rest of the row.
    accept.mainAxisSize = vw::MainAxisSize::Max;
    accept.onPressedAsync = [c = &controller] { return c->onAcceptButtonPressed(); };
    m_accept = new vw::AppButton(std::move(accept));
    buttons->addWidget(m_accept, 1);
    column->addLayout(buttons);

    m_subscriptions.push_back(controller.filteredWeightZones.subscribe([this](const auto &) { rebuildTiles(); }));
    // Accepting needs a chosen point: the button is created disabled and follows the selection
    // from here on.
    m_subscriptions.push_back(controller.selectedWeightZone.subscribe([this](const auto &selected) {
        m_accept->setActionEnabled(selected.has_value());
        rebuildTiles();
    }));
    // What the user types comes back here through the controller. Writing only a differing text
    // breaks that circle and leaves the cursor where it is.
    m_subscriptions.push_back(controller.weightZoneFilter.subscribe([this](const QString &text) {
        if (m_filter->text() != text)
            m_filter->setText(text);
    }));
    // The page is made before the settings name the language: every text follows it.
    vw::followThemeAndLanguage(this, [this, content] {
        content->setTitle(l10n::text(l10n::key::loginPage_weightZoneCardLabel));
        m_cancel->setLabel(l10n::text(l10n::key::buttons_cancel));
        m_accept->setLabel(l10n::text(l10n::key::buttons_accept));
    });
    rebuildTiles();
}

void WeighingSelectionView::rebuildTiles()
{
    // A tap can change the selection and so lead here while the tapped tile's mouse handler is
    // still running. deleteLater() keeps that tile alive until control is back in the event loop.
    for (QWidget *tile : m_tiles)
        tile->deleteLater();
    m_tiles.clear();
    const auto &selected = m_controller.selectedWeightZone.value();
    int index = 0;
    for (const AdmWeightZoneModel &zone : m_controller.filteredWeightZones.value()) {
        // The handler keeps its own copy of the point, as the list it came from may be replaced
        // while the tile lives. A selected point that the filter leaves out has no tile, yet the
        // accept button stays enabled, since it follows the selection alone.
        auto *tile = new ZoneTile(zone, selected && *selected == zone,
                                  [c = &m_controller, zone] { c->onWeightZoneTilePressed(zone); });
        // Counting from 0 puts the new tiles in the list's order, ahead of old ones still waiting
        // for deletion and ahead of the stretch.
        m_list->insertWidget(index++, tile);
        m_tiles.push_back(tile);
    }
}

} // namespace vm
