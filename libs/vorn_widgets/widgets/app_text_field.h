#pragma once

#include "vorn_widgets/core/icons.h"
#include "vorn_widgets/utils/input_formatters.h"

#include <QLineEdit>
#include <QWidget>

class QHBoxLayout;
class QPainter;

#include <functional>
#include <optional>

class QLabel;
class QVariantAnimation;

namespace vw {

class AppContent;

// A caller's own decoration replaces the kit's: the required mark, helper
// text and icons then play no part. The label stands inside the empty field
// without focus and above it, smaller, once the field has focus or text; the
// hint shows inside the field only while the label stands above it.
struct InputDecoration {
    QString labelText;
    QString hintText;
};

enum class AutovalidateMode { Disabled, Always, OnUserInteraction };

struct TextFieldSetup {
    bool autofocus = false;
    AutovalidateMode autovalidateMode = AutovalidateMode::Disabled;
    std::optional<InputDecoration> decoration;
    bool enabled = true;
    std::optional<int> flex;
    QString helper;
    // The text at the start. Absent and empty differ for a required field:
    // without a value it is marked at once, with an empty one only after a change.
    std::optional<QString> initialValue;
    TextInputFormatters inputFormatters;
    bool isDense = false;
    // The user changed the text (typing, pasting, deleting); never for text
    // the program sets or a mere caret move.
    std::function<void(const QString &)> onChanged;
    std::function<void()> onEditingComplete;
    std::function<void()> onTap;
    Icon prefixIcon = Icon::None;
    bool readOnly = false;
    bool required = false;
    Icon suffixIcon = Icon::None;
    QWidget *suffixIconWidget = nullptr;
    Qt::Alignment textAlign = Qt::AlignLeft;
    std::function<std::optional<QString>(const QString &)> validator;
};

// The line editor of a text field: applies the formatters to every edit the
// user makes and feeds the raw-key pair of a barcode field.
class FormattedLineEdit final : public QLineEdit, public TextEditingTarget {
public:
    FormattedLineEdit(TextInputFormatters formatters, std::function<void(const QString &)> onUserChange,
                      QWidget *parent = nullptr);

    EditingValue editingValue() const override;
    void setProgramText(const QString &text) override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void onEdited(const QString &text);
    void remember();

    TextInputFormatters m_formatters;
    std::function<void(const QString &)> m_onUserChange;
    EditingValue m_last;
    bool m_rawKeys = false;
    int m_eventDepth = 0;
    bool m_applying = false;
};

// The one single-line text input of the program, with a required mark (a red
// underline while a required field is empty), helper text and icons.
class AppTextField final : public QWidget {
public:
    explicit AppTextField(TextFieldSetup setup, QWidget *parent = nullptr);

    QString text() const;
    // Sets the text as the program does: onChanged is not called.
    void setText(const QString &text);
    void setEnabledState(bool enabled);
    void setRequired(bool required);
    bool isMarked() const { return m_marked; }
    QString errorText() const { return m_error; }
    // Runs the validator now; true when it reports nothing.
    bool validate();
    FormattedLineEdit *lineEdit() const { return m_edit; }

    // The decoration's label and hint; the page sets them anew when the
    // interface language changes.
    QString labelText() const { return m_setup.decoration ? m_setup.decoration->labelText : QString(); }
    void setLabelText(const QString &label);
    void setHintText(const QString &hint);
    // The label stands above the field (focus or text), not inside it.
    bool isLabelFloating() const;
    // Where the label is drawn now, in the field's coordinates; empty without a label.
    QRect labelRect() const;
    QFont labelFont() const;

    // Never so narrow that the label inside it is cut.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_autofocusDone = false;
    void onTextChanged(const QString &text);
    void refreshHelper();
    void applyTheme();
    bool hasLabel() const;
    // Floats the label up or down, animated, and shows the hint while it is up.
    void updateLabel();
    // Room above the line for the floating label.
    int labelRoom() const;
    QFont restingLabelFont() const;
    QFont floatingLabelFont() const;
    void paintLabel(QPainter &p) const;

    TextFieldSetup m_setup;
    FormattedLineEdit *m_edit;
    QLabel *m_prefix = nullptr;
    QLabel *m_suffix = nullptr;
    QLabel *m_helper;
    bool m_marked = false;
    bool m_interacted = false;
    QString m_error;
    QHBoxLayout *m_row = nullptr;
    double m_float = 0;   // 0: inside the field, 1: above it
    QVariantAnimation *m_floatAnimation = nullptr;
};

// A text field under a caption, as one row of a content block.
class AppTextFieldContent final : public QWidget {
public:
    AppTextFieldContent(QString title, TextFieldSetup setup, QWidget *parent = nullptr);
    AppTextField *field() const { return m_field; }
    AppContent *content() const { return m_content; }

private:
    AppTextField *m_field;
    AppContent *m_content;
};

} // namespace vw
