#include "device_connection/options/advanced_options_controller.h"
#include "ui/widget/advanced_options_widget.h"
#include "ui_test_support.h"
#include "vorn_widgets/widgets/app_text_field.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace vm {
namespace {

using namespace Qt::StringLiterals;
using T = AdvancedOptionTypes;

AdvancedOptions describe(QList<T> types, QList<bool> required)
{
    AdvancedOptions d;
    d.types = types;
    d.required = required;
    QList<QStringList> captions;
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
        const char *kept;
    };
    for (const Case c : {Case{T::Byte, "1f", "1F"}, Case{T::Byte, "g7z", "7"}, Case{T::Byte, "abc", "AB"},
                         Case{T::Int, "12a-5", "12-5"}, Case{T::Blob, "X01xfF", "x01xFF"},
                         Case{T::Blob, "x0g1", "x01"}, Case{T::String, "текст", "текст"}})
        EXPECT_EQ(AdvancedOptionsController::filterInput(c.type, QString::fromUtf8(c.typed)), QString::fromUtf8(c.kept))
            << c.typed;
}

TEST(OptionsEditor, valuesFollowTheTexts)
{
    std::optional<QList<AdvancedOption>> values;
    AdvancedOptionsController c(describe({T::Byte, T::Int, T::String, T::Blob}, {false, false, false, false}), values);
    ASSERT_EQ(values->size(), 4);
    c.setText(0, u"1F"_s);
    EXPECT_EQ(c.values()[0].byteValue(), UByte(31));
    c.setText(1, u"12-5"_s);
    EXPECT_TRUE(c.values()[1].isEmpty());
    c.setText(1, u"-42"_s);
    EXPECT_EQ(c.values()[1].intValue(), -42);
    c.setText(2, u"abc"_s);
    c.setText(2, QString());
    EXPECT_TRUE(c.values()[2].isEmpty()) << "a cleared string writes the empty text";

    struct Blob {
        const char *text;
        bool valid;
        std::optional<QByteArray> value;
    };
    for (const Blob &b : {Blob{"x01xFF", true, QByteArray("\x01\xff", 2)}, Blob{"FF", false, std::nullopt},
                         Blob{"", true, std::nullopt}, Blob{"x1FF", false, std::nullopt}, Blob{"x01x", false, std::nullopt}}) {
        EXPECT_EQ(c.setBlobText(3, QString::fromLatin1(b.text)), b.valid) << b.text;
        EXPECT_EQ(c.values()[3].blobValue(), b.value) << b.text << ": an invalid text saves nothing";
    }
}

TEST(OptionsEditor, choicesAndTheRequiredMark)
{
    std::optional<QList<AdvancedOption>> values;
    AdvancedOptions single;
    single.captions = QList<QStringList>{{u"Округлить"_s}};
    single.types = QList<T>{T::Choice};
    single.required = QList<bool>{false};
    AdvancedOptionsController onOff(single, values);
    onOff.tapChoice(0, 0);
    EXPECT_EQ(onOff.values()[0].choiceValue(), 0);
    onOff.tapChoice(0, 0);
    EXPECT_TRUE(onOff.values()[0].isEmpty()) << "one caption: a switch";

    std::optional<QList<AdvancedOption>> three;
    AdvancedOptionsController format(describe({T::Choice}, {true}), three);
    EXPECT_TRUE(format.isMissing(0)) << "a required choice is marked until chosen";
    format.tapChoice(0, 2);
    EXPECT_FALSE(format.isMissing(0));
    format.tapChoice(0, 2);
    EXPECT_TRUE(format.isMissing(0));
}

TEST(OptionsEditor, aStoredListThatDoesNotFitIsReplacedByFreshOptions)
{
    std::optional<QList<AdvancedOption>> shorter = QList<AdvancedOption>{AdvancedOption::fromType(T::Choice)};
    AdvancedOptionsController a(describe({T::Choice, T::Choice}, {false, false}), shorter);
    EXPECT_EQ(shorter->size(), 2);
    std::optional<QList<AdvancedOption>> wrongKind = QList<AdvancedOption>{AdvancedOption::fromType(T::String)};
    AdvancedOptionsController b(describe({T::Choice}, {false}), wrongKind);
    EXPECT_EQ(wrongKind->at(0).type(), T::Choice);
    b.tapChoice(0, 1);   // no crash on a kind the stored list did not have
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
    editor.show();
    auto *field = editor.findChild<vw::AppTextField *>(u"vm.optionField.0"_s);
    auto *message = editor.findChild<QLabel *>(u"vm.optionBlobMessage.0"_s);
    ASSERT_TRUE(field && message);
    EXPECT_FALSE(message->isVisible()) << "an empty blob is valid";
    field->lineEdit()->setFocus();
    QTest::keyClicks(field->lineEdit(), u"ff"_s);
    EXPECT_EQ(field->text(), u"FF"_s);
    EXPECT_TRUE(message->isVisible());
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), u"x01xff"_s);
    EXPECT_EQ(field->text(), u"x01xFF"_s);
    EXPECT_FALSE(message->isVisible());
    EXPECT_EQ(controller.values()[0].blobValue(), QByteArray("\x01\xff", 2));
}

} // namespace
} // namespace vm
