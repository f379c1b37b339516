/*
 * Each formatter here compares the value before an edit with the value after it and returns what
 * the field shall hold: the edit itself, a reworked text with a new caret, or the old value to
 * refuse it. applyFormatters chains them. The raw-key formatter and its listener work as a pair
 * through one static pending character: the listener stores it and later writes it into the field,
 * and the formatter refuses edits in between.
 */
#include "vorn_widgets/utils/input_formatters.h"

#include "utils/ascii_digit.h"

#include <algorithm>

namespace vw {

namespace {

// The static is created on first use and lives as long as the process, so whatever one field
// leaves pending also blocks edits in other fields using the pair.
std::optional<QString> &pending()
{
    static std::optional<QString> character;
    return character;
}

// Clamps both ends into the text before ordering them, so callers can pass them to left() and
// mid() as they are: with text "abc", a selection of 5 to 1 becomes 1 to 3.
EditingValue normalized(EditingValue v)
{
    const int size = int(v.text.size());
    v.selectionStart = std::clamp(v.selectionStart, 0, size);
    v.selectionEnd = std::clamp(v.selectionEnd, 0, size);
    if (v.selectionStart > v.selectionEnd)
        std::swap(v.selectionStart, v.selectionEnd);
    return v;
}

} // namespace

EditingValue KeepCharsInputFormatter::formatEditUpdate(const EditingValue &oldValue, const EditingValue &newValue)
{
    QString kept;
    for (const QChar c : newValue.text) {
        if (!m_allowed || m_allowed(c))
            kept += c;
    }
    // The limit counts kept characters, not typed ones: with digits allowed and a limit of 3,
    // "12a3" passes as "123", while "1234" brings back the old value with its selection.
    if (kept.size() > m_maxLength)
        return oldValue;
    // An edit that lost nothing keeps its own caret; once a character was dropped, the old
    // positions no longer fit and the caret goes to the end.
    return kept == newValue.text ? newValue : EditingValue::caretAtEnd(kept);
}

TextInputFormatters keepChars(std::function<bool(QChar)> allowed, int maxLength)
{
    return {std::make_shared<KeepCharsInputFormatter>(std::move(allowed), maxLength)};
}

TextInputFormatters digitsOnly(int maxLength) { return keepChars(&vm::isAsciiDigit, maxLength); }

// oldValue stays the value before the edit for the whole chain, so a later formatter that refuses
// also undoes what earlier ones changed. An empty list returns the edit untouched.
EditingValue applyFormatters(const TextInputFormatters &formatters, const EditingValue &oldValue,
                             EditingValue newValue)
{
    for (const auto &formatter : formatters)
        newValue = formatter->formatEditUpdate(oldValue, newValue);
    return newValue;
}

// Finds the typed text from the old selection and the two lengths, without comparing characters
// one by one, so it relies on the edit having happened at that selection.
QString ReplaceTextInputFormatter::typedPart(const EditingValue &oldRaw, const EditingValue &newValue)
{
    const EditingValue oldValue = normalized(oldRaw);
    const QString &oldText = oldValue.text;
    const QString &newText = newValue.text;
    const qsizetype oldLen = oldText.size();
    const qsizetype newLen = newText.size();
    const qsizetype s = oldValue.selectionStart;
    const qsizetype e = oldValue.selectionEnd;
    const bool shorter = newLen < oldLen;

    if (s != e) {
        const QString before = oldText.left(s);
        const QString after = oldText.mid(e);
        if (shorter && newText == before + after)
            return {};
        // With "12345", "23" selected and "9" typed, the new text is "1945": before is "1", after
        // is "45", and 4 - 2 - 1 = 1 character from index 1 gives "9". The lower bound of 0
        // matters because mid() takes -1 as everything to the end.
        return newText.mid(before.size(), std::max<qsizetype>(0, newLen - after.size() - before.size()));
    }
    if (shorter)
        return {};
    if (s == oldLen)
        return newText.mid(oldLen);
    // The typed text starts at the old caret and is as long as the growth: "1234" with the caret
    // at 2 becoming "12934" gives one character from index 2, "9".
    if (s > 0)
        return newText.mid(s, newLen - oldLen);
    return newText.left(newLen - oldLen);
}

EditingValue ReplaceTextInputFormatter::formatEditUpdate(const EditingValue &oldValue, const EditingValue &newValue)
{
    if (!m_predicate || !m_predicate(oldValue, newValue))
        return newValue;
    // For a deletion typedPart returns an empty text, which is how any deletion clears the field.
    return EditingValue::caretAtEnd(typedPart(oldValue, newValue));
}

namespace {

// `text` with its white-space runs as single blanks, continuing after `before`
// (a blank there swallows a leading run).
QString singleBlankCollapsed(const QString &text, QChar before = QChar())
{
    QString out;
    out.reserve(text.size());
    QChar last = before;
    for (QChar c : text) {
        if (c.isSpace()) {
            // Comparing with a plain blank is enough, since other white space is turned into one
            // before it is remembered in last.
            if (last == QLatin1Char(' '))
                continue;
            c = QLatin1Char(' ');
        }
        out += c;
        last = c;
    }
    return out;
}

} // namespace

// Collapses the text before and after the caret separately, so the new caret is simply the length
// of the collapsed head. The tail is told the head's last character, or a run split by the caret
// would leave two blanks: "a " and " b" join as "a b" with the caret at 2.
EditingValue SingleBlankTextInputFormatter::formatEditUpdate(const EditingValue &oldValue, const EditingValue &newValue)
{
    const int caret = std::clamp(std::max(newValue.selectionStart, newValue.selectionEnd), 0, int(newValue.text.size()));
    const QString head = singleBlankCollapsed(newValue.text.left(caret));
    const QString tail = singleBlankCollapsed(newValue.text.mid(caret), head.isEmpty() ? QChar() : head.back());
    QString text = head + tail;
    int at = int(head.size());
    if (text.size() > m_maxLength) {
        if (oldValue.text.size() >= m_maxLength && newValue.text.size() > oldValue.text.size())
            return oldValue;
        // Cut what the edit added beyond the limit, not the text after the caret.
        const int over = int(text.size()) - m_maxLength;
        // With a limit of 5, pasting "xyz" into "abcd" after "ab" gives "abxyzcd" with the caret
        // at 5; two characters before the caret go, leaving "abxcd" with the caret at 3. If the
        // head is shorter than the excess, the truncation below takes the rest from the end.
        const int cut = std::min(over, at);
        text.remove(at - cut, cut);
        at -= cut;
        text.truncate(m_maxLength);
    }
    return {text, at, at};
}

EditingValue RawKeyboardListenerExcludeInputFormatter::formatEditUpdate(const EditingValue &oldValue,
                                                                        const EditingValue &newValue)
{
    return pending() ? oldValue : newValue;
}

void RawKeyboardListenerExcludeInputFormatter::rawKeyBoardListener(
    const RawKeyEvent &event, TextEditingTarget &target, const std::function<void(const QString &)> &onChanged)
{
    if (!event.character && pending()) {
        const EditingValue current = normalized(target.editingValue());
        const QString &c = *pending();
        const QString &text = current.text;
        // Whatever is selected is replaced; a collapsed caret inserts in place
        // (at either end this is the same text as prepending or appending).
        const QString updated = text.left(current.selectionStart) + c + text.mid(current.selectionEnd);
        // The character is still pending here, so the text must be set past the formatters;
        // formatEditUpdate would refuse it.
        target.setProgramText(updated);
        if (onChanged)
            onChanged(target.editingValue().text);
    }
    // Stored last, after the previous character was used. An event without a character clears the
    // slot, so the same character is not inserted twice and normal edits pass again.
    pending() = event.character;
}

const std::optional<QString> &RawKeyboardListenerExcludeInputFormatter::pendingCharacter()
{
    return pending();
}

// Drops the character without inserting it, which also lets formatEditUpdate accept edits again.
void RawKeyboardListenerExcludeInputFormatter::resetPendingCharacter()
{
    pending().reset();
}

} // namespace vw
