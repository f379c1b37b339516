/*
 * Tests a weighing form on two levels: its logic alone, and the widget with settings and a scale
 * behind it. A request marks the gross or the tare as waiting, and the next reading forced into
 * the weight observable lands there as a whole number, from which the net is computed. Typed text
 * takes another way in, through a filter and a parser. The page's values are observables owned by
 * the fixtures and handed to the form by pointer, so the tests both set them as a page would and
 * read back what the form wrote. A request has to come before its reading, since a reading that no
 * field waits for changes nothing.
 */
#include "domain/store/settings/settings_store.h"
#include "domain/store/weighing/weighing_store.h"
#include "fake_time.h"
#include "memory_settings_repository.h"
#include "ui/widget/app_weighing_form.h"
#include "ui/widget/weighing_form_logic.h"
#include "ui_test_support.h"
#include "utils/services.h"
#include "vorn_widgets/widgets/app_text_field.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

namespace vm {
namespace {

using namespace Qt::StringLiterals;

// Completes at once and delivers no weight: the tests send the reading themselves, separately from
// the request. The co_return is what makes this function a coroutine.
QCoro::Task<> nothing()
{
    co_return;
}

// The page's values and a scale that delivers what the test says.
class WeighingFormTest : public ::testing::Test {
protected:
    // Builds the logic over the fixture's observables. It holds pointers to them, so the result
    // must not outlive the fixture. `withTaraCallback` decides whether the page is told of a typed
    // tare, which changes what happens to a chosen tare record.
    std::unique_ptr<WeighingFormLogic> make(bool calcNetto = true, bool withTaraCallback = false)
    {
        WeighingFormValues v{.brutto = &brutto,
                             .bruttoAuto = &bruttoAuto,
                             .bruttoDate = &bruttoDate,
                             .tara = &tara,
                             .taraModel = &taraModel,
                             .taraAuto = &taraAuto,
                             .taraDate = &taraDate,
                             .netto = &netto,
                             .onWeightChanged = [this] { log.append(u"weight"_s); },
                             .onWeighingChanged = [this] { log.append(u"reading"_s); },
                             .calcNetto = calcNetto,
                             .bruttoSuffix = u" + ?"_s};
        // An emptied tare would be logged as "tara -1", which keeps it apart from a real weight of
        // 0.
        if (withTaraCallback)
            v.onTaraWeightChanged = [this](std::optional<double> t) { log.append(u"tara %1"_s.arg(t.value_or(-1))); };
        return std::make_unique<WeighingFormLogic>(v, weight, [this] {
            ++requests;
            return nothing();
        }, clock);
    }

    Obs<std::optional<double>> brutto, bruttoAuto, tara, taraAuto, netto;
    Obs<std::optional<DateTime>> bruttoDate, taraDate;
    Obs<std::optional<TaraModel>> taraModel;
    Obs<double> weight;
    test::FakeClock clock;
    // Records the callbacks in the order they arrive: "weight" for a changed value, "reading" for
    // a scale reading taken, and "tara N" when the tare callback is set.
    QStringList log;
    int requests = 0;
};

TEST_F(WeighingFormTest, aReadingGoesToTheWaitingFieldWhole)
{
    auto form = make();
    form->requestBrutto();
    EXPECT_EQ(requests, 1);
    // One reading of 1250.4 is kept twice: rounded to 1250 as the weight, and unrounded as the
    // automatic value. The text shows the rounded number followed by the suffix from make().
    weight.setForced(1250.4);
    EXPECT_EQ(form->bruttoText.value(), u"1250 + ?"_s);
    EXPECT_EQ(brutto.value(), 1250.0);
    EXPECT_EQ(bruttoAuto.value(), 1250.4);
    // The date comes from the clock passed to the form, so it can be compared for equality.
    EXPECT_EQ(bruttoDate.value(), clock.now());
    EXPECT_FALSE(form->isBruttoRequested());
    EXPECT_EQ(log, (QStringList{u"weight"_s, u"reading"_s}));
    weight.setForced(990);
    EXPECT_EQ(brutto.value(), 1250.0) << "no field waits: nothing changes";
    EXPECT_EQ(log.last(), u"reading"_s);
}

TEST_F(WeighingFormTest, theLastButtonTakesTheWaitOver)
{
    auto form = make();
    form->requestBrutto();
    // Gross and tare share a single wait. This request replaces the one for the gross, so 7000
    // goes to the tare and the gross stays empty.
    form->requestTara();
    weight.setForced(7000);
    EXPECT_EQ(brutto.value(), std::nullopt);
    EXPECT_EQ(tara.value(), 7000.0);
    EXPECT_EQ(taraAuto.value(), 7000.0);
    // The previous reading ended the wait, so the tare has to be requested again before the 0 can
    // reach it.
    form->requestTara();
    weight.setForced(0);
    EXPECT_EQ(tara.value(), 0.0);
    EXPECT_EQ(taraAuto.value(), 7000.0) << "a reading of 0 leaves the automatic value";
}

TEST_F(WeighingFormTest, nettoArithmeticAndTypedInput)
{
    auto form = make();
    form->onBruttoTextChanged(u"20000"_s);
    form->onTaraTextChanged(u"7345.556"_s);
    // 20000 − 7345.556 is 12654.444. The value keeps two decimals, 12654.44, while the text shows
    // the whole number 12654.
    EXPECT_DOUBLE_EQ(*netto.value(), 12654.44);
    EXPECT_EQ(form->nettoText.value(), u"12654"_s);
    form->onTaraTextChanged(u"25000"_s);
    EXPECT_DOUBLE_EQ(*netto.value(), -5000.0) << "no lower bound";
    // Emptying the text removes the tare's date as well, and with one side missing there is no net
    // to show.
    form->onTaraTextChanged(QString());
    EXPECT_EQ(netto.value(), std::nullopt);
    EXPECT_EQ(taraDate.value(), std::nullopt);
    EXPECT_EQ(form->nettoText.value(), QString());

    struct Case {
        const char *typed;
        const char *kept;
        std::optional<double> value;
    };
    // The cases cover a comma turned into a point, a second point that is kept but makes the text
    // no number, letters and spaces dropped, an eleventh character cut off, and empty input, which
    // is no weight rather than 0.
    for (const Case c : {Case{"12,5", "12.5", 12.5}, Case{"1.2.3", "1.2.3", std::nullopt}, Case{"12 кг", "12", 12.0},
                         Case{"12345678901", "1234567890", 1234567890.0}, Case{"", "", std::nullopt}}) {
        const QString kept = WeighingFormLogic::filterInput(QString::fromUtf8(c.typed));
        EXPECT_EQ(kept, QString::fromUtf8(c.kept)) << c.typed;
        EXPECT_EQ(WeighingFormLogic::parseWeight(kept), c.value) << c.typed;
    }
}

TEST_F(WeighingFormTest, theTareFormWithoutGrossKeepsTheNetCleared)
{
    // No gross observable is given although `calcNetto` is on, so typing a tare must leave the net
    // empty instead of computing it from one side.
    WeighingFormValues v{.tara = &tara, .taraAuto = &taraAuto, .netto = &netto, .calcNetto = true};
    WeighingFormLogic form(v, weight, [] { return nothing(); }, clock);
    form.onTaraTextChanged(u"7000"_s);
    EXPECT_EQ(netto.value(), std::nullopt);
}

TEST_F(WeighingFormTest, tareChoiceAndTypedTare)
{
    auto form = make();
    TaraModel record;
    record.wVal = 7100;
    tara.set(7100.0);
    taraModel.set(record);
    EXPECT_EQ(form->taraText.value(), u"7100"_s);
    // 7200 differs from the record's 7100, so the choice no longer describes the tare and is
    // dropped. Dropping it must not take the typed 7200 along.
    form->onTaraTextChanged(u"7200"_s);
    EXPECT_EQ(taraModel.value(), std::nullopt) << "a typed tare unlike the record drops the choice";
    EXPECT_EQ(tara.value(), 7200.0) << "and the typed tare stays after the choice is dropped";

    auto withCallback = make(true, true);
    // Both forms work on the same observables, so the first one is removed before the values
    // change; otherwise it would react to them too and could drop the choice.
    form.reset();
    taraModel.set(record);
    tara.set(7100.0);
    withCallback->onTaraTextChanged(u"7300"_s);
    EXPECT_EQ(log.last(), u"tara 7300"_s);
    EXPECT_TRUE(taraModel.value().has_value()) << "a page that is told keeps its choice";
}

TEST_F(WeighingFormTest, clearingAChoiceWithoutTypingFollowsThePagesTare)
{
    auto form = make();
    form->onBruttoTextChanged(u"20000"_s);
    TaraModel record;
    record.wVal = 7100;
    tara.set(7100.0);
    taraModel.set(record);
    ASSERT_EQ(form->taraText.value(), u"7100"_s);
    ASSERT_EQ(netto.value(), 12900.0);
    // 20000 − 7100 gives the 12900 above. The log is emptied here so that it holds just the
    // callbacks caused by clearing the tare: two changes by the page, one "weight" in all.
    log.clear();
    tara.set(std::nullopt);   // the page empties the tare, then drops the choice
    taraModel.set(std::nullopt);
    EXPECT_EQ(form->taraText.value(), QString());
    EXPECT_EQ(taraDate.value(), std::nullopt);
    EXPECT_EQ(netto.value(), std::nullopt);
    EXPECT_EQ(log, QStringList{u"weight"_s});
}

TEST_F(WeighingFormTest, aFormThatDoesNotComputeFollowsThePage)
{
    // With `calcNetto` off the net belongs to the page. The form shows what `netto` holds when
    // followPage() is called, and an empty net gives an empty text.
    auto form = make(false);
    brutto.set(30000.0);
    tara.set(10000.0);
    netto.set(20000.0);
    form->followPage();
    EXPECT_EQ(form->bruttoText.value(), u"30000 + ?"_s);
    EXPECT_EQ(form->nettoText.value(), u"20000"_s);
    netto.set(std::nullopt);
    form->followPage();
    EXPECT_EQ(form->nettoText.value(), QString());
}

// A scale whose requests the test counts and whose readings it sets.
class CountingScale final : public WeighingRepository {
public:
    QCoro::Task<> getWeightRequest() override
    {
        // Counts the request and ends without a weight; the test supplies one later through
        // `weight`.
        ++requests;
        co_return;
    }
    QCoro::Task<> checkConnectionRequest() override { co_return; }
    QCoro::Task<> realoadSettings() override { co_return; }
    // The streams are returned by reference, so a value forced into the public members reaches
    // whoever observes them through the store.
    Obs<double> &weightStream() override { return weight; }
    Obs<WeighingConnectionStatus> &statusStream() override { return status; }
    std::exception_ptr lastException() const override { return failure; }

    int requests = 0;
    std::exception_ptr failure;
    Obs<double> weight;
    Obs<WeighingConnectionStatus> status;
};

class WeighingFormView : public test::UiTest {
protected:
    // Makes a shown form as a child of the fixture's window. TearDown() destroys that window
    // before the observables and services declared below go, so the form's pointers to them stay
    // valid throughout its life.
    AppWeighingForm *make(WeighingPlatform platform, bool manualInput,
                          const std::function<void(WeighingFormSetup &)> &adjust = {})
    {
        auto repo = std::make_shared<test::MemorySettingsRepository>();
        // The platform is put into the repository before the store loads it, and waitFor() blocks
        // until the load is done. The form is thus built with the platform the test asked for.
        repo->m_weighing.platform = platform;
        auto settings = std::make_shared<SettingsStore>(SettingsStoreLinks{.repository = repo});
        QCoro::waitFor(settings->realoadSettings({.all = true}));
        services.put<SettingsStore>(settings);
        services.put<WeighingStore>(std::make_shared<WeighingStore>(scale));
        services.put<Clock>(clock);
        WeighingFormSetup setup{.labelSuffix = u" (кг)"_s,
                                .manualInput = manualInput,
                                .values = {.brutto = &brutto,
                                           .bruttoAuto = &bruttoAuto,
                                           .tara = &tara,
                                           .taraAuto = &taraAuto,
                                           .netto = &netto,
                                           .calcNetto = true}};
        // Runs after the defaults are filled in, so a test can override any part of the setup.
        if (adjust)
            adjust(setup);
        auto *form = new AppWeighingForm(std::move(setup), services, window.get());
        form->setGeometry(20, 20, 400, 400);
        form->show();
        return form;
    }
    // The form hands its fields out as plain widgets; the unchecked cast holds for its gross, tare
    // and net fields.
    static vw::AppTextField *field(QWidget *w) { return static_cast<vw::AppTextField *>(w); }

    Services services;
    std::shared_ptr<CountingScale> scale = std::make_shared<CountingScale>();
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
    Obs<std::optional<double>> brutto, bruttoAuto, tara, taraAuto, netto;
};

TEST_F(WeighingFormView, aDigitalScaleFillsTheFieldsThroughItsButtons)
{
    AppWeighingForm *form = make(WeighingPlatform::digital, false);
    EXPECT_TRUE(field(form->bruttoField())->lineEdit()->isReadOnly()) << "no typing without the manual setting";
    auto *button = form->findChild<QWidget *>(u"vm.bruttoScale"_s);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    // The request is awaited before the reading is forced, so the weight arrives while the gross
    // is waiting for it.
    ASSERT_TRUE(test::waitFor([&] { return scale->requests == 1; }));
    scale->weight.setForced(20000.4);
    EXPECT_EQ(field(form->bruttoField())->text(), u"20000"_s);
    QTest::mouseClick(form->findChild<QWidget *>(u"vm.taraScale"_s), Qt::LeftButton);
    scale->weight.setForced(7345.556);
    EXPECT_EQ(field(form->taraField())->text(), u"7346"_s);
    EXPECT_EQ(tara.value(), 7346.0);
    // The net comes from the rounded weights: 20000 − 7346 = 12654. The raw readings would give
    // 12654.844, which rounds to 12655.
    EXPECT_EQ(field(form->nettoField())->text(), u"12654"_s);
    EXPECT_DOUBLE_EQ(*netto.value(), 12654.0);
}

// The scale button of a scale that can no longer be reached says so where
// it was pressed, with the scale's reason; a reading takes the words away.
TEST_F(WeighingFormView, aWeightThatCannotComeIsSaidBesideTheScaleButtons)
{
    AppWeighingForm *form = make(WeighingPlatform::digital, false);
    // Gives an empty string both when the label does not exist and when it is hidden.
    // isVisibleTo() asks about the label relative to the form, whether or not the form itself is
    // on screen.
    const auto failureText = [&]() -> QString {
        auto *label = form->findChild<QLabel *>(u"vm.scaleFailure"_s);
        return label && label->isVisibleTo(form) ? label->text() : QString();
    };
    // The words shown come from lastException(), so the reason is in place before the status turns
    // to error.
    scale->failure = std::make_exception_ptr(std::runtime_error("COM порт  отсутствует в списке доступных!"));
    scale->status.setForced({ConnectionStatus::error, std::nullopt});
    EXPECT_EQ(failureText(), QString()) << "no weight was asked for";

    QTest::mouseClick(form->findChild<QWidget *>(u"vm.bruttoScale"_s), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return scale->requests == 1; }));
    // The same status is sent again. What differs from the first time is that the gross now waits
    // for a weight, so the failure is shown.
    scale->status.setForced({ConnectionStatus::error, std::nullopt});
    EXPECT_EQ(failureText(), u"Весы недоступны: COM порт  отсутствует в списке доступных!"_s);
    // The reason can be selected with the mouse, to be copied into a message.
    auto *reason = form->findChild<QLabel *>(u"vm.scaleFailure"_s);
    // Drags from near the top left corner to the bottom right one, which should take in the whole
    // text.
    QTest::mousePress(reason, Qt::LeftButton, {}, QPoint(1, 2));
    QTest::mouseMove(reason, QPoint(reason->width() - 1, reason->height() - 1));
    QTest::mouseRelease(reason, Qt::LeftButton, {}, QPoint(reason->width() - 1, reason->height() - 1));
    EXPECT_EQ(reason->selectedText(), reason->text());

    QTest::mouseClick(form->findChild<QWidget *>(u"vm.taraScale"_s), Qt::LeftButton);
    EXPECT_EQ(failureText(), QString()) << "a new request waits again";
    scale->status.setForced({ConnectionStatus::error, std::nullopt});
    EXPECT_FALSE(failureText().isEmpty());
    scale->weight.setForced(7345);
    EXPECT_EQ(failureText(), QString());
    EXPECT_EQ(field(form->taraField())->text(), u"7345"_s);
}

TEST_F(WeighingFormView, aMechanicalPlatformTakesTypedWeights)
{
    // Manual input is off here as well, yet the fields accept typing: on a mechanical platform
    // that setting does not lock them.
    AppWeighingForm *form = make(WeighingPlatform::mechanical, false);
    EXPECT_EQ(form->findChild<QWidget *>(u"vm.bruttoScale"_s), nullptr) << "no scale button";
    QLineEdit *gross = field(form->bruttoField())->lineEdit();
    EXPECT_FALSE(gross->isReadOnly());
    QTest::keyClicks(gross, u"20000"_s);
    QLineEdit *tare = field(form->taraField())->lineEdit();
    QTest::keyClicks(tare, u"7345,556"_s);
    EXPECT_EQ(tare->text(), u"7345.556"_s);
    EXPECT_DOUBLE_EQ(*netto.value(), 12654.44);
    EXPECT_EQ(field(form->nettoField())->text(), u"12654"_s);
    tare->clear();
    // The text has twelve characters and the field keeps ten, the point included, so the last two
    // are refused. This limit shows no message, unlike the range check below.
    QTest::keyClicks(tare, u"1.2345678901"_s);
    EXPECT_EQ(tare->text(), u"1.23456789"_s) << "the eleventh character is refused";
    const auto failureText = [&]() -> QString {
        auto *label = form->findChild<QLabel *>(u"vm.scaleFailure"_s);
        return label && label->isVisibleTo(form) ? label->text() : QString();
    };
    EXPECT_EQ(failureText(), QString());
    // A typed weight is held to the scale's range: the key beyond it is refused with the reason.
    tare->clear();
    // 123456 is within the range, and the seventh digit would make 1234567, above 1000000. That
    // key alone is refused, so the field and the tare both stay at 123456.
    QTest::keyClicks(tare, u"1234567"_s);
    EXPECT_EQ(tare->text(), u"123456"_s);
    EXPECT_EQ(failureText(), u"Введённый вес не принят: 1234567 вне диапазона весов (от −1000000 до 1000000)."_s);
    EXPECT_DOUBLE_EQ(*tara.value(), 123456);
}

// The form writes each typed weight back into its field: the same text keeps
// the caret where the typing goes on, and the page's same weight again keeps
// a selection.
TEST_F(WeighingFormView, aWeightTypedInsideTheFieldKeepsItsCaretAndItsSelection)
{
    AppWeighingForm *form = make(WeighingPlatform::mechanical, false);
    for (const bool gross : {true, false}) {
        SCOPED_TRACE(gross ? "gross" : "tare");
        QLineEdit *line = field(gross ? form->bruttoField() : form->taraField())->lineEdit();
        line->setFocus();
        QTest::keyClicks(line, u"2000"_s);
        // Home and Right put the caret after the 2, so typing 51 turns 2000 into 251000 and leaves
        // the caret at 3. Had a rewrite moved the caret to the end after the 5, the 1 would have
        // landed last.
        QTest::keyClick(line, Qt::Key_Home);
        QTest::keyClick(line, Qt::Key_Right);
        QTest::keyClicks(line, u"51"_s);
        EXPECT_EQ(line->text(), u"251000"_s);
        EXPECT_EQ(line->cursorPosition(), 3);
        EXPECT_EQ((gross ? brutto : tara).value(), 251000.0);

        // Three characters from index 2 of 251000 are "100". Typing 9 over them leaves 25, 9 and
        // 0, which makes 2590.
        line->setSelection(2, 3);
        (gross ? brutto : tara).setForced(251000.0);
        test::settle();
        EXPECT_EQ(line->text(), u"251000"_s);
        EXPECT_EQ(line->selectedText(), u"100"_s) << "the page's same weight leaves the selection";
        QTest::keyClicks(line, u"9"_s);
        EXPECT_EQ(line->text(), u"2590"_s) << "the typing replaces the selection";
    }
}

TEST_F(WeighingFormView, aRequiredWeightIsMarkedAtOnceWhileEmpty_andFollowsItsText)
{
    const struct {
        const char *name;
        std::optional<double> gross;   // the page's gross when the form is made
        bool required;
        bool enabled;
        // Expected for the gross alone. The tare starts empty in each case, so its mark follows
        // from `required` and `enabled`: in the weighed case the gross is unmarked and the tare is
        // marked.
        bool marked;
    } cases[] = {
        {"required and empty", std::nullopt, true, true, true},
        {"required and weighed", 20000.0, true, true, false},
        {"not required", std::nullopt, false, true, false},
        {"required but disabled", std::nullopt, true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both weights are set before the form is made, because the mark is expected at once,
        // without any typing. Resetting the tare also keeps one case from affecting the next.
        brutto.set(c.gross);
        tara.set(std::nullopt);
        AppWeighingForm *form = make(WeighingPlatform::mechanical, false, [&](WeighingFormSetup &s) {
            s.bruttoRequired = c.required;
            s.bruttoEnabled = c.enabled;
            s.taraRequired = c.required;
            s.taraEnabled = c.enabled;
        });
        test::settle();
        EXPECT_EQ(field(form->bruttoField())->isMarked(), c.marked);
        EXPECT_EQ(field(form->taraField())->isMarked(), c.required && c.enabled) << "the tare starts empty";
        if (c.required && c.enabled) {
            QLineEdit *tare = field(form->taraField())->lineEdit();
            QTest::keyClicks(tare, u"7"_s);
            EXPECT_FALSE(field(form->taraField())->isMarked()) << "a typed weight clears the mark";
            QTest::keyClick(tare, Qt::Key_Backspace);
            EXPECT_TRUE(field(form->taraField())->isMarked()) << "deleting it sets the mark again";
        }
        // The next case reuses the same observables, so this form is removed before they are set
        // again.
        delete form;
    }
}

} // namespace
} // namespace vm
