/*
 * Implements a single-line text field with input formatters, a floating label, a helper or error
 * line and a painted underline. A user's edit reaches FormattedLineEdit::onEdited, which runs the
 * formatters against the remembered earlier value and reports a real change to AppTextField; that
 * calls onChanged and validates again. A text set by the program skips this path but still raises
 * textChanged, which refreshes the mark, helper and label. The label's place and size both follow
 * m_float, from 0 (resting on the text line) to 1 (above it). AppTextFieldContent wraps such a
 * field in a titled content block.
 */
#include "vorn_widgets/widgets/app_text_field.h"

#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/layout_options.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace vw {

namespace {

constexpr int kLabelFloatMs = 150;
// The floating label is three quarters of the text's size.
constexpr qreal kFloatingScale = 0.75;
// QLineEdit's own gap before its text.
constexpr int kEditTextInset = 2;

QFont sizedFont(QFont font, qreal pixelSize)
{
    // Qt accepts only pixel sizes above zero, so the rounded size is kept at 1 or more.
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    return font;
}

} // namespace

FormattedLineEdit::FormattedLineEdit(TextInputFormatters formatters, std::function<void(const QString &)> onUserChange,
                                     QWidget *parent)
    : QLineEdit(parent), m_formatters(std::move(formatters)), m_onUserChange(std::move(onUserChange))
{
    // Key events are passed to the raw listener only if such a formatter is in the list; the flag
    // saves searching the list at each key.
    for (const auto &f : m_formatters) {
        if (dynamic_cast<RawKeyboardListenerExcludeInputFormatter *>(f.get()))
            m_rawKeys = true;
    }
    setFrame(false);
    QObject::connect(this, &QLineEdit::textEdited, this, [this](const QString &text) { onEdited(text); });
    // The value before an edit: QLineEdit reports the caret after the text, so
    // a snapshot taken at caret and selection moves still holds the old text
    // when textEdited arrives. A text the program sets is taken at once.
    QObject::connect(this, &QLineEdit::cursorPositionChanged, this, [this] { remember(); });
    QObject::connect(this, &QLineEdit::selectionChanged, this, [this] { remember(); });
    // A change inside one of the edit's own events is left to onEdited, which needs the old value
    // in m_last and renews it itself.
    QObject::connect(this, &QLineEdit::textChanged, this, [this] {
        if (m_eventDepth == 0 && !m_applying)
            remember();
    });
    remember();
}

void FormattedLineEdit::remember()
{
    // While onEdited writes its result back, the text and caret pass through half-finished states
    // that must not become the remembered value.
    if (!m_applying)
        m_last = editingValue();
}

// A selection is given from its left end to its right end, whichever way it was made; without one,
// both ends are the caret.
EditingValue FormattedLineEdit::editingValue() const
{
    if (hasSelectedText()) {
        const int start = selectionStart();
        return {text(), start, start + int(selectedText().size())};
    }
    return {text(), cursorPosition(), cursorPosition()};
}

void FormattedLineEdit::setProgramText(const QString &value)
{
    setText(value);
    // Taken explicitly because the textChanged handler skips its snapshot when this is called
    // during one of the edit's own events.
    m_last = editingValue();
}

// Offers the edit to the formatters and writes back what they return. With a digits-only
// formatter, typing "a" after "12" proposes "12a"; the result "12" differs from the edit, so it is
// put back, and since it equals the earlier text no change is reported.
void FormattedLineEdit::onEdited(const QString &edited)
{
    const EditingValue before = m_last;
    const EditingValue proposed{edited, cursorPosition(), cursorPosition()};
    const EditingValue result = applyFormatters(m_formatters, before, proposed);
    if (result.text != edited || result.selectionStart != proposed.selectionStart) {
        m_applying = true;
        // setText raises textChanged but not textEdited, so this does not lead back into onEdited.
        // It also moves the caret, which is why selection and caret are restored after it.
        setText(result.text);
        setSelection(result.selectionStart, result.selectionEnd - result.selectionStart);
        if (result.selectionStart == result.selectionEnd)
            setCursorPosition(result.selectionEnd);
        m_applying = false;
    }
    // Renewed before the callback, so a callback that sets another text starts from a current
    // snapshot.
    m_last = editingValue();
    // A refused edit changed nothing the user could see.
    if (result.text != before.text && m_onUserChange)
        m_onUserChange(text());
}

bool FormattedLineEdit::event(QEvent *event)
{
    // A counter rather than a flag, because another event can reach the edit while one is still
    // being handled; the inner one must not end the outer one's mark.
    ++m_eventDepth;
    const bool handled = QLineEdit::event(event);
    --m_eventDepth;
    return handled;
}

void FormattedLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_rawKeys && !isReadOnly()) {
        const QString c = event->text();
        // Enter and Backspace also carry a text, but a control character; they are reported as a
        // key without a character.
        const bool printable = !c.isEmpty() && c.at(0).isPrint();
        // The listener runs before QLineEdit handles the key, so it still sees the text as it was.
        RawKeyboardListenerExcludeInputFormatter::rawKeyBoardListener(
            {printable ? std::optional<QString>(c) : std::nullopt}, *this, m_onUserChange);
    }
    QLineEdit::keyPressEvent(event);
}

void FormattedLineEdit::keyReleaseEvent(QKeyEvent *event)
{
    // A held key sends repeated releases; only the real one is reported.
    if (m_rawKeys && !isReadOnly() && !event->isAutoRepeat())
        RawKeyboardListenerExcludeInputFormatter::rawKeyBoardListener({std::nullopt}, *this, m_onUserChange);
    QLineEdit::keyReleaseEvent(event);
}

AppTextField::AppTextField(TextFieldSetup setup, QWidget *parent) : QWidget(parent), m_setup(std::move(setup))
{
    // Runs for user changes, not for texts the program sets, so m_interacted stays false until the
    // user edits. The helper is refreshed after the flag is set, because validation on user
    // interaction starts to apply with this very change.
    m_edit = new FormattedLineEdit(m_setup.inputFormatters, [this](const QString &text) {
        m_interacted = true;
        if (m_setup.onChanged)
            m_setup.onChanged(text);
        refreshHelper();
    });
    m_edit->setText(m_setup.initialValue.value_or(QString()));
    m_edit->setProgramText(m_edit->text());
    m_edit->setAlignment(m_setup.textAlign | Qt::AlignVCenter);
    m_edit->setReadOnly(m_setup.readOnly);
    m_edit->setEnabled(m_setup.enabled);
    m_edit->installEventFilter(this);
    if (m_setup.autofocus)
        m_edit->setProperty("vw.autofocus", true);
    // Giving focus to the whole field puts it in the edit.
    setFocusProxy(m_edit);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *row = new QHBoxLayout;
    m_row = row;
    const int vpad = m_setup.isDense ? 4 : 8;
    row->setContentsMargins(m_setup.decoration ? 0 : 4, vpad, 4, vpad + 2);
    row->setSpacing(8);
    // The icons and the suffix widget belong to the undecorated look: with an InputDecoration none
    // of them is placed. A suffix widget takes precedence over a suffix icon.
    const bool ownDecoration = !m_setup.decoration;
    if (ownDecoration && m_setup.prefixIcon != Icon::None) {
        m_prefix = new QLabel;
        row->addWidget(m_prefix);
    }
    row->addWidget(m_edit, 1);
    if (ownDecoration && m_setup.suffixIconWidget) {
        row->addWidget(m_setup.suffixIconWidget);
    } else if (ownDecoration && m_setup.suffixIcon != Icon::None) {
        m_suffix = new QLabel;
        row->addWidget(m_suffix);
    }
    // The labels were made without a parent; joining the row to the widget's layout gives them
    // one.
    column->addLayout(row);
    m_helper = new QLabel;
    m_helper->setWordWrap(true);
    m_helper->setVisible(false);
    column->addWidget(m_helper);
    // The label starts in its final place, without an animation; the initial text must already be
    // set for this.
    m_float = isLabelFloating() ? 1 : 0;

    // The mark: at once for an empty required field, except one made with an
    // empty initial value, which waits for its first change.
    m_marked = m_setup.required && !m_setup.initialValue.has_value();
    // Connected after the initial text is in, so that text does not pass through onTextChanged and
    // recompute the mark set just above.
    QObject::connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) { onTextChanged(text); });
    QObject::connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        if (m_setup.onEditingComplete)
            m_setup.onEditingComplete();
    });
    QObject::connect(m_edit, &QLineEdit::cursorPositionChanged, this, [this] { update(); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFlex(this, m_setup.flex);
    // The vertical policy is fixed again after setFlex, so a share of free space does not stretch
    // the field's height.
    if (m_setup.flex) {
        QSizePolicy policy = sizePolicy();
        policy.setVerticalPolicy(QSizePolicy::Fixed);
        setSizePolicy(policy);
    }
    followThemeAndLanguage(this, [this] { applyTheme(); });
    refreshHelper();
    updateLabel();
}

bool AppTextField::hasLabel() const
{
    return m_setup.decoration && !m_setup.decoration->labelText.isEmpty();
}

bool AppTextField::isLabelFloating() const
{
    return hasLabel() && (m_edit->hasFocus() || !m_edit->text().isEmpty());
}

// Adds a decoration if there was none, and from then on the field counts as decorated: the plain
// helper text and the red required line are no longer shown.
void AppTextField::setLabelText(const QString &label)
{
    if (!m_setup.decoration)
        m_setup.decoration = InputDecoration{};
    if (m_setup.decoration->labelText == label)
        return;
    const bool hadLabel = hasLabel();
    m_setup.decoration->labelText = label;
    // Gaining or losing a label changes the top margin, which applyTheme sets; swapping one label
    // for another leaves it alone.
    if (hadLabel != hasLabel())
        applyTheme();
    updateLabel();
    update();
}

void AppTextField::setHintText(const QString &hint)
{
    if (!m_setup.decoration)
        m_setup.decoration = InputDecoration{};
    m_setup.decoration->hintText = hint;
    updateLabel();
}

QFont AppTextField::restingLabelFont() const
{
    return m_edit->font();
}

QFont AppTextField::floatingLabelFont() const
{
    const QFont base = m_edit->font();
    return sizedFont(base, (base.pixelSize() > 0 ? base.pixelSize() : 16) * kFloatingScale);
}

// Interpolates the size with m_float: from 16 pixels it gives 16 at 0, 14 at 0.5 and 12 at 1. A
// font sized in points reports no pixel size, so 16 stands in.
QFont AppTextField::labelFont() const
{
    const QFont resting = restingLabelFont();
    const qreal big = resting.pixelSize() > 0 ? resting.pixelSize() : 16;
    return sizedFont(resting, big + (big * kFloatingScale - big) * m_float);
}

QSize AppTextField::minimumSizeHint() const
{
    QSize size = QWidget::minimumSizeHint();
    if (hasLabel()) {
        // Measured in the resting font, the larger of the two, so the label fits in both places. A
        // label of 100 pixels with row margins 0 and 4 needs 100 + 2 + 0 + 4 + 2 = 108.
        const int label = QFontMetrics(restingLabelFont()).horizontalAdvance(m_setup.decoration->labelText);
        const QMargins row = m_row->contentsMargins();
        size.setWidth(std::max(size.width(), label + kEditTextInset + row.left() + row.right() + 2));
    }
    return size;
}

// The room is kept even while the label rests, so the field does not change height when it floats
// up.
int AppTextField::labelRoom() const
{
    return hasLabel() ? QFontMetrics(floatingLabelFont()).height() + 2 : 0;
}

// Blends the resting and floating rectangles by m_float. With the edit's top at 20 and a label
// room of 16, the label's top moves from 20 to 4 and stands at 12 halfway. It reads the edit's
// geometry, so it is meaningful once the layout has run.
QRect AppTextField::labelRect() const
{
    if (!hasLabel())
        return {};
    const QRect edit = m_edit->geometry();
    const int x = edit.left() + kEditTextInset;
    const int floatingHeight = QFontMetrics(floatingLabelFont()).height();
    // Inside: on the text's line; above: in the room over the line.
    const QRectF inside(x, edit.top(), edit.width() - kEditTextInset, edit.height());
    // Above the line the label may run to the widget's right edge, past a narrower edit.
    const QRectF above(x, edit.top() - labelRoom(), std::max(0, width() - x), floatingHeight);
    const auto mix = [this](qreal a, qreal b) { return a + (b - a) * m_float; };
    return QRectF(QPointF(mix(inside.left(), above.left()), mix(inside.top(), above.top())),
                  QSizeF(mix(inside.width(), above.width()), mix(inside.height(), above.height())))
        .toRect();
}

// Called whenever focus, text or label changes. It sets the hint and moves m_float towards its
// target.
void AppTextField::updateLabel()
{
    const InputDecoration *decoration = m_setup.decoration ? &*m_setup.decoration : nullptr;
    // The hint never covers the resting label.
    const QString hint = decoration ? decoration->hintText : QString();
    m_edit->setPlaceholderText(!hasLabel() || isLabelFloating() ? hint : QString());
    const double target = isLabelFloating() ? 1 : 0;
    // A stopped animation does not emit finished, so the handler below never runs for a replaced
    // one. The new animation starts from the current m_float, so a reversal halfway does not jump.
    if (m_floatAnimation) {
        m_floatAnimation->stop();
        m_floatAnimation->deleteLater();
        m_floatAnimation = nullptr;
    }
    const int ms = animationMs(kLabelFloatMs);
    // A hidden field, switched-off animations or a label already in place settle at once; the last
    // case covers ordinary typing.
    if (ms <= 0 || !isVisible() || m_float == target) {
        m_float = target;
        update();
        return;
    }
    m_floatAnimation = new QVariantAnimation(this);
    m_floatAnimation->setStartValue(m_float);
    m_floatAnimation->setEndValue(target);
    m_floatAnimation->setDuration(ms);
    m_floatAnimation->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(m_floatAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_float = v.toDouble();
        update();
    });
    QObject::connect(m_floatAnimation, &QVariantAnimation::finished, this, [this, target] {
        m_float = target;
        // Deleted later because this runs inside the animation's own signal.
        m_floatAnimation->deleteLater();
        m_floatAnimation = nullptr;
        update();
    });
    m_floatAnimation->start();
}

QString AppTextField::text() const
{
    return m_edit->text();
}

void AppTextField::setText(const QString &text)
{
    // Setting the same text again would move the caret and drop the selection for nothing.
    if (text == m_edit->text())
        return;
    m_edit->setProgramText(text);
}

void AppTextField::setEnabledState(bool enabled)
{
    m_setup.enabled = enabled;
    m_edit->setEnabled(enabled);
    update();
}

// Unlike the constructor, this marks an empty field at once, even one made with an empty initial
// value.
void AppTextField::setRequired(bool required)
{
    m_setup.required = required;
    m_marked = required && m_edit->text().isEmpty();
    update();
}

// Reached by user edits and program texts alike, so the mark goes as soon as there is text and
// returns when it is cleared.
void AppTextField::onTextChanged(const QString &text)
{
    m_marked = m_setup.required && text.isEmpty();
    refreshHelper();
    updateLabel();
    update();
}

// Runs the validator whatever the autovalidate mode and whether or not the user has typed. An
// empty message counts as valid, as does a field without a validator.
bool AppTextField::validate()
{
    m_error.clear();
    if (m_setup.validator) {
        if (auto message = m_setup.validator(text()))
            m_error = *message;
    }
    refreshHelper();
    update();
    return m_error.isEmpty();
}

void AppTextField::refreshHelper()
{
    // Without automatic validation the error is left as it is, so a message from validate() stays
    // while the user types, until validate() runs again.
    const bool autoValidate = m_setup.validator
                              && (m_setup.autovalidateMode == AutovalidateMode::Always
                                  || (m_setup.autovalidateMode == AutovalidateMode::OnUserInteraction && m_interacted));
    if (autoValidate) {
        const auto message = m_setup.validator(text());
        m_error = message.value_or(QString());
    }
    // The error is already up to date here; only its display needs the theme's colours.
    if (!NorvTheme::instance().isInitialized())
        return;
    const AppThemeI &t = theme();
    // An error takes the place of the helper text, and a decorated field shows nothing here but
    // errors.
    const QString shown = !m_error.isEmpty() ? m_error : (m_setup.decoration ? QString() : m_setup.helper);
    m_helper->setText(shown);
    m_helper->setVisible(!shown.isEmpty());
    QPalette pal = m_helper->palette();
    pal.setColor(QPalette::WindowText, !m_error.isEmpty() ? t.badColor() : t.theme().primary);
    m_helper->setPalette(pal);
}

void AppTextField::applyTheme()
{
    const AppThemeI &t = theme();
    const ThemeData &d = themeDataOf(this);
    // The font comes first, because labelRoom below derives its height from the edit's font.
    m_edit->setFont(d.titleMedium.font());
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, d.titleMedium.color);
    pal.setColor(QPalette::PlaceholderText, t.greyTextColor());
    pal.setColor(QPalette::Highlight, d.primary);
    m_edit->setPalette(pal);
    const int vpad = m_setup.isDense ? 4 : 8;
    const QMargins margins = m_row->contentsMargins();
    // With a label the top margin is its room plus half the padding, e.g. labelRoom() + 4 in a
    // field that is not dense, against 8 without a label.
    m_row->setContentsMargins(margins.left(), hasLabel() ? labelRoom() + vpad / 2 : vpad, margins.right(),
                              margins.bottom());
    m_helper->setFont(d.bodySmall.font());
    const int iconSize = 22;
    if (m_prefix)
        m_prefix->setPixmap(iconPixmap(m_setup.prefixIcon, t.greyTextColor(), iconSize, devicePixelRatioF()));
    if (m_suffix)
        m_suffix->setPixmap(iconPixmap(m_setup.suffixIcon, t.greyTextColor(), iconSize, devicePixelRatioF()));
    refreshHelper();
    update();
}

void AppTextField::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Placed on a page with theme data of its own since it was made.
    if (NorvTheme::instance().isInitialized()) {
        QPalette pal = m_edit->palette();
        pal.setColor(QPalette::Highlight, themeDataOf(this).primary);
        m_edit->setPalette(pal);
    }
    // Focus is taken on the first show only, so hiding and showing the field again does not pull
    // it away from another widget.
    if (m_setup.autofocus && !m_autofocusDone) {
        m_autofocusDone = true;
        m_edit->setFocus(Qt::OtherFocusReason);
    }
}

// Draws the label and the underline. The line's state is chosen in a fixed order: disabled, error,
// focus, then the required mark of an undecorated field.
void AppTextField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const AppThemeI &t = theme();
    const ThemeData &d = themeDataOf(this);
    paintLabel(p);
    const QRect line = m_edit->geometry();
    // bottom() is the last pixel row inside the edit, so this is the sixth row below it, within
    // the bottom margin of 6 (dense) or 10.
    const int y = line.bottom() + 6;
    const bool focused = m_edit->hasFocus();
    const bool enabled = m_edit->isEnabled();
    QColor color = d.onSurface;
    color.setAlphaF(enabled ? 0.42 : 0.2);
    int thickness = 1;
    if (!enabled) {
        // a dotted look is not needed; the faint line says it
    } else if (!m_error.isEmpty()) {
        color = t.badColor();
        thickness = focused ? 2 : 1;
    } else if (focused) {
        color = d.primary;
        thickness = 2;
    } else if (m_marked && !m_setup.decoration) {
        color = t.badColor();
        thickness = 2;
    }
    const int left = 0;
    const int right = width();
    if (m_marked && !m_setup.decoration && enabled && !focused) {
        // The required mark: a red underline rounded at its top corners.
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The shape is 4 pixels taller than the line and the clip cuts those off, so the rounded
        // bottom corners never show.
        path.addRoundedRect(QRectF(left, y - thickness, right - left, thickness + 4), 2, 2);
        p.setClipRect(QRect(left, y - thickness, right - left, thickness));
        p.fillPath(path, color);
        return;
    }
    // A thicker line grows upwards: at thickness 2 it covers y - 1 and y, and its lower edge stays
    // put.
    p.fillRect(QRect(left, y - thickness + 1, right - left, thickness), color);
}

// Greyed when disabled, otherwise the error colour goes before the focus colour. The painter is
// restored at the end because the underline is drawn with it afterwards.
void AppTextField::paintLabel(QPainter &p) const
{
    if (!hasLabel())
        return;
    const AppThemeI &t = theme();
    QColor color = t.greyTextColor();
    if (!m_edit->isEnabled())
        color.setAlphaF(color.alphaF() * 0.5);
    else if (!m_error.isEmpty())
        color = t.badColor();
    else if (m_edit->hasFocus())
        color = themeDataOf(this).primary;
    const QFont font = labelFont();
    const QRect r = labelRect();
    p.save();
    p.setFont(font);
    p.setPen(color);
    // Cut to the current width, so the visible part can change as the label moves between its two
    // places.
    const QString shown = QFontMetrics(font).elidedText(m_setup.decoration->labelText, Qt::ElideRight, r.width());
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    p.restore();
}

bool AppTextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        // The press is not consumed: onTap runs first, then the edit places its caret as usual. A
        // read-only field still reports taps; a disabled one does not.
        if (event->type() == QEvent::MouseButtonPress && m_setup.onTap && m_edit->isEnabled())
            m_setup.onTap();
        // Qt changes the focus widget before it sends these events, so updateLabel already sees
        // the new state.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            updateLabel();
            update();
        }
    }
    return QWidget::eventFilter(watched, event);
}

AppTextFieldContent::AppTextFieldContent(QString title, TextFieldSetup setup, QWidget *parent) : QWidget(parent)
{
    // The flex is read before setup is moved from, and goes to this wrapper, since the wrapper is
    // what stands in the outer layout.
    const std::optional<int> flex = setup.flex;
    setup.flex.reset();
    // Alignment, suffix widget and completion handler are overridden here, so values given for
    // them have no effect; a suffix widget passed in is not taken over.
    setup.textAlign = Qt::AlignLeft;
    setup.suffixIconWidget = nullptr;
    setup.onEditingComplete = {};
    m_field = new AppTextField(std::move(setup));
    m_content = new AppContent(ContentSetup{.title = std::move(title),
                                           .content = m_field,
                                           .crossAxisAlignment = CrossAxis::Stretch,
                                           .mainAxisSize = MainAxisSize::Max,
                                           .mainAxisAlignment = Qt::AlignLeft});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_content);
    setFocusProxy(m_field);
    setFlex(this, flex);
}

} // namespace vw
