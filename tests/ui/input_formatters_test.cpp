/*
 * Checks the text formatters that stand between an edit and a field, without any real widget. A
 * formatter takes the value before and after an edit, each a text with a selection, and returns
 * the value the field shall hold; a chain hands each result on to the next formatter. The raw key
 * listener works beside them: a key press parks a character in static state, the matching
 * formatter refuses the text input's own edit meanwhile, and the release writes the character into
 * the target. That state outlives a test, so the raw key fixture resets it on both sides.
 */
#include "vorn_widgets/utils/input_formatters.h"

#include "device_connection/options/advanced_options_controller.h"
#include "ui/widget/weighing_form_logic.h"
#include "utils/ascii_digit.h"
#include "utils/number_text.h"

#include <gtest/gtest.h>

namespace vw {
namespace {

using namespace Qt::StringLiterals;

// A value with a collapsed selection, that is, a plain caret at the given position.
EditingValue caret(const QString &text, int at)
{
    return {text, at, at};
}

TEST(ReplaceFormatter, whileThePredicateHoldsAnEditLeavesOnlyWhatItTyped)
{
    struct Case {
        const char *name;
        EditingValue before;
        EditingValue after;
        QString expected;
    };
    // What was typed lies between the old selection's start and the new caret. Over "1234" with 1
    // to 3 selected, typing 9 gives "194" with the caret at 2, so the part from 1 to 2, "9",
    // stays. After a backspace the caret stands at 3, before the old start 4, and nothing is left.
    // An unchanged text with 1 to 3 selected and the caret at 3 yields "23".
    const std::vector<Case> cases = {
        {"typing at the end", caret(u"1234"_s, 4), caret(u"12345"_s, 5), u"5"_s},
        {"backspace at the end", caret(u"1234"_s, 4), caret(u"123"_s, 3), u""_s},
        {"typing over a selection", {u"1234"_s, 1, 3}, caret(u"194"_s, 2), u"9"_s},
        {"deleting a selection", {u"1234"_s, 1, 3}, caret(u"14"_s, 1), u""_s},
        {"typing inside", caret(u"1234"_s, 2), caret(u"12x34"_s, 3), u"x"_s},
        {"deleting a word inside", caret(u"abc def"_s, 4), caret(u"abc"_s, 3), u""_s},
        {"typing at the start", caret(u"1234"_s, 0), caret(u"01234"_s, 1), u"0"_s},
        {"pasting at the end", caret(u"12"_s, 2), caret(u"12789"_s, 5), u"789"_s},
        {"typing into an empty field", caret(u""_s, 0), caret(u"7"_s, 1), u"7"_s},
        {"no change, collapsed", caret(u"1234"_s, 2), caret(u"1234"_s, 2), u""_s},
        {"no change, a range", {u"1234"_s, 1, 3}, caret(u"1234"_s, 3), u"23"_s},
    };
    ReplaceTextInputFormatter formatter([](const EditingValue &, const EditingValue &) { return true; });
    for (const Case &c : cases) {
        const EditingValue result = formatter.formatEditUpdate(c.before, c.after);
        EXPECT_EQ(result.text, c.expected) << c.name;
        // The text has been replaced, so the old caret position may lie past its end; the caret
        // must stand right behind what is left.
        EXPECT_EQ(result.selectionStart, c.expected.size()) << c.name;
        EXPECT_EQ(result.selectionEnd, c.expected.size()) << c.name;
    }
}

TEST(ReplaceFormatter, aFalsePredicateNeverChangesAnEdit)
{
    int asked = 0;
    ReplaceTextInputFormatter formatter([&](const EditingValue &, const EditingValue &) {
        ++asked;
        return false;
    });
    const EditingValue after = caret(u"12345"_s, 5);
    EXPECT_EQ(formatter.formatEditUpdate(caret(u"1234"_s, 4), after), after);
    // The predicate may depend on outside state, so it is asked exactly once for an edit.
    EXPECT_EQ(asked, 1);
}

// Every digit field keeps only the digits the program reads: a weight or a
// setting typed in another script's digits ("٣٠٠", fullwidth "３００") would
// show a number that is not there.
TEST(DigitFields, everyDigitFieldKeepsOnlyTheDigitsItReads)
{
    using Keep = std::function<QString(const QString &)>;
    // Turns a formatter chain into a plain text function, as if the text were pasted into an empty
    // field. The chain is captured by value because the returned function outlives the parameter.
    const auto byFormatter = [](TextInputFormatters formatters) {
        return Keep([formatters](const QString &typed) {
            return applyFormatters(formatters, EditingValue{}, EditingValue::caretAtEnd(typed)).text;
        });
    };
    struct Field {
        const char *name;
        Keep keep;
    };
    // Both length limits, 10 and 15, exceed the longest sample, so a missing character was dropped
    // for what it is and not for want of room.
    const Field fields[] = {
        {"a digits-only field", byFormatter(digitsOnly(10))},
        {"an address field", byFormatter(keepChars([](QChar c) { return vm::isAsciiDigit(c) || c == u'.'; }, 15))},
        {"a weight", [](const QString &t) { return vm::WeighingFormLogic::filterInput(t); }},
        {"a whole-number option",
         [](const QString &t) { return vm::AdvancedOptionsController::filterInput(vm::AdvancedOptionTypes::Int, t); }},
    };
    struct Case {
        QString typed;
        QString kept;
    };
    const Case cases[] = {
        {u"300"_s, u"300"_s},
        {u"\u0663\u0660\u0660"_s, u""_s},          // Arabic-Indic "٣٠٠"
        {u"\uFF13\uFF10\uFF10"_s, u""_s},          // fullwidth "３００"
        {u"1\u0663\u09E82"_s, u"12"_s},             // mixed with Bengali
    };
    for (const Field &f : fields) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(f.name) + " / " + c.typed.toStdString());
            const QString kept = f.keep(c.typed);
            EXPECT_EQ(kept, c.kept);
            // What a field keeps reads as the number it shows.
            if (!kept.isEmpty()) {
                EXPECT_TRUE(vm::parseInt(kept));
            }
        }
    }
}

TEST(SingleBlankFormatter, runsOfWhiteSpaceBecomeOneBlankAndTheTextStopsAtItsLimit)
{
    struct Case {
        const char *name;
        EditingValue before;
        EditingValue after;
        EditingValue expected;
    };
    // Blanks are collapsed first and the limit of 10 applied after: the 16 characters of the last
    // case shrink to 9 and fit. In the long paste, 13 characters are 3 too many, and they are
    // taken from the end of the pasted part, before the caret: "ab123456cd" with the caret at 8.
    // The "cd" that stood behind the caret survives.
    const std::vector<Case> cases = {
        {"a second blank typed", caret(u"ab "_s, 3), caret(u"ab  "_s, 4), caret(u"ab "_s, 3)},
        {"a pasted tab and line break", caret(u"ab"_s, 2), caret(u"ab\t\ncd"_s, 6), caret(u"ab cd"_s, 5)},
        {"a blank typed before a blank", caret(u"ab cd"_s, 2), caret(u"ab  cd"_s, 3), caret(u"ab cd"_s, 3)},
        {"leading blanks", caret(u""_s, 0), caret(u"   x"_s, 4), caret(u" x"_s, 2)},
        {"typing inside keeps the caret there", caret(u"abcd"_s, 2), caret(u"abXcd"_s, 3), caret(u"abXcd"_s, 3)},
        {"a full field takes no more", caret(u"0123456789"_s, 10), caret(u"0123456789x"_s, 11),
         caret(u"0123456789"_s, 10)},
        {"a long paste is cut where it went in", caret(u"abcd"_s, 2), caret(u"ab123456789cd"_s, 11),
         caret(u"ab123456cd"_s, 8)},
        {"deleting from a full field", caret(u"0123456789"_s, 10), caret(u"012345678"_s, 9), caret(u"012345678"_s, 9)},
        {"collapsing makes a paste fit", caret(u""_s, 0), caret(u"a   b   c   d  e"_s, 16), caret(u"a b c d e"_s, 9)},
    };
    SingleBlankTextInputFormatter formatter(10);
    for (const Case &c : cases)
        EXPECT_EQ(formatter.formatEditUpdate(c.before, c.after), c.expected)
            << c.name << ": " << formatter.formatEditUpdate(c.before, c.after).text.toStdString();
}

// The field a raw key listener writes into. Controls: value; changes lists
// what the change callback was told.
class FakeTarget final : public TextEditingTarget {
public:
    EditingValue editingValue() const override { return value; }
    // Puts the caret at the end, so a test that needs a caret or selection elsewhere assigns value
    // itself.
    void setProgramText(const QString &text) override { value = EditingValue::caretAtEnd(text); }
    EditingValue value;
};

// Drives the listener as a keyboard would. The pending character is static and shared by all
// instances, so a press without a release in one test would otherwise leak into the next.
class RawKeysTest : public ::testing::Test {
protected:
    void SetUp() override { RawKeyboardListenerExcludeInputFormatter::resetPendingCharacter(); }
    void TearDown() override { RawKeyboardListenerExcludeInputFormatter::resetPendingCharacter(); }
    // A character stands for a key press, nullopt for the release of the key.
    void key(std::optional<QString> character)
    {
        RawKeyboardListenerExcludeInputFormatter::rawKeyBoardListener({character}, target,
                                                                      [this](const QString &t) { changes.append(t); });
    }
    FakeTarget target;
    QStringList changes;
    RawKeyboardListenerExcludeInputFormatter exclude;
};

TEST_F(RawKeysTest, keyDownHoldsTheCharacterAndKeyUpInsertsItAtTheCaret)
{
    target.value = {u"1289"_s, 2, 2};
    key(u"3"_s);
    // The text input's own edit for the same key is refused while it is pending.
    EXPECT_EQ(exclude.formatEditUpdate(target.value, caret(u"12389"_s, 3)), target.value);
    key(std::nullopt);
    EXPECT_EQ(target.value.text, u"12389"_s);
    EXPECT_EQ(changes, QStringList{u"12389"_s});
    EXPECT_FALSE(RawKeyboardListenerExcludeInputFormatter::pendingCharacter());
    EXPECT_EQ(exclude.formatEditUpdate(target.value, caret(u"x"_s, 1)).text, u"x"_s) << "nothing pending: passes";
}

TEST_F(RawKeysTest, insertionRulesByCaretAndSelection)
{
    struct Case {
        const char *name;
        EditingValue before;
        QString expected;
    };
    // The character replaces the selection, or goes in at the caret when nothing is selected: "12"
    // with the caret at 1 becomes "172", and with both characters selected just "7".
    for (const Case &c : {Case{"empty", caret(u""_s, 0), u"7"_s}, Case{"at the end", caret(u"12"_s, 2), u"127"_s},
                          Case{"at the start", caret(u"12"_s, 0), u"712"_s},
                          Case{"inside", caret(u"12"_s, 1), u"172"_s},
                          Case{"whole text selected", {u"12"_s, 0, 2}, u"7"_s}}) {
        target.value = c.before;
        key(u"7"_s);
        key(std::nullopt);
        EXPECT_EQ(target.value.text, c.expected) << c.name;
    }
}

TEST_F(RawKeysTest, releaseWithoutPendingDoesNothingAndASecondKeyDownReplacesTheFirst)
{
    target.value = caret(u"5"_s, 1);
    key(std::nullopt);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(target.value.text, u"5"_s);
    // There is one place for a pending character and no queue: the 2 overwrites the 1, and the
    // single release inserts only the 2.
    key(u"1"_s);
    key(u"2"_s);
    key(std::nullopt);
    EXPECT_EQ(target.value.text, u"52"_s);
}

TEST_F(RawKeysTest, aScanReplacesTheOldNumberWithBothFormattersInTheChain)
{
    // The box field: raw keys first, then "replace while no scan is being read".
    bool reading = false;
    // The order matters: the excluding formatter must restore the old value before the replacing
    // one compares it with the value before the edit.
    TextInputFormatters chain = {std::make_shared<RawKeyboardListenerExcludeInputFormatter>(),
                                 std::make_shared<ReplaceTextInputFormatter>(
                                     [&](const EditingValue &, const EditingValue &) { return !reading; })};
    target.value = caret(u"4411"_s, 4);
    // For 9 the refused edit leaves "4411" unchanged, the replacing formatter finds nothing typed
    // and empties the field, and the release inserts "9". By then reading is true, so for 8 the
    // "9" passes untouched and the release makes it "98".
    for (const QString &c : {u"9"_s, u"8"_s}) {
        key(c);
        // The refused text-input edit reaches the replacing formatter unchanged.
        const EditingValue refused = applyFormatters(chain, target.value, caret(target.value.text + c, 5));
        target.value = refused;
        key(std::nullopt);
        reading = true;   // the first change of a scan starts the reading delay
    }
    EXPECT_EQ(target.value.text, u"98"_s);
}

} // namespace
} // namespace vw
