/*
 * A push button that draws itself from a ButtonSetup and the current theme. The static factories
 * only fill setups; the constructor turns one into a widget and subscribes to the global disable
 * flag and the theme. isActive() decides whether the button can be used, and updateActive() must
 * follow a change to anything it reads. Clicks and the Return key both end in press(), which runs
 * the plain or the asynchronous action. metrics() serves both the size hint and the painting, so
 * the two agree on the layout.
 */
#include "vorn_widgets/widgets/app_button.h"

#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/core/paint.h"

#include <QFontMetricsF>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

namespace vw {

namespace {

// Added on both sides by sizeHint() and taken off again by paintEvent(); the two uses must stay in
// step or the content no longer fits its body.
constexpr int kOuterMargin = 2;
constexpr qreal kGap = 8;

std::function<void()> &hookSlot()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

// Worked out afresh by metrics() on each call and not stored, so a changed label or theme needs
// only a new layout and repaint.
struct AppButton::Metrics {
    QMarginsF padding;      // the style's spacing plus the content's own
    qreal iconSize = 0;
    bool leadingIcon = false;     // an icon or a placeholder stands before the label
    bool trailingIcon = false;
    bool leadingGap = false;
    bool trailingGap = false;
    bool label = false;           // the label, or its invisible stand-in, takes room
    QFont font;
    QSizeF content;
    QSizeF minimum;
};

AppButton::AppButton(ButtonSetup setup, QWidget *parent) : QAbstractButton(parent), m_setup(std::move(setup))
{
    // The base class holds a copy of the label, while measuring and painting read m_setup.text;
    // setLabel() therefore writes both.
    setText(m_setup.text);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    if (!m_setup.tooltipMessage.isEmpty())
        setToolTip(m_setup.tooltipMessage);
    if (m_setup.autofocus)
        setProperty("vw.autofocus", true);
    // An explicit mainAxisSize decides. Without one, giving an alignment is enough to make the
    // button stretch, since alignment only shows when there is spare width.
    const bool fullWidth = m_setup.mainAxisSize ? *m_setup.mainAxisSize == MainAxisSize::Max
                                               : m_setup.mainAxisAlignment.has_value();
    setSizePolicy(fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);

    // The present value is taken before subscribing, so a button created while the flag is set
    // starts out disabled.
    m_globallyDisabled = kButtonDisableRx().value();
    m_disableSubscription = kButtonDisableRx().subscribe([this](bool disabled) {
        m_globallyDisabled = disabled;
        updateActive();
    });
    // A theme can change the label's font and with it the size, so the layout is told as well as
    // the painting.
    m_themeSubscription = NorvTheme::instance().current().subscribe([this](const AppThemeI *) {
        updateGeometry();
        update();
    });
    QObject::connect(this, &QAbstractButton::clicked, this, [this] { press(); });
    updateActive();
}

AppButton::~AppButton() = default;

// One flag for the whole process: setting it disables the existing buttons through their
// subscriptions, and new ones read it in the constructor.
vm::Obs<bool> &AppButton::kButtonDisableRx()
{
    static vm::Obs<bool> flag{false};
    return flag;
}

// The hook is shared by all buttons; an empty function switches it off, because press() tests it
// before calling.
void AppButton::setTapHook(std::function<void()> hook)
{
    hookSlot() = std::move(hook);
}

const std::function<void()> &AppButton::tapHook()
{
    return hookSlot();
}

// The colour is read from the theme now and kept in the setup, so a later theme change repaints
// the button but leaves this fill. Setting a background also makes foreground() use the theme's
// button text colour instead of onPrimary. Needs an initialized theme, as theme() throws
// otherwise.
ButtonSetup AppButton::accept(std::function<void()> onPressed, QString label, ButtonAcceptOpts opts)
{
    return {.onPressed = std::move(onPressed),
            .text = std::move(label),
            .autofocus = opts.autofocus,
            .backgroundColor = theme().acceptButtonColor(),
            .enabled = opts.enabled,
            .suffixIcon = opts.suffixIcon};
}

ButtonSetup AppButton::cancel(std::function<void()> onPressed, QString label, Icon prefixIcon)
{
    return {.onPressed = std::move(onPressed),
            .text = std::move(label),
            .backgroundColor = theme().cancelButtonColor(),
            .prefixIcon = prefixIcon};
}

ButtonSetup AppButton::continue_(std::function<void()> onPressed, QString label, ButtonContinueOpts opts)
{
    return {.onPressed = std::move(onPressed),
            .text = std::move(label),
            .autofocus = opts.autofocus,
            .backgroundColor = theme().continueButtonColor(),
            .onTapEnabled = opts.onTapEnabled};
}

// opts.onPressedAsync takes effect only when onPressed is empty, because press() prefers the plain
// action. The same holds for save() and add().
ButtonSetup AppButton::ok(std::function<void()> onPressed, QString label, ButtonOkOpts opts)
{
    return {.onPressed = std::move(onPressed),
            .text = std::move(label),
            .backgroundColor = theme().saveButtonColor(),
            .enabled = opts.enabled,
            .isDense = opts.isDense,
            .onPressedAsync = std::move(opts.onPressedAsync)};
}

ButtonSetup AppButton::save(bool enabled, std::function<void()> onPressed, QString label, ButtonSaveOpts opts)
{
    return {.onPressed = std::move(onPressed),
            .text = std::move(label),
            .backgroundColor = theme().saveButtonColor(),
            .enabled = enabled,
            .isDense = opts.isDense,
            .onPressedAsync = std::move(opts.onPressedAsync),
            .prefixIcon = opts.prefixIcon};
}

// Names no background, so fill() falls back to the primary colour and foreground() to onPrimary.
ButtonSetup AppButton::add(std::function<void()> onPressed, QString label, ButtonOkOpts opts)
{
    return {.onPressed = std::move(onPressed),
            .text = std::move(label),
            .enabled = opts.enabled,
            .isDense = opts.isDense,
            .onPressedAsync = std::move(opts.onPressedAsync),
            .prefixIcon = Icon::Add};
}

// Sets no plain action, so a press goes through runAsync() and the button stays disabled until the
// task ends.
ButtonSetup AppButton::apply(bool enabled, std::function<QCoro::Task<>()> action, QString label)
{
    return {.text = std::move(label),
            .backgroundColor = theme().applyButtonColor(),
            .enabled = enabled,
            .isDense = false,
            .onPressedAsync = std::move(action),
            .prefixIcon = Icon::Save};
}

// A setup without any action counts as inactive even when enabled is true. Painting looks at
// m_setup.enabled separately, to tell a button switched off by its owner from one that is only
// busy or globally disabled.
bool AppButton::isActive() const
{
    return m_setup.enabled && !m_busy && !m_globallyDisabled && (m_setup.onPressed || m_setup.onPressedAsync);
}

void AppButton::updateActive()
{
    setEnabled(isActive());
    // The repaint is asked for even if setEnabled() changes nothing: a busy button whose action
    // gets switched off was disabled already, but its fill must now change.
    update();
}

void AppButton::setLabel(const QString &text)
{
    m_setup.text = text;
    setText(text);
    updateGeometry();
    update();
}

void AppButton::setActionEnabled(bool enabled)
{
    m_setup.enabled = enabled;
    updateActive();
}

void AppButton::press()
{
    if (m_globallyDisabled)
        return;
    // The hook runs before the action, and only for setups that ask for it.
    if (m_setup.onTapEnabled && hookSlot())
        hookSlot()();
    // The plain action wins; with both set, the asynchronous one is not started.
    if (m_setup.onPressed) {
        m_setup.onPressed();
        return;
    }
    if (m_setup.onPressedAsync && !m_busy)
        runAsync();
}

// Runs the asynchronous action with the button disabled. press() drops the returned task; a QCoro
// task starts at once, so m_busy is set before press() returns and a second click cannot start
// another run.
QCoro::Task<> AppButton::runAsync()
{
    QPointer<AppButton> self(this);
    m_busy = true;
    updateActive();
    // The action is held by this frame: the button may go while it runs.
    const auto action = m_setup.onPressedAsync;
    // The failure is kept until the button is usable again and then reported. Nobody awaits this
    // task, so letting the exception escape would lose it.
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    // The guarded pointer is null if the button was destroyed during the await; members may only
    // be reached through it from here on.
    if (self) {
        self->m_busy = false;
        self->updateActive();
    }
    if (failure)
        reportUnhandled(failure);
}

AppButton::Metrics AppButton::metrics() const
{
    const AppThemeI &t = theme();
    Metrics m;
    // The densest setting wins when several are set: very max, max, dense, then normal.
    const bool maxDensity = m_setup.isMaxDence || m_setup.isVeryMaxDence;
    if (m_setup.isVeryMaxDence)
        m.padding = {};
    else if (m_setup.isMaxDence)
        m.padding = {8, 8, 8, 8};
    else if (m_setup.isDense)
        m.padding = {8, 4, 8, 4};
    else
        m.padding = {16, 8, 16, 8};
    // Adds the same amount again: a normal button gets 32 at the sides and 16 above and below, a
    // dense one 16 and 8. The two max densities get nothing extra.
    if (m_setup.isPadding && !maxDensity)
        m.padding += m_setup.isDense ? QMarginsF(8, 4, 8, 4) : QMarginsF(16, 8, 16, 8);

    const TextStyle label = m_setup.textStyle.value_or(t.theme().labelLarge);
    m.font = label.font();
    // A text button has fixed icons of 24. Otherwise a style given in the setup makes the icon as
    // large as its text, while the theme's label is scaled: 14 pixels give 21.
    if (m_setup.textButton)
        m.iconSize = 24;
    else
        m.iconSize = m_setup.textStyle ? m_setup.textStyle->pixelSize : t.theme().labelLarge.pixelSize * 1.5;

    const bool anyIcon = m_setup.prefixIcon != Icon::None || m_setup.suffixIcon != Icon::None;
    // A button without icons still reserves an icon's width on both sides of its label, but no
    // gaps. Equal room left and right keeps the label centred in the content.
    const bool placeholders = !anyIcon && !maxDensity;
    // fromBaseline gives a button without text the height of a text line, so it can match labelled
    // neighbours.
    m.label = !m_setup.text.isEmpty() || m_setup.fromBaseline;
    m.leadingIcon = m_setup.prefixIcon != Icon::None || placeholders;
    m.leadingGap = m_setup.prefixIcon != Icon::None;
    m.trailingIcon = m_setup.suffixIcon != Icon::None || placeholders;
    // The gap separates the icon from something before it; a lone suffix icon gets none.
    m.trailingGap = m_setup.suffixIcon != Icon::None && (m_setup.prefixIcon != Icon::None || !m_setup.text.isEmpty());

    const QFontMetricsF fm(m.font);
    qreal width = 0;
    if (m.leadingIcon)
        width += m.iconSize + (m.leadingGap ? kGap : 0);
    if (!m_setup.text.isEmpty())
        width += fm.horizontalAdvance(m_setup.text);
    if (m.trailingIcon)
        width += m.iconSize + (m.trailingGap ? kGap : 0);
    qreal height = 0;
    if (m.leadingIcon || m.trailingIcon)
        height = m.iconSize;
    if (m.label)
        height = std::max(height, fm.height());
    m.content = QSizeF(width, height);
    m.minimum = maxDensity ? QSizeF(0, 0) : QSizeF(64, 36);
    return m;
}

QSize AppButton::sizeHint() const
{
    const Metrics m = metrics();
    // For a normal button with a 14 pixel label 30 wide and a line height of 17, the content is 21
    // + 30 + 21 = 72 by 21. Padding makes it 104 by 37, above the minimum of 64 by 36, and the
    // outer margin gives 108 by 41.
    QSizeF size(m.content.width() + m.padding.left() + m.padding.right(),
                m.content.height() + m.padding.top() + m.padding.bottom());
    size = size.expandedTo(m.minimum);
    return QSize(qCeil(size.width()) + 2 * kOuterMargin, qCeil(size.height()) + 2 * kOuterMargin);
}

// Equal to the size hint, so a layout does not squeeze a stretching button below its content.
QSize AppButton::minimumSizeHint() const
{
    return sizeHint();
}

QColor AppButton::fill() const
{
    const AppThemeI &t = theme();
    // Tests the setup's flag and not isEnabled(), so a busy or globally disabled button keeps its
    // normal fill.
    if (!m_setup.enabled)
        return m_setup.disabledBackgroundColor.value_or(t.disabledButtonColor());
    if (m_setup.textButton)
        return m_setup.backgroundColor.value_or(Qt::transparent);
    return m_setup.backgroundColor.value_or(themeDataOf(this).primary);
}

QColor AppButton::foreground() const
{
    const AppThemeI &t = theme();
    // A valid colour in the setup's own text style outranks the rest, the disabled colour
    // included.
    if (m_setup.textStyle && m_setup.textStyle->color.isValid())
        return m_setup.textStyle->color;
    if (m_setup.textButton)
        return t.theme().labelLarge.color;
    if (!m_setup.enabled)
        return QColor(0, 0, 0, 97);   // on the light grey disabled fill of every theme
    // Must follow the choice in fill(): a background from the setup pairs with the button text
    // colour, the primary fill with onPrimary.
    return m_setup.backgroundColor ? t.buttonTextColor() : themeDataOf(this).onPrimary;
}

void AppButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Metrics m = metrics();
    const QRectF body = QRectF(rect()).adjusted(kOuterMargin, kOuterMargin, -kOuterMargin, -kOuterMargin);
    const QColor background = fill();
    const bool raised = !m_setup.textButton;
    const bool interactive = isEnabled();
    if (raised) {
        // Flat when switched off by the setup, 6 while pressed, 4 under the mouse, otherwise 2. A
        // busy button ignores the mouse and stays at 2.
        const qreal elevation = !m_setup.enabled ? 0 : (isDown() ? 6 : (underMouse() && interactive ? 4 : 2));
        paintSurface(p, body, background, elevation, 4);
    } else if (background.alpha() > 0) {
        paintSurface(p, body, background, 0, 4);
    }
    QColor fg = foreground();
    // States: a veil of the foreground over the fill.
    if (interactive) {
        // Only the strongest state counts, in the order pressed, keyboard focus, hover; the veils
        // do not add up.
        qreal veil = 0;
        if (isDown())
            veil = 0.16;
        else if (hasFocus() && m_keyboardFocus)
            veil = 0.12;
        else if (underMouse())
            veil = 0.08;
        if (veil > 0) {
            QColor c = fg;
            c.setAlphaF(veil);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRoundedRect(body, 4, 4);
        }
    } else if (m_setup.enabled) {
        // Busy or globally disabled: the fill stays, the content dims.
        fg.setAlphaF(fg.alphaF() * 0.55);
    }

    const QRectF inner = body.marginsRemoved(m.padding);
    qreal x = inner.left();
    const Qt::Alignment align = m_setup.mainAxisAlignment.value_or(Qt::AlignHCenter);
    // Only spare width is shared out: 200 inside with 72 of content starts a centred label 64
    // further right. Without spare width the content starts at the left edge.
    if (inner.width() > m.content.width()) {
        if (align & Qt::AlignRight)
            x = inner.right() - m.content.width();
        else if (align & Qt::AlignHCenter || !m_setup.mainAxisAlignment)
            x = inner.left() + (inner.width() - m.content.width()) / 2;
    }
    const qreal cy = inner.center().y();
    const QFontMetricsF fm(m.font);
    if (m.leadingIcon) {
        if (m_setup.prefixIcon != Icon::None)
            paintIcon(p, m_setup.prefixIcon, QRectF(x, cy - m.iconSize / 2, m.iconSize, m.iconSize), fg);
        // A placeholder moves x on without drawing, which puts the label where metrics() reserved
        // its room. The trailing placeholder needs no such step, as nothing follows it.
        x += m.iconSize + (m.leadingGap ? kGap : 0);
    }
    if (!m_setup.text.isEmpty()) {
        p.setFont(m.font);
        p.setPen(fg);
        const qreal w = fm.horizontalAdvance(m_setup.text);
        p.drawText(QRectF(x, cy - fm.height() / 2, w + 1, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   m_setup.text);
        x += w;
    }
    if (m.trailingIcon && m_setup.suffixIcon != Icon::None) {
        x += m.trailingGap ? kGap : 0;
        paintIcon(p, m_setup.suffixIcon, QRectF(x, cy - m.iconSize / 2, m.iconSize, m.iconSize), fg);
    }
}

bool AppButton::event(QEvent *event)
{
    // Only a focus the keyboard brought is shown; a click or an autofocus is not.
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        m_keyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Handled here on the press and reported as consumed, so the key does not travel on to a
        // parent such as a dialog. click() emits clicked, which leads to press() like the mouse.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && isEnabled()) {
            click();
            return true;
        }
    }
    // Both elevation and veil depend on underMouse(), so entering and leaving need a repaint.
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
        update();
    return QAbstractButton::event(event);
}

void AppButton::showEvent(QShowEvent *event)
{
    QAbstractButton::showEvent(event);
    // Takes the focus on the first show only; hiding and showing the button again leaves the focus
    // where the user put it. The reason given is not a Tab one, so event() shows no focus veil.
    if (m_setup.autofocus && !m_autofocusDone) {
        m_autofocusDone = true;
        setFocus(Qt::OtherFocusReason);
    }
}

} // namespace vw
