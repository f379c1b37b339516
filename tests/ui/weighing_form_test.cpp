#include "fake_time.h"
#include "ui/widget/weighing_form_logic.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

using namespace Qt::StringLiterals;

QCoro::Task<> nothing()
{
    co_return;
}

// The page's values and a scale that delivers what the test says.
class WeighingFormTest : public ::testing::Test {
protected:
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
    QStringList log;
    int requests = 0;
};

TEST_F(WeighingFormTest, aReadingGoesToTheWaitingFieldWhole)
{
    auto form = make();
    form->requestBrutto();
    EXPECT_EQ(requests, 1);
    weight.setForced(1250.4);
    EXPECT_EQ(form->bruttoText.value(), u"1250 + ?"_s);
    EXPECT_EQ(brutto.value(), 1250.0);
    EXPECT_EQ(bruttoAuto.value(), 1250.4);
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
    form->requestTara();
    weight.setForced(7000);
    EXPECT_EQ(brutto.value(), std::nullopt);
    EXPECT_EQ(tara.value(), 7000.0);
    EXPECT_EQ(taraAuto.value(), 7000.0);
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
    EXPECT_DOUBLE_EQ(*netto.value(), 12654.44);
    EXPECT_EQ(form->nettoText.value(), u"12654"_s);
    form->onTaraTextChanged(u"25000"_s);
    EXPECT_DOUBLE_EQ(*netto.value(), -5000.0) << "no lower bound";
    form->onTaraTextChanged(QString());
    EXPECT_EQ(netto.value(), std::nullopt);
    EXPECT_EQ(taraDate.value(), std::nullopt);
    EXPECT_EQ(form->nettoText.value(), QString());

    struct Case {
        const char *typed;
        const char *kept;
        std::optional<double> value;
    };
    for (const Case c : {Case{"12,5", "12.5", 12.5}, Case{"1.2.3", "1.2.3", std::nullopt}, Case{"12 кг", "12", 12.0},
                         Case{"12345678901", "1234567890", 1234567890.0}, Case{"", "", std::nullopt}}) {
        const QString kept = WeighingFormLogic::filterInput(QString::fromUtf8(c.typed));
        EXPECT_EQ(kept, QString::fromUtf8(c.kept)) << c.typed;
        EXPECT_EQ(WeighingFormLogic::parseWeight(kept), c.value) << c.typed;
    }
}

TEST_F(WeighingFormTest, theTareFormWithoutGrossKeepsTheNetCleared)
{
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
    form->onTaraTextChanged(u"7200"_s);
    EXPECT_EQ(taraModel.value(), std::nullopt) << "a typed tare unlike the record drops the choice";
    EXPECT_EQ(tara.value(), 7200.0) << "and the typed tare stays after the choice is dropped";

    auto withCallback = make(true, true);
    form.reset();
    taraModel.set(record);
    tara.set(7100.0);
    withCallback->onTaraTextChanged(u"7300"_s);
    EXPECT_EQ(log.last(), u"tara 7300"_s);
    EXPECT_TRUE(taraModel.value().has_value()) << "a page that is told keeps its choice";
}

TEST_F(WeighingFormTest, aFormThatDoesNotComputeFollowsThePage)
{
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

} // namespace
} // namespace vm
