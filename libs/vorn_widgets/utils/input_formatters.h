#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vw {

// What an editable line holds: its text and its selection (start == end is a
// collapsed caret). Start and end are kept in order.
struct EditingValue {
    QString text;
    int selectionStart = 0;
    int selectionEnd = 0;

    static EditingValue caretAtEnd(const QString &text) { return {text, int(text.size()), int(text.size())}; }
    bool operator==(const EditingValue &) const = default;
};

// Decides what a user's edit of a field leaves in it. A field applies its
// formatters in order to every edit the user makes (typing, pasting,
// deleting), each one getting the value the previous one returned.
class TextInputFormatter {
public:
    virtual ~TextInputFormatter() = default;
    virtual EditingValue formatEditUpdate(const EditingValue &oldValue, const EditingValue &newValue) = 0;
};

using TextInputFormatters = std::vector<std::shared_ptr<TextInputFormatter>>;
EditingValue applyFormatters(const TextInputFormatters &formatters, const EditingValue &oldValue,
                             EditingValue newValue);

// Keeps the characters `allowed` accepts (all when it is empty); an edit
// that would leave more than `maxLength` of them is refused whole.
class KeepCharsInputFormatter final : public TextInputFormatter {
public:
    KeepCharsInputFormatter(std::function<bool(QChar)> allowed, int maxLength)
        : m_allowed(std::move(allowed)), m_maxLength(maxLength)
    {
    }

    EditingValue formatEditUpdate(const EditingValue &oldValue, const EditingValue &newValue) override;

private:
    std::function<bool(QChar)> m_allowed;
    int m_maxLength;
};

TextInputFormatters keepChars(std::function<bool(QChar)> allowed, int maxLength);
// A digit field: "0" to "9" only, the digits the program reads.
TextInputFormatters digitsOnly(int maxLength);

// While the predicate holds, an edit leaves only what it typed (a keystroke
// its character, a paste the pasted text) and any deletion empties the field:
// the first character of a new barcode scan replaces the previous number.
class ReplaceTextInputFormatter final : public TextInputFormatter {
public:
    using Predicate = std::function<bool(const EditingValue &oldValue, const EditingValue &newValue)>;
    explicit ReplaceTextInputFormatter(Predicate predicate) : m_predicate(std::move(predicate)) {}

    EditingValue formatEditUpdate(const EditingValue &oldValue, const EditingValue &newValue) override;

    // The part of the new text that the edit typed.
    static QString typedPart(const EditingValue &oldValue, const EditingValue &newValue);

private:
    Predicate m_predicate;
};

// Free text of one line: every run of white space (tabs and line breaks of
// a paste included) becomes one blank, and the text keeps at most
// `maxLength` characters (a longer paste is cut; a full field takes no more).
// The caret stays after what was typed.
class SingleBlankTextInputFormatter final : public TextInputFormatter {
public:
    explicit SingleBlankTextInputFormatter(int maxLength) : m_maxLength(maxLength) {}

    EditingValue formatEditUpdate(const EditingValue &oldValue, const EditingValue &newValue) override;

private:
    int m_maxLength;
};

// The field a raw key listener writes into.
class TextEditingTarget {
public:
    virtual ~TextEditingTarget() = default;
    virtual EditingValue editingValue() const = 0;
    // Sets the text as the program does: no formatter runs.
    virtual void setProgramText(const QString &text) = 0;
};

// One raw key event: the character it carries; none for a key release or a
// key without a character.
struct RawKeyEvent {
    std::optional<QString> character;
};

// Makes a field take its characters from raw key events instead of its text
// input: a barcode reader that types like a keyboard must not lose or reorder
// characters. A key-down stores its character as pending; while one is
// pending every edit of the text input is refused; the key-up inserts the
// stored character at the caret and reports the new text. One pending
// character for the whole program, shared by every field that uses the pair.
class RawKeyboardListenerExcludeInputFormatter final : public TextInputFormatter {
public:
    EditingValue formatEditUpdate(const EditingValue &oldValue, const EditingValue &newValue) override;

    static void rawKeyBoardListener(const RawKeyEvent &event, TextEditingTarget &target,
                                    const std::function<void(const QString &)> &onChanged);

    static const std::optional<QString> &pendingCharacter();
    static void resetPendingCharacter();
};

} // namespace vw
