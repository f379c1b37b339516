// The card of a moved box: where its stock box is found, the texts of its
// sections, the error panel, and the administrator's withdrawal of a pending
// deletion, which removes the record and clears the mark together.

#include "controls_test_support.h"

#include "ui/widget/dialogs/inmove_box_card.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// The ids match the entries made by fillReferences(), and the weight and date reappear in the
// expected texts, so a change here has to be made in those places too.
BoxModel stockBox(qint64 id, qint64 number)
{
    BoxModel b;
    b.id = id;
    b.number = number;
    b.typeId = 1;
    b.weight = 12.5;
    b.bruttoDate = DateTime::fromParts(2024, 9, 3, 10, 4, 5);
    b.materialId = 2;
    b.harvLotId = 3;
    b.agnId = 4;
    b.fondId = 5;
    return b;
}

class BoxCardTest : public ControlsTest {
protected:
    // Only the number ties this record to a stock box. The returned id is the local one, by which
    // the raw inserts and queries below find the record.
    qint64 addBox(qint64 number, std::optional<QString> error = std::nullopt, bool signDel = false)
    {
        InmoveBoxModel box{};
        box.boxNumber = number;
        box.error = error;
        box.signDel = signDel;
        return repo->addDocInmoveBox(box);
    }
    void addDeletion(qint64 boxId, std::optional<QString> error)
    {
        // The 24 has to equal the type that the tests pass to deleteRecords(), or the counts would
        // miss this row.
        raw().exec("INSERT INTO doc_mod_doc_delete (doc_type, doc_server_id, doc_local_id, error, create_timestamp) "
                   "VALUES (24, 700, ?, ?, 0)",
                   {boxId, error ? db::DbValue(*error) : db::DbValue()});
    }
    void addUpdate(qint64 boxId, QString error)
    {
        raw().exec("INSERT INTO doc_mod_doc_update (doc_type, doc_local_id, error, create_timestamp) "
                   "VALUES (24, ?, ?, 0)",
                   {boxId, error});
    }
    // Loads a new card on each call, so a test fills the tables and lists first and calls again to
    // see the state after a change.
    std::unique_ptr<InmoveBoxCard> card(qint64 id) { return InmoveBoxCard::load(id, lists.view(), docs); }

public:
    // Public because the lambdas in the case table reach it through a BoxCardTest reference, which
    // gives a TEST_F body no access to protected members.
    void fillReferences()
    {
        MaterialModel m;
        m.id = 2;
        m.matname = QStringLiteral("Яблоко Гала");
        lists.materialList.assign({m});
        FondModel f;
        f.id = 5;
        f.fndName = QStringLiteral("Основной");
        lists.fondList.assign({f});
        AgnlistModel a;
        a.id = 4;
        a.agnName = QStringLiteral("Сад-1");
        lists.agnList.assign({a});
        HarvLotModel lot;
        lot.id = 3;
        // The field and crop lines hang on a chain: the lot leads to the plan by fieldId 30, and
        // the plan leads to the crop by cropZsk 6.
        lot.fieldId = 30;
        lot.number = 17;
        lot.description = QStringLiteral("ранний");
        lot.harvDate = DateTime::fromParts(2024, 9, 1);
        lists.harvLotList.assign({lot});
        HarvPlanModel plan;
        plan.fieldId = 30;
        plan.fieldNum = QStringLiteral("П-12");
        plan.deptName = QStringLiteral("Бригада 2");
        plan.cropZsk = 6;
        lists.harvPlanList.assign({plan});
        CropModel crop;
        crop.id = 6;
        crop.name = QStringLiteral("Яблоня");
        lists.cropList.assign({crop});
        PackageTypeModel type;
        type.id = 1;
        type.shortName = QStringLiteral("Бин");
        type.width = 1.2;
        type.height = 0.4;
        type.length = 1;
        type.weight = 12;
        lists.packageTypeList.assign({type});
    }
    // Reads the column itself, so the tests see what was stored and not what the card believes.
    qint64 signDelOf(qint64 id)
    {
        return std::get<qint64>(raw().scalar("SELECT sign_del FROM doc_inmove_boxes WHERE id = ?", {id}));
    }
};

TEST_F(BoxCardTest, noBoxRecordShowsNothing)
{
    // No box was added, so load() gives a null pointer and not an empty card.
    EXPECT_FALSE(card(4242));
}

TEST_F(BoxCardTest, sectionsOfAFullyKnownBox)
{
    fillReferences();
    // The stock box is matched by number 15; its id 901 has nothing to do with the local id from
    // addBox().
    lists.boxList.assign({stockBox(901, 15)});
    const qint64 id = addBox(15);
    auto c = card(id);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->boxCaption(), QStringLiteral("Ящик №15"));
    // The trailing space is part of the expected text.
    EXPECT_EQ(c->stockBoxId(), std::optional(QStringLiteral("Srv: 901 ")));
    // The box weight has two decimals (12.5 gives 12.50), while the sizes and weight of the type
    // have one (1 gives 1.0). The order of sections and lines is compared too.
    const std::vector<BoxCardSection> expected = {
        {QStringLiteral("Содержимое: "),
         {{QStringLiteral("12.50 кг")},
          {QStringLiteral("Время взвешивания: 03.09.2024 10:04:05")},
          {QStringLiteral("Номенклатура: Яблоко Гала")},
          {QStringLiteral("Фонд: Основной")},
          {QStringLiteral("Принадлежность: Сад-1")}}},
        {QStringLiteral("Лот: "),
         {{QStringLiteral("17 (ранний)")},
          {QStringLiteral("Дата уборки: 01.09.2024")},
          {QStringLiteral("Поле: П-12 (Бригада 2)")},
          {QStringLiteral("Культура: Яблоня")}}},
        {QStringLiteral("Тип ящика: "),
         {{QStringLiteral("Бин")},
          {QStringLiteral("Ширина: 1.2 м")},
          {QStringLiteral("Высота: 0.4 м")},
          {QStringLiteral("Длина: 1.0 м")},
          {QStringLiteral("Вес: 12.0 кг")}}},
    };
    EXPECT_EQ(c->sections(), expected);
    EXPECT_TRUE(c->errorLines().empty());   // no errors, no pending records: no panel
}

TEST_F(BoxCardTest, whatIsNotFound)
{
    // expected holds the complete list of sections, so a section that should be left out fails the
    // comparison when it appears.
    struct Case {
        const char *name;
        std::function<void(BoxCardTest &)> arrange;
        std::vector<BoxCardSection> expected;
        bool stockBoxFound = true;
    };
    // No list has an entry 99 in this case, so every reference of this box leads nowhere.
    BoxModel odd = stockBox(902, 15);
    odd.weight = 7;
    odd.materialId = 99;
    odd.fondId = 99;
    odd.agnId = 99;
    odd.harvLotId = 99;
    odd.typeId = 99;
    // Builds the first section for all cases that find a box. With known false, the three
    // looked-up names turn into "Неизвестно" together.
    const auto contents = [](const char *weight, bool known) {
        const auto line = [known](const char *label, const char *value) {
            // The second field marks the line as unknown, so the flag is checked along with the
            // text.
            return BoxCardLine{QString::fromUtf8(label) + (known ? QString::fromUtf8(value) : QStringLiteral("Неизвестно")),
                               !known};
        };
        return BoxCardSection{QStringLiteral("Содержимое: "),
                              {{QString::fromUtf8(weight)},
                               {QStringLiteral("Время взвешивания: 03.09.2024 10:04:05")},
                               line("Номенклатура: ", "Яблоко Гала"),
                               line("Фонд: ", "Основной"),
                               line("Принадлежность: ", "Сад-1")}};
    };
    const std::vector<Case> cases = {
        {"inNeitherList", [](BoxCardTest &t) { t.lists.boxList.assign({stockBox(1, 16)}); }, {}, false},
        {"onlyInTheFullList",
         [](BoxCardTest &t) {
             // Box 16 has the wrong number, so the search has to go on to fullBoxList. With the
             // references empty, the names are unknown and the lot and type sections are absent.
             t.lists.boxList.assign({stockBox(1, 16)});
             t.lists.fullBoxList.assign({stockBox(903, 15)});
         },
         {contents("12.50 кг", false)}},
        {"referencesMissing", [odd](BoxCardTest &t) { t.lists.boxList.assign({odd}); }, {contents("7.00 кг", false)}},
        {"lotWithoutPlan",
         [](BoxCardTest &t) {
             t.fillReferences();
             // The crop is still in its list but can be reached only through the plan, so the
             // field and crop lines both go.
             t.lists.harvPlanList.assign({});
             HarvLotModel lot = t.lists.harvLotList.at(0);
             // Without a description the lot reads "17" and not "17 (ранний)".
             lot.description.reset();
             t.lists.harvLotList.assign({lot});
             // With no package type to find, the third section is left out.
             t.lists.packageTypeList.assign({});
             t.lists.boxList.assign({stockBox(904, 15)});
         },
         {contents("12.50 кг", true),
          {QStringLiteral("Лот: "), {{QStringLiteral("17")}, {QStringLiteral("Дата уборки: 01.09.2024")}}}}},
    };
    const qint64 id = addBox(15);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so what an earlier one put into these lists would leak into
        // the next. Plans and crops are filled only by the last case and need no reset.
        lists.materialList.assign({});
        lists.fondList.assign({});
        lists.agnList.assign({});
        lists.harvLotList.assign({});
        lists.packageTypeList.assign({});
        lists.boxList.assign({});
        lists.fullBoxList.assign({});
        c.arrange(*this);
        auto box = card(id);
        ASSERT_TRUE(box);
        // Even without a stock box the card itself exists; it just has no stock id and no
        // sections.
        EXPECT_EQ(box->stockBoxFound(), c.stockBoxFound);
        EXPECT_EQ(box->stockBoxId().has_value(), c.stockBoxFound);
        EXPECT_EQ(box->sections(), c.expected);
    }
    EXPECT_EQ(InmoveBoxCard::notFoundText(), QStringLiteral("Дополнительная информация не найдена"));
}

TEST_F(BoxCardTest, errorPanelAndIdsByRole)
{
    // Three sources feed the panel: the error of the box itself, that of its deletion record and
    // that of its update record. They are expected in this order.
    const qint64 id = addBox(15, QStringLiteral("Ящик не найден"), true);
    giveServerId("doc_inmove_boxes", id, 12);
    addDeletion(id, QStringLiteral("Нет прав"));
    addUpdate(id, QStringLiteral("Устарел"));
    struct Case {
        const char *name;
        bool admin;
        bool button;
    };
    for (const Case &c : {Case{"administrator", true, true}, Case{"weigher", false, false}}) {
        SCOPED_TRACE(c.name);
        // The role is set before the card is loaded. The data stays the same for both roles, so
        // any difference comes from the sign-in.
        signIn(c.admin, false);
        auto box = card(id);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->isAdmin(), c.admin);
        // Only the deletion line may carry a button, and only for the administrator; the texts are
        // the same for both roles.
        const std::vector<BoxCardError> expected = {
            {QStringLiteral("Ошибка документа: Ящик не найден")},
            {QStringLiteral("Ошибка удаления документа: Нет прав"), c.button},
            {QStringLiteral("Ошибка корректировки документа: Устарел")},
        };
        EXPECT_EQ(box->errorLines(), expected);
        EXPECT_EQ(box->recordIds(), QStringLiteral("Srv: 12 Local: ") + QString::number(id));
    }
    // This box gets no server id, so the "Srv:" part is missing altogether.
    const qint64 unsent = addBox(16);
    EXPECT_EQ(card(unsent)->recordIds(), QStringLiteral("Local: ") + QString::number(unsent));
}

TEST_F(BoxCardTest, withdrawalClearsTheMarkOnceAndNothingWhenGone)
{
    signIn(true, false);
    const qint64 id = addBox(15, std::nullopt, true);
    addDeletion(id, QStringLiteral("Нет прав"));
    // Drops whatever the setup may have queued, so the queue checks below speak for the withdrawal
    // alone.
    clearQueues();
    auto box = card(id);
    ASSERT_TRUE(box);

    EXPECT_TRUE(box->withdrawDeletion());
    EXPECT_TRUE(box->deletionWithdrawn());
    // The record and the mark are both read from the database, as one without the other would
    // leave the box half withdrawn.
    EXPECT_EQ(deleteRecords(24, id), 0);
    EXPECT_EQ(signDelOf(id), 0);
    EXPECT_TRUE(shortQueue().empty());
    EXPECT_TRUE(longQueue().empty());
    // The error line stays until the card opens again.
    EXPECT_EQ(box->errorLines().size(), 1u);

    // The record has gone already: nothing changes, the button stays enabled.
    auto again = card(id);
    // A false result tells the caller that there was no record to remove, and the withdrawn flag
    // stays unset.
    EXPECT_FALSE(again->withdrawDeletion());
    EXPECT_FALSE(again->deletionWithdrawn());
}

// The box update fails after the deletion record was removed: both stay as
// they were, so the deletion still reaches the server.
TEST_F(BoxCardTest, failedWithdrawalKeepsTheDeletionRecord)
{
    signIn(true, false);
    const qint64 id = addBox(15, std::nullopt, true);
    addDeletion(id, QStringLiteral("Нет прав"));
    // Switched on only after the box and its deletion record are in place, so that the setup does
    // not run into the failure.
    failUpdatesOf("doc_inmove_boxes");
    auto box = card(id);
    ASSERT_TRUE(box);

    // The failure reaches the caller as an exception and is not turned into a false result.
    EXPECT_ANY_THROW(box->withdrawDeletion());

    EXPECT_EQ(deleteRecords(24, id), 1);
    EXPECT_EQ(signDelOf(id), 1);
    // The flag may be set only once the whole withdrawal has succeeded, or the card would report a
    // deletion withdrawn that is still pending.
    EXPECT_FALSE(box->deletionWithdrawn());
}

} // namespace
} // namespace vm::test
