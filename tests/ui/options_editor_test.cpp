/*
 * Tests the editor for a device's advanced options, first its controller alone and then the widget
 * on screen. A description gives each option's kind, captions and required mark; the controller
 * takes it with a reference to the stored list, keeps that list when it fits and otherwise fills
 * it with fresh options. Typed text is filtered by kind and then read into the option, so text can
 * pass the filter and still give no value. The widget tests type and click as a user would, then
 * compare the shown texts, the format message and the drawn controls with the stored list. Widgets
 * are found by object names that end in the option's index.
 */
#include "device_connection/options/advanced_options_controller.h"
#include "device_connection/protocol/protocol_table.h"
#include "ui/widget/advanced_options_widget.h"
#include "ui_test_support.h"
#include "vorn_widgets/core/icons.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_text_field.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <algorithm>

namespace vm {
namespace {

using namespace Qt::StringLiterals;
using T = AdvancedOptionTypes;

// Builds a description with one caption list per type: three rows for a choice, a single caption
// for the other kinds. Both arguments run in parallel, one entry per option, so they need the same
// length.
AdvancedOptions describe(QList<T> types, QList<bool> required)
{
    AdvancedOptions d;
    d.types = types;
    d.required = required;
    QList<QStringList> captions;
    // Three captions make an ordinary choice. A choice with one caption acts as a switch, which is
    // why that test fills its description by hand.
    for (T type : types)
        captions.append(type == T::Choice ? QStringList{u"a"_s, u"b"_s, u"c"_s} : QStringList{u"x"_s});
    d.captions = captions;
    return d;
}

TEST(OptionsEditor, inputRulesByKind)
{
    struct Case {
        T type;
        const char *typed;
        // What is left after filtering. The filter works on characters and lengths only and does
        // not judge whether the result is a value.
        const char *kept;
    };
    // A byte keeps hexadecimal digits in upper case and at most two of them: "abc" becomes "AB",
    // and "g7z" loses both letters that are no digits.
    for (const Case c : {Case{T::Byte, "1f", "1F"}, Case{T::Byte, "g7z", "7"}, Case{T::Byte, "abc", "AB"},
                         Case{T::Int, "12a-5", "12-5"}, Case{T::Blob, "X01xfF", "x01xFF"},
                         Case{T::Blob, "x0g1", "x01"}, Case{T::String, "текст", "текст"}})
        EXPECT_EQ(AdvancedOptionsController::filterInput(c.type, QString::fromUtf8(c.typed)), QString::fromUtf8(c.kept))
            << c.typed;
}

TEST(OptionsEditor, valuesFollowTheTexts)
{
    // Starts with no list at all. The constructor fills it through the reference, one option per
    // type, which is why it can be dereferenced right after.
    std::optional<QList<AdvancedOption>> values;
    AdvancedOptionsController c(describe({T::Byte, T::Int, T::String, T::Blob}, {false, false, false, false}), values);
    ASSERT_EQ(values->size(), 4);
    // Read as hexadecimal: 1 * 16 + 15 = 31.
    c.setText(0, u"1F"_s);
    EXPECT_EQ(c.values()[0].byteValue(), UByte(31));
    // Made only of characters the filter allows, yet not a number, so the option is left empty.
    c.setText(1, u"12-5"_s);
    EXPECT_TRUE(c.values()[1].isEmpty());
    c.setText(1, u"-42"_s);
    EXPECT_EQ(c.values()[1].intValue(), -42);
    c.setText(2, u"abc"_s);
    c.setText(2, QString());
    EXPECT_TRUE(c.values()[2].isEmpty()) << "a cleared string writes the empty text";

    // Validity and value are kept apart because they do not always agree: an empty text is valid
    // without bytes, and "x1FF" is invalid but still yields one byte.
    struct Blob {
        const char *text;
        bool valid;
        std::optional<QByteArray> value;
    };
    // Each text follows a valid one, so an old value that stayed would show.
    for (const Blob &b : {Blob{"FF", false, std::nullopt}, Blob{"", true, std::nullopt},
                         Blob{"x01x", false, std::nullopt}, Blob{"x", false, std::nullopt},
                         Blob{"x1FF", false, QByteArray("\xff", 1)}}) {
        // Puts two known bytes back before each case, so an empty result has to come from the text
        // under test.
        ASSERT_TRUE(c.setBlobText(3, u"x01xFF"_s));
        ASSERT_EQ(c.values()[3].blobValue(), QByteArray("\x01\xff", 2));
        EXPECT_EQ(c.setBlobText(3, QString::fromLatin1(b.text)), b.valid) << b.text;
        EXPECT_EQ(c.values()[3].blobValue(), b.value)
            << b.text << ": a part that is not hexadecimal keeps nothing, a long part what it reads";
    }
}

TEST(OptionsEditor, choicesAndTheRequiredMark)
{
    std::optional<QList<AdvancedOption>> values;
    // Not built with describe(), which gives three captions to a choice; the switch behaviour
    // needs exactly one.
    AdvancedOptions single;
    single.captions = QList<QStringList>{{u"Округлить"_s}};
    single.types = QList<T>{T::Choice};
    single.required = QList<bool>{false};
    AdvancedOptionsController onOff(single, values);
    onOff.tapChoice(0, 0);
    EXPECT_EQ(onOff.values()[0].choiceValue(), 0);
    // Tapping the chosen row again takes the choice back, so the value goes from 0 to empty and
    // not to another index.
    onOff.tapChoice(0, 0);
    EXPECT_TRUE(onOff.values()[0].isEmpty()) << "one caption: a switch";

    std::optional<QList<AdvancedOption>> three;
    // The second tap on row 2 clears it as in the switch above, and a required option that is
    // empty again counts as missing again.
    AdvancedOptionsController format(describe({T::Choice}, {true}), three);
    EXPECT_TRUE(format.isMissing(0)) << "a required choice is marked until chosen";
    format.tapChoice(0, 2);
    EXPECT_FALSE(format.isMissing(0));
    format.tapChoice(0, 2);
    EXPECT_TRUE(format.isMissing(0));
}

TEST(OptionsEditor, aStoredListThatDoesNotFitIsReplacedByFreshOptions)
{
    // One stored option against two described: the length alone makes the list unfit. The
    // controller replaces it through the reference, so the caller's own list grows to two.
    std::optional<QList<AdvancedOption>> shorter = QList<AdvancedOption>{AdvancedOption::fromType(T::Choice)};
    AdvancedOptionsController a(describe({T::Choice, T::Choice}, {false, false}), shorter);
    EXPECT_EQ(shorter->size(), 2);
    // The length fits here but the kind does not, so the kinds have to be compared as well.
    std::optional<QList<AdvancedOption>> wrongKind = QList<AdvancedOption>{AdvancedOption::fromType(T::String)};
    AdvancedOptionsController b(describe({T::Choice}, {false}), wrongKind);
    EXPECT_EQ(wrongKind->at(0).type(), T::Choice);
    b.tapChoice(0, 1);   // no crash on a kind the stored list did not have
    // Same length and same kind. The 7 is set before the controller is made, so finding it
    // afterwards shows that the list was not replaced.
    std::optional<QList<AdvancedOption>> fits = QList<AdvancedOption>{AdvancedOption::fromType(T::Byte)};
    fits->first().setByte(UByte(7));
    AdvancedOptionsController c(describe({T::Byte}, {false}), fits);
    EXPECT_EQ(fits->first().byteValue(), UByte(7)) << "a fitting list is edited in place";
}

class OptionsEditorView : public test::UiTest {};

TEST_F(OptionsEditorView, blobFieldShowsItsFormatMessage)
{
    std::optional<QList<AdvancedOption>> values;
    AdvancedOptionsController controller(describe({T::Blob}, {false}), values);
    AdvancedOptionsWidget editor(controller, {u"Команда"_s}, {});
    editor.resize(400, 200);
    // Needed for the visibility checks: a child of a window that is not shown reports itself as
    // not visible, so the message could never be seen to appear.
    editor.show();
    // The number at the end of the object name is the option's index. Renaming these objects in
    // the widget breaks the lookups here.
    auto *field = editor.findChild<vw::AppTextField *>(u"vm.optionField.0"_s);
    auto *message = editor.findChild<QLabel *>(u"vm.optionBlobMessage.0"_s);
    ASSERT_TRUE(field && message);
    EXPECT_FALSE(message->isVisible()) << "an empty blob is valid";
    field->lineEdit()->setFocus();
    // The digits are put in upper case as they are typed, but without a leading x the text is no
    // blob, so the message appears.
    QTest::keyClicks(field->lineEdit(), u"ff"_s);
    EXPECT_EQ(field->text(), u"FF"_s);
    EXPECT_TRUE(message->isVisible());
    // Starts over from an empty field, so the next keys are not appended to "FF".
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), u"x01xff"_s);
    EXPECT_EQ(field->text(), u"x01xFF"_s);
    EXPECT_FALSE(message->isVisible());
    EXPECT_EQ(controller.values()[0].blobValue(), QByteArray("\x01\xff", 2));
}

// Stored options shown in the editor by their value texts; erasing a field
// empties its option, so the options' text saves no old value.
TEST_F(OptionsEditorView, aStoredValueShowsAsItsTextAndErasingItEmptiesTheOptionThatIsSaved)
{
    // One option of each text kind, in the same order as the description below. Because they fit
    // it, the controller keeps these values instead of making fresh options.
    std::optional<QList<AdvancedOption>> stored = QList<AdvancedOption>{
        AdvancedOption::fromType(T::Byte), AdvancedOption::fromType(T::Int), AdvancedOption::fromType(T::String),
        AdvancedOption::fromType(T::Blob)};
    (*stored)[0].setByte(UByte(0x1F));
    (*stored)[1].setInt(-42);
    (*stored)[2].setString(u"весы 1"_s);
    (*stored)[3].setBlob(QByteArray("\x01\xff", 2));
    AdvancedOptionsController controller(describe({T::Byte, T::Int, T::String, T::Blob}, {false, false, false, false}),
                                         stored);
    AdvancedOptionsWidget editor(controller, {u"Байт"_s, u"Число"_s, u"Текст"_s, u"Команда"_s}, {});
    editor.resize(400, 500);
    editor.show();
    test::settle();
    struct Case {
        const char *shown;
        const char *savedEmpty;   // the option's text once erased
    };
    // In the saved text t tells the kind and v the value. An erased byte or integer is saved with
    // the word null as a text, an erased string or blob with an empty text. A stored byte is shown
    // with an x in front, 0x1F as "x1F".
    const Case cases[] = {{"x1F", R"({"t":0,"v":"null"})"},
                          {"-42", R"({"t":1,"v":"null"})"},
                          {"весы 1", R"({"t":2,"v":""})"},
                          {"x01xFF", R"({"t":3,"v":""})"}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The loop index picks the field, the stored option and the expected case together, so the
        // three lists have to stay in one order.
        auto *field = editor.findChild<vw::AppTextField *>(u"vm.optionField.%1"_s.arg(i));
        ASSERT_TRUE(field);
        EXPECT_EQ(field->text(), QString::fromUtf8(cases[i].shown));
        field->lineEdit()->setFocus();
        // Selecting all and pressing one key erases the field the way a user does, through the
        // line edit's own handling of input.
        field->lineEdit()->selectAll();
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        EXPECT_EQ(field->text(), QString());
        // Checks the test's own list and not the controller's, which shows that an edit on screen
        // writes straight through to what will be saved.
        EXPECT_TRUE(stored->at(i).isEmpty());
        EXPECT_EQ(stored->at(i).toString(), QString::fromUtf8(cases[i].savedEmpty));
    }
}

// A blob text made invalid on screen shows the format message; a part that is
// not hexadecimal empties the bytes, a part too long keeps what it reads.
TEST_F(OptionsEditorView, aBlobMadeInvalidIsMarkedAndKeepsOnlyWhatItsPartsRead)
{
    std::optional<QList<AdvancedOption>> stored = QList<AdvancedOption>{AdvancedOption::fromType(T::Blob)};
    (*stored)[0].setBlob(QByteArray("\x01\xff", 2));
    AdvancedOptionsController controller(describe({T::Blob}, {false}), stored);
    AdvancedOptionsWidget editor(controller, {u"Команда"_s}, {});
    editor.resize(400, 200);
    editor.show();
    test::settle();
    auto *field = editor.findChild<vw::AppTextField *>(u"vm.optionField.0"_s);
    auto *message = editor.findChild<QLabel *>(u"vm.optionBlobMessage.0"_s);
    ASSERT_TRUE(field && message);
    field->lineEdit()->setFocus();
    // Puts the cursor at the end without selecting, so the backspaces of the first step remove the
    // last two digits.
    field->lineEdit()->end(false);
    test::settle();
    // The stored blob starts out valid. Without this check a message shown from the beginning
    // would make the first step pass for nothing.
    ASSERT_FALSE(message->isVisible());
    // Each step goes on from the text the one before it left, so their order matters: "x01xFF"
    // becomes "x01x", then "x01x1FF", then "FF".
    struct Step {
        const char *name;
        std::function<void()> edit;
        const char *text;
        bool valid;
        std::optional<QByteArray> bytes;
    };
    QLineEdit *line = field->lineEdit();
    const Step steps[] = {
        {"the last digits erased", [&] { QTest::keyClick(line, Qt::Key_Backspace); QTest::keyClick(line, Qt::Key_Backspace); },
         "x01x", false, std::nullopt},
        {"a part too long", [&] { QTest::keyClicks(line, u"1ff"_s); }, "x01x1FF", false, QByteArray("\x01\xff", 2)},
        {"no x left", [&] { line->selectAll(); QTest::keyClicks(line, u"ff"_s); }, "FF", false, std::nullopt},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        s.edit();
        EXPECT_EQ(field->text(), QString::fromUtf8(s.text));
        // The message stands exactly when the text is invalid, even in the step where bytes are
        // kept.
        EXPECT_EQ(message->isVisible(), !s.valid);
        EXPECT_EQ(stored->at(0).blobValue(), s.bytes);
    }
}

// CI-200A as the protocol table describes it, before any options were stored:
// one required answer-format choice of three rows, marked until one is chosen.
TEST_F(OptionsEditorView, ci200aWithoutStoredOptions_showsTheAnswerFormatRowsMarkedUntilOneIsChosen)
{
    // The position in the table is not the id, so it is looked up first and checked before it is
    // used as an index.
    const int at = protocol_table::indexOfId(8);
    ASSERT_GE(at, 0);
    const protocol_table::Record &ci200a = protocol_table::records().at(at);
    // Makes sure that the id led to the intended record, so a change in the table fails here and
    // not in the checks on the screen.
    ASSERT_EQ(ci200a.textValues.nameEn, u"CI-200A"_s);
    // No list at all, as for a device whose options were never saved. The controller has to create
    // it from the table's description.
    std::optional<QList<AdvancedOption>> stored;
    AdvancedOptionsController controller(ci200a.protocolInfo.advancedOptions, stored);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 1);
    EXPECT_EQ(stored->at(0).type(), T::Choice);
    EXPECT_TRUE(stored->at(0).isEmpty());

    // Both caption lists are optional in the table. An empty list stands in for a missing one, and
    // the comparison of the shown texts would then fail.
    AdvancedOptionsWidget editor(controller, ci200a.textValues.optionCaptionsRu.value_or(QStringList{}),
                                 ci200a.textValues.choiceCaptionsRu.value_or(QList<QStringList>{}));
    editor.resize(400, 300);
    editor.show();
    test::settle();

    // The texts as they stand in the editor, top to bottom.
    auto lines = [&] {
        QList<std::pair<int, QString>> shown;
        for (QLabel *label : editor.findChildren<QLabel *>()) {
            if (label->isVisible() && !label->text().isEmpty())
                shown.append({label->mapTo(&editor, QPoint(0, 0)).y(), label->text()});
        }
        // Pairs sort by height first, and labels at the same height by their text, so the result
        // does not depend on the order in which the children are found.
        std::sort(shown.begin(), shown.end());
        QStringList texts;
        for (const auto &[y, text] : shown)
            texts.append(text);
        return texts;
    };
    // The row's control as drawn: a radio button, filled when chosen.
    auto control = [&](int j) {
        auto *row = editor.findChild<QWidget *>(u"vm.optionChoice.0.%1"_s.arg(j));
        // Takes the first label in the row as its control. A missing row or label gives null,
        // which the callers assert on before they read the pixmap.
        return row ? row->findChildren<QLabel *>().value(0) : nullptr;
    };
    // Draws the expected icon at the same size, colour and pixel ratio as the editor uses; a
    // difference in one of them would make the images unequal.
    auto radio = [&](bool on) {
        return vw::iconPixmap(on ? vw::Icon::RadioOn : vw::Icon::RadioOff,
                              on ? vw::theme().primaryColor() : vw::theme().greyTextColor(), 20, editor.devicePixelRatioF())
            .toImage();
    };
    // The stripe stands first beside the rows.
    auto stripeColour = [&] {
        const QWidget *row = editor.findChild<QWidget *>(u"vm.optionChoice.0.0"_s);
        QLayoutItem *first = row ? row->parentWidget()->layout()->itemAt(0) : nullptr;
        // Reads the colour as painted, just inside the corner. If there is no stripe the name is
        // empty and equals no theme colour, so the check fails instead of crashing.
        return first && first->widget() ? first->widget()->grab().toImage().pixelColor(1, 1).name() : QString();
    };

    EXPECT_EQ(lines(), (QStringList{u"Формат ответа сервера"_s, u"22 байта"_s, u"10 байт"_s, u"18 байт"_s}));
    EXPECT_FALSE(editor.findChild<QWidget *>(u"vm.optionField.0"_s)) << "a choice has no text field";
    for (int j = 0; j < 3; ++j) {
        ASSERT_TRUE(control(j)) << j;
        EXPECT_EQ(control(j)->pixmap().toImage(), radio(false)) << j;
    }
    EXPECT_EQ(stripeColour(), vw::theme().badColor().name()) << "a required choice still empty is marked";

    QWidget *tenBytes = editor.findChild<QWidget *>(u"vm.optionChoice.0.1"_s);
    ASSERT_TRUE(tenBytes);
    // Clicks the middle of the row and not its radio button, so the whole row has to react.
    QTest::mouseClick(tenBytes, Qt::LeftButton, {}, tenBytes->rect().center());
    test::settle();
    // The stored value is the row's index, 1 for the second row, and not the 10 of its caption.
    EXPECT_EQ(stored->at(0).choiceValue(), 1);
    EXPECT_EQ(lines(), (QStringList{u"Формат ответа сервера"_s, u"22 байта"_s, u"10 байт"_s, u"18 байт"_s}));
    // The controls are looked up again after the click, so the checks do not rest on pointers from
    // before it.
    ASSERT_TRUE(control(0) && control(1));
    EXPECT_EQ(control(1)->pixmap().toImage(), radio(true));
    EXPECT_EQ(control(0)->pixmap().toImage(), radio(false));
    // With a row chosen nothing is missing any more, so the stripe changes from the warning colour
    // to the ordinary outline.
    EXPECT_EQ(stripeColour(), vw::theme().outlineColor().name());
}

} // namespace
} // namespace vm
