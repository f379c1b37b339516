/*
 * Builds a modal frame from a DialogSetup and lets a coroutine wait for its answer. The
 * constructor stacks title bar, body and footer; show() pushes the finished widget onto the
 * window's overlay and awaits a copy of m_completion. close(), a dismissal by the overlay and the
 * destructor complete that same shared state, which lets the waiting coroutine go on. While the
 * layer exists, the event filter has it laid out anew when the body's layout changes, and
 * sizeHint() works out the size from the three parts.
 */
#include "vorn_widgets/widgets/dialogs/app_dialog.h"

#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/core/overlay.h"
#include "vorn_widgets/core/paint.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_version.h"
#include "vorn_widgets/widgets/elided_label.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace vw {

namespace {

const char *const kDialogName = "vw.appDialog";
// Wide enough for an editor of nested boxes; the overlay keeps it inside the window.
constexpr int kStandardWidth = 900;

// The title bar: drawn raised over the body.
class TitleBar final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const ThemeData &d = theme().theme();
        p.fillRect(rect(), d.dialogBackground);
        // The shadow lies inside the bar, in its lowest 3 pixels, because a widget cannot paint
        // outside its own rectangle. It darkens downwards, more strongly on a dark theme.
        QLinearGradient g(0, height() - 3, 0, height());
        g.setColorAt(0, QColor(0, 0, 0, 0));
        g.setColorAt(1, QColor(0, 0, 0, d.dark ? 90 : 40));
        p.fillRect(QRect(0, height() - 3, width(), 3), g);
    }
};

} // namespace

AppDialog::AppDialog(DialogSetup setup) : m_setup(std::move(setup))
{
    // enclosing() recognises a dialog by this name alone, so the name must not be changed on an
    // instance or given to another kind of widget.
    setObjectName(QLatin1String(kDialogName));
    setAttribute(Qt::WA_StyledBackground, false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_titleBar = buildTitleBar();
    column->addWidget(m_titleBar);

    m_bodyContent = new QWidget;
    auto *body = new QVBoxLayout(m_bodyContent);
    body->setContentsMargins(24, 20, 24, 8);
    body->setSpacing(0);
    for (QWidget *child : m_setup.children)
        body->addWidget(child);
    // Takes up spare height, so that the children stay at the top when the body is taller than
    // they need.
    body->addStretch(1);
    // A body that grows (an opened section) takes the room it needs.
    m_bodyContent->installEventFilter(this);
    if (m_setup.scrollable) {
        m_scroll = new QScrollArea;
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Always drawn while there is something to scroll; a body that fits
        // (a one-line question) has none. Its width stays kept for it.
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // sizeHint() adds the same 10 to the body's width; the two numbers must change together.
        m_scroll->verticalScrollBar()->setFixedWidth(10);
        m_scroll->setWidget(m_bodyContent);
        m_scroll->viewport()->setAutoFillBackground(false);
        // Has to come after setWidget(), which switches the widget's background filling on;
        // otherwise the body would cover the dialog's own background.
        m_bodyContent->setAutoFillBackground(false);
        column->addWidget(m_scroll, 1);
    } else {
        column->addWidget(m_bodyContent, 1);
    }

    if (!m_setup.actions.empty() || m_setup.buildVersionShow) {
        m_footer = buildFooter();
        column->addWidget(m_footer);
    } else {
        // Stands in for the missing footer; sizeHint() counts the same 18 when m_footer is null.
        column->addSpacing(18);
    }
    followThemeAndLanguage(this, [this] { update(); });
}

QWidget *AppDialog::buildTitleBar()
{
    auto *bar = new TitleBar;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 12, 8, 12);
    row->setSpacing(8);
    const TextStyle titleStyle = theme().theme().titleLarge;
    if (m_setup.titlePrefix != Icon::None) {
        auto *icon = new QLabel;
        const QColor c = m_setup.titlePrefixColor.isValid() ? m_setup.titlePrefixColor : titleStyle.color;
        // The icon is a little larger than the text: a title of 20 pixels gets an icon of 24. The
        // device pixel ratio keeps it sharp on scaled screens.
        icon->setPixmap(iconPixmap(m_setup.titlePrefix, c, qRound(titleStyle.pixelSize * 1.2), devicePixelRatioF()));
        row->addWidget(icon, 0, Qt::AlignBottom);
    }
    auto *title = new ElidedLabel(m_setup.title);
    title->setObjectName(QStringLiteral("vw.dialogTitle"));
    title->setFont(titleStyle.font());
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, titleStyle.color);
    title->setPalette(pal);
    row->addWidget(title, 1, Qt::AlignBottom);
    if (m_setup.titleSuffix)
        row->addWidget(m_setup.titleSuffix, 0, Qt::AlignBottom);
    auto *closeButton = new AppButton(ButtonSetup{.onPressed = [this] { close(); },
                                                 .isMaxDence = true,
                                                 .onTapEnabled = false,
                                                 .prefixIcon = Icon::Close,
                                                 .textStyle = titleStyle,
                                                 .textButton = true});
    closeButton->setObjectName(QStringLiteral("vw.dialogClose"));
    // Keeps the button out of the Tab order, so keyboard focus moves among the controls of the
    // body and footer.
    closeButton->setFocusPolicy(Qt::ClickFocus);
    row->addWidget(closeButton, 0, Qt::AlignVCenter);
    return bar;
}

QWidget *AppDialog::buildFooter()
{
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    // AppVersion has an indent of 15 of its own, so with the version shown its text starts at 19
    // instead of the usual 24.
    row->setContentsMargins(m_setup.buildVersionShow ? 4 : 24, 8, 4, 4);
    row->setSpacing(0);
    if (m_setup.buildVersionShow) {
        row->addWidget(new AppVersion({.prefix = {}, .tooltipText = std::nullopt, .axis = Qt::Vertical}), 0,
                       Qt::AlignBottom);
        row->addSpacing(8);
    }
    row->addStretch(1);
    for (QWidget *action : m_setup.actions)
        row->addWidget(action, 0, Qt::AlignBottom);
    return footer;
}

// Takes the widest part, but at least 280, and then asks the body for its height at that width.
// With a title of 300, a scrolling body of 240 and a footer of 200, the body counts as 250, the
// dialog becomes 300 wide, and wrapping content is measured at 290.
QSize AppDialog::sizeHint() const
{
    const QSize title = m_titleBar->sizeHint();
    const QSize body = m_bodyContent->sizeHint() + QSize(m_scroll ? 10 : 0, 0);
    const QSize footer = m_footer ? m_footer->sizeHint() : QSize(0, 18);
    int width = std::max({title.width(), body.width(), footer.width()});
    if (!m_setup.intrinsic)
        width = kStandardWidth;
    width = std::max(width, 280);
    // Wrapping content (chips in flowing rows) is as high as its width makes it.
    const int bodyHeight = m_bodyContent->hasHeightForWidth()
                               ? m_bodyContent->heightForWidth(width - (m_scroll ? 10 : 0))
                               : body.height();
    return QSize(width, title.height() + bodyHeight + footer.height());
}

AppDialog::~AppDialog()
{
    m_completion.complete(std::nullopt);
}

QCoro::Task<std::optional<QVariant>> AppDialog::show(QWidget *over)
{
    OverlayHost *host = OverlayHost::of(over);
    // This runs inside a coroutine, so the exception reaches the caller when the task is awaited,
    // not at the call itself.
    if (!host)
        throw std::logic_error("AppDialog::show: no window to show the dialog over");
    auto completion = m_completion;
    // The callback holds the completion and not the dialog, so it stays valid whatever becomes of
    // the widget. It is mutable because complete() is called on the captured copy.
    auto onDismiss = [completion]() mutable { completion.complete(std::nullopt); };
    m_layer = host->push(this, LayerOptions{.barrierDismissible = true,
                                            .barrierColor = QColor(0, 0, 0, 0x8A),
                                            .onDismiss = onDismiss,
                                            .elevation = 24,
                                            .radius = 4});
    // Only the completion is used from here on: the dialog is gone when it resumes.
    co_return co_await completion;
}

void AppDialog::close(std::optional<QVariant> result)
{
    // The copy is taken first because closing the layer may destroy this dialog; no member may be
    // touched after that call. Before show() there is no layer, and the result is merely stored in
    // the completion.
    auto completion = m_completion;
    if (m_layer)
        m_layer->close();
    completion.complete(std::move(result));
}

bool AppDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Before show() there is no layer and the request needs no answer here. The event is passed
    // on, since the body's own layout has to handle it too.
    if (watched == m_bodyContent && event->type() == QEvent::LayoutRequest && m_layer)
        m_layer->relayout();
    return QWidget::eventFilter(watched, event);
}

bool AppDialog::isOpen() const
{
    // m_layer is null before show() and once the layer is destroyed; the completion covers the
    // time in between, when the dialog is closed but its layer still exists.
    return m_layer && !m_completion.isDone();
}

AppDialog *AppDialog::enclosing(QWidget *widget)
{
    // The search starts at the widget itself, so a dialog finds itself, and with nested dialogs
    // the innermost one wins. A null widget gives null.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->objectName() == QLatin1String(kDialogName))
            return static_cast<AppDialog *>(w);
    }
    return nullptr;
}

void AppDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme().theme().dialogBackground);
    // The radius of 4 equals the one show() hands to the layer; change both together.
    p.drawRoundedRect(QRectF(rect()), 4, 4);
}

} // namespace vw
