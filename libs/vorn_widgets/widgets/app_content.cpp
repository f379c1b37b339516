/*
 * Lays out captioned blocks, some of which fold, and tables of labels and values. Folding rests on
 * CollapsibleBody, which limits its own maximum height and hides its child once closed; AppContent
 * and ExpansionWidget only tell it when to change. In AppContent a click on the caption row
 * arrives through an event filter and ends in toggle(), which keeps the body, the chevron and the
 * caption's bottom margin in step. Code that opens or closes a block should go through toggle(),
 * since opening the body alone would leave the other two behind.
 */
#include "vorn_widgets/widgets/app_content.h"

#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/divider.h"
#include "vorn_widgets/widgets/elided_label.h"

#include <QFrame>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace vw {

namespace {

constexpr int kExpandMs = 300;

// The chevron of a collapsible caption: down while closed, up while open. A
// large icon cut to half its height, so the caption row keeps its height.
constexpr int kChevronSize = 42;
constexpr int kChevronHeight = 21;
constexpr int kChevronShift = 10;

class Chevron final : public QWidget {
public:
    explicit Chevron(bool up) : m_up(up)
    {
        setObjectName(QStringLiteral("vw.chevron"));
        setFixedSize(kChevronSize, kChevronHeight);
    }
    void setUp(bool up)
    {
        m_up = up;
        update();
    }
    bool isUp() const { return m_up; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_up) {
            // Turns the painter half a circle about the middle of the widget, so the same glyph
            // points up and stays in place.
            p.translate(width() / 2.0, height() / 2.0);
            p.rotate(180);
            p.translate(-width() / 2.0, -height() / 2.0);
        }
        // The glyph stands in the middle of its box: shifted up, its middle is the cut box's.
        paintIcon(p, Icon::ExpandMore, QRectF(0, -kChevronShift - 0.5, kChevronSize, kChevronSize),
                  theme().greyTextColor());
    }

private:
    bool m_up;
};

} // namespace

// Takes the child into its layout. The maximum height is what closes the body: at 0 no layout can
// give it room, whatever the child asks for.
CollapsibleBody::CollapsibleBody(QWidget *child, bool open, QWidget *parent)
    : QWidget(parent), m_child(child), m_open(open)
{
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(child);
    if (!open) {
        setMaximumHeight(0);
        child->hide();
    }
}

QSize CollapsibleBody::sizeHint() const
{
    const QSize child = m_child->sizeHint();
    // Zero only when closed and at rest. While the closing animation runs m_open is already false,
    // but the full size is still reported and the falling maximum height does the shrinking.
    if (!m_open && !m_animation)
        return QSize(child.width(), 0);
    return child;
}

QSize CollapsibleBody::minimumSizeHint() const
{
    // The height of 0 lets a layout squeeze the body below the child's minimum during the
    // animation. The width stays that of the child, so folding does not make the block narrower.
    return QSize(m_child->minimumSizeHint().width(), 0);
}

// Animates the maximum height from the present height to the target. A call in the middle of a run
// turns it round from where it stands: stopped at 120 pixels while opening, the body closes from
// 120 to 0.
void CollapsibleBody::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    if (m_animation) {
        // Stopping before the end does not emit finished(), so finish() is not run for the
        // abandoned direction.
        m_animation->stop();
        m_animation->deleteLater();
        m_animation = nullptr;
    }
    const int from = height();
    // The child was hidden when the body closed and has to be visible before the growing height
    // can uncover it.
    m_child->show();
    const int to = open ? m_child->sizeHint().height() : 0;
    const int ms = animationMs(kExpandMs);
    // With no time to animate, the end state is set at once, through the same finish() that ends
    // an animation.
    if (ms <= 0) {
        finish();
        return;
    }
    // Pins the body to its present height before the first step; an open body has no limit, and a
    // closing one would start from that.
    setMaximumHeight(from);
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(from);
    m_animation->setEndValue(to);
    m_animation->setDuration(ms);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    QObject::connect(m_animation, &QVariantAnimation::valueChanged, this,
                     [this](const QVariant &v) { setMaximumHeight(v.toInt()); });
    QObject::connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // Deleted later because this runs inside the animation's own signal. The pointer is
        // cleared before finish(), as sizeHint() reports a closed body only when there is no
        // animation.
        m_animation->deleteLater();
        m_animation = nullptr;
        finish();
    });
    m_animation->start();
}

void CollapsibleBody::finish()
{
    if (m_open) {
        // The limit is lifted rather than left at the animated height, so that content which grows
        // later is not cut off.
        setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        setMaximumHeight(0);
        // Hidden, and not just squeezed to nothing, so that the controls inside cannot be reached
        // with the Tab key.
        m_child->hide();
    }
    // The size hint depends on m_open and m_animation, which the layout above cannot notice by
    // itself.
    updateGeometry();
}

AppContent::AppContent(ContentSetup setup, QWidget *parent) : QWidget(parent), m_setup(std::move(setup))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const Qt::Alignment cross = crossAlignment(m_setup.crossAxisAlignment, Qt::Vertical);
    // Runs after m_setup is filled, since the row's shape depends on it. For a collapsible block
    // it also creates the chevron.
    m_captionRow = buildCaption();

    QWidget *content = m_setup.content ? m_setup.content : new QWidget;
    if (!isCollapsible()) {
        column->addWidget(m_captionRow, 0, cross);
        if (m_setup.divider)
            column->addWidget(makeDivider());
        column->addWidget(content, 1, cross);
        m_plainBody = content;
    } else {
        const QMargins p = m_setup.spacing;
        const bool open = *m_setup.expansionShow;
        auto *captionBox = new QWidget;
        auto *captionLayout = new QVBoxLayout(captionBox);
        // A closed body takes its bottom margin away with it, so the caption box supplies that
        // margin while closed. With a bottom spacing of 16 the caption has 16 below it when closed
        // and 0 when open. toggle() repeats this rule.
        captionLayout->setContentsMargins(p.left(), p.top(), p.right(), open ? 0 : p.bottom());
        captionLayout->addWidget(m_captionRow);
        column->addWidget(captionBox);

        // The divider and the content share one widget, so that they fold together.
        auto *inner = new QWidget;
        auto *innerLayout = new QVBoxLayout(inner);
        innerLayout->setContentsMargins(0, 0, 0, 0);
        innerLayout->setSpacing(4);
        if (m_setup.divider) {
            auto *dividerBox = new QWidget;
            auto *l = new QVBoxLayout(dividerBox);
            l->setContentsMargins(p.left(), 0, p.right(), 0);
            l->addWidget(makeDivider());
            innerLayout->addWidget(dividerBox);
        }
        auto *contentBox = new QWidget;
        auto *cl = new QVBoxLayout(contentBox);
        cl->setContentsMargins(p.left(), 0, p.right(), p.bottom());
        cl->addWidget(content, 0, cross);
        innerLayout->addWidget(contentBox);
        m_collapsible = new CollapsibleBody(inner, open);
        column->addWidget(m_collapsible);
        m_captionRow->installEventFilter(this);
        m_captionRow->setCursor(Qt::PointingHandCursor);
        // The caption's own spacing follows the state.
        captionBox->setProperty("vw.open", open);
        // The row carries a pointer to its box, which toggle() reads back to change the bottom
        // margin.
        m_captionRow->setProperty("vw.captionBox", QVariant::fromValue(static_cast<QObject *>(captionBox)));
    }
    setFlex(this, m_setup.flex);
}

// Builds the row from the caption, the chevron and the trailing widget, and places them with
// stretches. In a row that takes the full width, the stretch goes before the caption for right, on
// both sides for centre, and at the end for left with a trailing widget; justify puts it between
// the caption side and the trailing widget.
QWidget *AppContent::buildCaption()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto *captionPart = new QWidget;
    auto *captionColumn = new QVBoxLayout(captionPart);
    captionColumn->setContentsMargins(0, 0, 0, 0);
    captionColumn->setSpacing(0);
    m_caption = new ElidedLabel(m_setup.title);
    m_caption->setFade(true);
    m_caption->setObjectName(QStringLiteral("vw.caption"));
    captionColumn->addWidget(m_caption);
    QLabel *iconLabel = nullptr;
    if (m_setup.icon != Icon::None) {
        iconLabel = new QLabel;
        captionColumn->addWidget(iconLabel);
    }
    followThemeAndLanguage(m_caption, [this, iconLabel] {
        const TextStyle style = theme().getCaptionTextStyle();
        m_caption->setFont(style.font());
        QPalette pal = m_caption->palette();
        pal.setColor(QPalette::WindowText, style.color);
        m_caption->setPalette(pal);
        if (iconLabel) {
            // The pixmap has the colour, size and screen scale drawn into it, so a change of theme
            // needs a new one.
            iconLabel->setPixmap(iconPixmap(m_setup.icon, style.color, qRound(style.pixelSize),
                                            iconLabel->devicePixelRatioF()));
        }
    });

    const bool fullRow = m_setup.trailing || isCollapsible() || m_setup.mainAxisSize == MainAxisSize::Max;
    const Qt::Alignment main = m_setup.mainAxisAlignment;
    if (fullRow && (main & (Qt::AlignRight | Qt::AlignHCenter)))
        layout->addStretch(1);
    // A left caption without a trailing widget takes all the spare width itself, which pushes a
    // chevron to the far end of the row.
    layout->addWidget(captionPart, (fullRow && (main & Qt::AlignLeft) && !m_setup.trailing) ? 1 : 0);
    if (isCollapsible()) {
        auto *chevron = new Chevron(*m_setup.expansionShow);
        m_chevron = chevron;
        layout->addWidget(chevron, 0, Qt::AlignVCenter);
    }
    if (m_setup.trailing) {
        if (main == Qt::AlignJustify)
            layout->addStretch(1);
        layout->addWidget(m_setup.trailing, 0, Qt::AlignVCenter);
    }
    if (fullRow && (main & Qt::AlignLeft) && m_setup.trailing)
        layout->addStretch(1);
    if (fullRow && (main & Qt::AlignHCenter))
        layout->addStretch(1);
    if (!fullRow)
        row->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return row;
}

bool AppContent::isOpen() const
{
    return m_collapsible ? m_collapsible->isOpen() : true;
}

QWidget *AppContent::body() const
{
    return m_collapsible ? static_cast<QWidget *>(m_collapsible) : m_plainBody;
}

void AppContent::toggle()
{
    if (!m_collapsible)
        return;
    const bool open = !m_collapsible->isOpen();
    m_collapsible->setOpen(open);
    // The cast holds because buildCaption() makes a Chevron under the same condition that creates
    // m_collapsible, checked above.
    static_cast<Chevron *>(m_chevron)->setUp(open);
    if (auto *box = qobject_cast<QWidget *>(m_captionRow->property("vw.captionBox").value<QObject *>())) {
        const QMargins p = m_setup.spacing;
        box->layout()->setContentsMargins(p.left(), p.top(), p.right(), open ? 0 : p.bottom());
    }
}

void AppContent::setTitle(const QString &title)
{
    m_setup.title = title;
    m_caption->setFullText(title);
}

bool AppContent::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_captionRow && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A widget that was pressed also gets the release when the mouse has left it, so the
        // position is checked: dragging off the row cancels the click. A button in the row accepts
        // the mouse itself and its clicks do not come here.
        if (mouse->button() == Qt::LeftButton && m_captionRow->rect().contains(mouse->position().toPoint())) {
            toggle();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

AppContentTable::AppContentTable(std::vector<std::pair<Label, QWidget *>> rows, bool dividers, QWidget *parent)
    : QWidget(parent), m_dividers(dividers)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    // With dividers the gap between rows is exactly the one pixel in which paintEvent draws the
    // line.
    grid->setVerticalSpacing(dividers ? 1 : 4);
    grid->setColumnStretch(1, 1);
    for (auto &[label, value] : rows) {
        QWidget *labelWidget = nullptr;
        if (const QString *text = std::get_if<QString>(&label))
            labelWidget = new QLabel(*text);
        else
            labelWidget = std::get<QWidget *>(label);
        // The label's 16 pixels above and below set the least height of a row with dividers.
        if (dividers)
            labelWidget->setContentsMargins(0, 16, 0, 16);
        grid->addWidget(labelWidget, m_rows, 0, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(value, m_rows, 1, Qt::AlignVCenter);
        m_labels.push_back(labelWidget);
        ++m_rows;
    }
}

void AppContentTable::paintEvent(QPaintEvent *)
{
    if (!m_dividers || m_rows < 2)
        return;
    QPainter p(this);
    p.setPen(QPen(theme().outlineColor(), 1));
    auto *grid = static_cast<QGridLayout *>(layout());
    // Starts at the second row, as lines are drawn only between rows. If the first row is 50 high,
    // the second starts at 51 and the line lies at 50, in the gap.
    for (int r = 1; r < m_rows; ++r) {
        const QRect cell = grid->cellRect(r, 0);
        const int y = cell.top() - 1;
        p.drawLine(0, y, width(), y);
    }
}

// Uses the caller's header or makes a text button from the title. A given header is watched
// through an event filter, while the button calls toggle() itself and gets no filter, so one click
// toggles once.
ExpansionWidget::ExpansionWidget(Setup setup, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (setup.header) {
        m_header = setup.header;
        m_header->installEventFilter(this);
        m_header->setCursor(Qt::PointingHandCursor);
    } else {
        m_header = new AppButton(ButtonSetup{.onPressed = [this] { toggle(); },
                                            .text = setup.title,
                                            .isMaxDence = true,
                                            .textButton = true});
    }
    column->addWidget(m_header, 0, Qt::AlignLeft);
    auto *indent = new QWidget;
    auto *indentLayout = new QVBoxLayout(indent);
    indentLayout->setContentsMargins(8, 0, 0, 0);
    indentLayout->addWidget(setup.child ? setup.child : new QWidget);
    m_body = new CollapsibleBody(indent, false);
    column->addWidget(m_body);
}

void ExpansionWidget::toggle()
{
    m_body->setOpen(!m_body->isOpen());
}

bool ExpansionWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease) {
        toggle();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vw
