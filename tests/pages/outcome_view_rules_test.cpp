// Which fields of the shipment page take input in each state, and the lines
// of its message panel with their buttons.

#include "ui/page/docs_concrete_outcome/outcome_view_rules.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace vm::test {
namespace {

using S = DocStatuses;
using E = outcome::ViewEnabling;
using outcome::LineAction;

// One expected flag. The pointer to member lets a table row name just the fields it cares about
// and the loop read them from any result; a field the row leaves out goes unchecked.
struct Expect {
    bool E::*field;
    const char *name;
    bool on;
};
// The field's own name is turned into the text for the failure message: OUTCOME_ON(gross) gives
// Expect{&E::gross, "gross", true}. A name that is not a bool member of ViewEnabling does not
// compile.
#define OUTCOME_ON(f) Expect{&E::f, #f, true}
#define OUTCOME_OFF(f) Expect{&E::f, #f, false}

// A base state for the table rows. Conditions not named here keep the defaults of ViewConditions,
// and the named ones have to stay in the order in which that struct declares them.
outcome::ViewConditions newDraft()
{
    return {.status = S::draft, .ownSite = true, .statusValid = true, .storeEnabled = true};
}

// The store rule says yes here, so the row that turns storeEnabled off differs from this state in
// that one condition, and the store field going off can be put down to it.
outcome::ViewConditions receivingInWork()
{
    return {.status = S::inWork, .incoming = true, .ownSite = true, .statusValid = true, .storeEnabled = true};
}

// Account and payer are already chosen, yet the correction row expects both fields on, while a
// draft with both chosen expects them off. The pair of rows pins that the choice locks a draft but
// not a correction.
outcome::ViewConditions closedAdminEdit()
{
    return {.status = S::closed, .adminEdit = true, .ownSite = true, .statusValid = true, .faceaccChosen = true,
            .payerChosen = true};
}

// Takes the conditions by value, so a row's change stays in its own copy. The callable has to take
// its argument by reference; a lambda taking a copy would leave the row equal to its base state.
outcome::ViewConditions with(outcome::ViewConditions c, auto change)
{
    change(c);
    return c;
}

// Each row starts from a base state, mostly changes a condition or two, and lists the flags that
// matter for it. With incoming turned off, for example, material goes from on to off while gross
// stays on.
TEST(OutcomeViewRulesTest, eachStateOpensTheFieldsItsWeigherMayChange)
{
    // The two conditions that together stand for an issued certificate, kept in one place because
    // two rows need them.
    const auto issued = [](outcome::ViewConditions &c) {
        c.noCertificateStatus = false;
        c.issuedCertificate = true;
    };
    struct Case {
        const char *name;
        outcome::ViewConditions conditions;
        std::vector<Expect> expect;
    };
    const std::vector<Case> cases = {
        {"a new draft",
         newDraft(),
         {OUTCOME_ON(vehicle), OUTCOME_ON(driver), OUTCOME_ON(rfidReload), OUTCOME_ON(storeOperation),
          OUTCOME_ON(faceacc), OUTCOME_ON(payer), OUTCOME_ON(department), OUTCOME_ON(productionOrder),
          OUTCOME_ON(dateTap), OUTCOME_ON(store), OUTCOME_OFF(material), OUTCOME_OFF(partyOwner), OUTCOME_OFF(fund),
          OUTCOME_OFF(gross), OUTCOME_OFF(tare), OUTCOME_OFF(declaration), OUTCOME_ON(actionButtonsShown),
          OUTCOME_ON(actionButtons)}},
        {"a draft from a template", with(newDraft(), [](auto &c) { c.fromTemplate = true; }),
         {OUTCOME_OFF(rfidReload), OUTCOME_ON(vehicle)}},
        {"a draft whose account and payer are chosen",
         with(newDraft(), [](auto &c) { c.faceaccChosen = c.payerChosen = true; }),
         {OUTCOME_OFF(faceacc), OUTCOME_OFF(payer)}},
        {"the receiving copy in work",
         receivingInWork(),
         {OUTCOME_ON(material), OUTCOME_ON(partyOwner), OUTCOME_ON(fund), OUTCOME_ON(storeOperation),
          OUTCOME_ON(faceacc), OUTCOME_ON(productionOrder), OUTCOME_ON(gross), OUTCOME_ON(tare), OUTCOME_ON(store),
          OUTCOME_OFF(vehicle), OUTCOME_OFF(driver), OUTCOME_OFF(dateTap), OUTCOME_ON(weightComment)}},
        {"the receiving copy whose store rule says no", with(receivingInWork(), [](auto &c) { c.storeEnabled = false; }),
         {OUTCOME_OFF(store)}},
        {"a sender's shipment in work",
         with(receivingInWork(), [](auto &c) { c.incoming = false; }),
         {OUTCOME_OFF(material), OUTCOME_OFF(partyOwner), OUTCOME_OFF(storeOperation), OUTCOME_OFF(productionOrder),
          OUTCOME_ON(gross), OUTCOME_ON(tare)}},
        {"a frozen receiving copy",
         with(receivingInWork(), [](auto &c) { c.frozen = true; }),
         {OUTCOME_OFF(material), OUTCOME_OFF(partyOwner), OUTCOME_OFF(fund), OUTCOME_OFF(storeOperation),
          OUTCOME_OFF(faceacc), OUTCOME_OFF(payer), OUTCOME_OFF(department), OUTCOME_OFF(productionOrder),
          OUTCOME_OFF(gross), OUTCOME_OFF(tare), OUTCOME_OFF(store), OUTCOME_OFF(gost), OUTCOME_OFF(weightComment),
          OUTCOME_OFF(declaration)}},
        {"a frozen copy under correction keeps its comment",
         with(receivingInWork(), [](auto &c) { c.frozen = c.adminEdit = true; }),
         {OUTCOME_ON(weightComment), OUTCOME_OFF(gross)}},
        {"a cancelled certificate",
         with(receivingInWork(),
              [](auto &c) {
                  // Unlike the frozen row, which closes them, this one expects payer, department,
                  // gost and the comment to stay open while the weights and the action buttons are
                  // off.
                  c.cancelled = true;
                  c.noCertificateStatus = false;
              }),
         {OUTCOME_OFF(actionButtons), OUTCOME_OFF(material), OUTCOME_OFF(gross), OUTCOME_ON(payer),
          OUTCOME_ON(department), OUTCOME_ON(productionOrder), OUTCOME_ON(gost), OUTCOME_ON(weightComment)}},
        {"a correction without certificate",
         closedAdminEdit(),
         {OUTCOME_ON(gross), OUTCOME_ON(tare), OUTCOME_ON(vehicle), OUTCOME_ON(driver), OUTCOME_ON(storeOperation),
          OUTCOME_ON(faceacc), OUTCOME_ON(payer), OUTCOME_ON(gost), OUTCOME_OFF(actionButtonsShown),
          OUTCOME_OFF(dateTap), OUTCOME_OFF(declaration)}},
        {"a support user's correction", with(closedAdminEdit(), [](auto &c) { c.support = true; }),
         {OUTCOME_ON(declaration)}},
        {"a correction with an issued certificate and the declared net",
         with(closedAdminEdit(), issued),
         {OUTCOME_OFF(gross), OUTCOME_OFF(tare), OUTCOME_OFF(vehicle), OUTCOME_OFF(storeOperation), OUTCOME_ON(driver)}},
        {"a correction with an issued certificate and another net",
         with(closedAdminEdit(),
              [&](auto &c) {
                  // Builds on the previous row: the certificate alone turns gross and tare off,
                  // and the weight difference added to it turns both on again.
                  issued(c);
                  c.weightDifference = true;
              }),
         {OUTCOME_ON(gross), OUTCOME_ON(tare)}},
        {"a correction of a difference document",
         with(closedAdminEdit(), [](auto &c) { c.overloadChild = true; }),
         {OUTCOME_ON(gross), OUTCOME_OFF(tare), OUTCOME_OFF(vehicle), OUTCOME_OFF(driver), OUTCOME_OFF(storeOperation),
          OUTCOME_OFF(faceacc), OUTCOME_OFF(payer), OUTCOME_OFF(department), OUTCOME_OFF(productionOrder)}},
        {"a closed shipment", with(closedAdminEdit(), [](auto &c) { c.adminEdit = false; }),
         {OUTCOME_OFF(gross), OUTCOME_OFF(vehicle), OUTCOME_OFF(gost), OUTCOME_OFF(weightComment),
          OUTCOME_OFF(actionButtonsShown)}},
        {"an invalid status", with(newDraft(), [](auto &c) { c.statusValid = false; }),
         {OUTCOME_OFF(actionButtons), OUTCOME_ON(actionButtonsShown)}},
        // A read-only page takes no input outside a correction: it could not save it.
        {"a read-only page in work",
         with(receivingInWork(), [](auto &c) { c.readonly = true; }),
         {OUTCOME_OFF(gross), OUTCOME_OFF(material), OUTCOME_OFF(payer), OUTCOME_OFF(weightComment),
          OUTCOME_OFF(actionButtonsShown)}},
        {"a read-only page under correction",
         with(closedAdminEdit(), [](auto &c) { c.readonly = true; }),
         {OUTCOME_ON(gross), OUTCOME_ON(vehicle), OUTCOME_ON(gost)}},
    };
    for (const Case &c : cases) {
        const E e = outcome::viewEnabling(c.conditions);
        // EXPECT rather than ASSERT, so a wrong flag does not hide the ones after it; the message
        // names the row and the field, as in "a new draft: vehicle".
        for (const Expect &x : c.expect)
            EXPECT_EQ(e.*(x.field), x.on) << c.name << ": " << x.name;
    }
}

TEST(OutcomeViewRulesTest, theMessageLinesComeInTheirOrderWithTheButtonsOfTheUsersRole)
{
    // Every error input is filled at once, so the test sees the full order of the lines. Each
    // reason is a different word, so a reason landing in the wrong line shows up in the text.
    outcome::MessageInputs all;
    all.accessDenied = true;
    all.serverUnavailable = true;
    all.vsdError = u"нет ответа"_s;
    all.docError = u"склад"_s;
    all.modDelError = u"удалён"_s;
    all.modUpdateError = u"правка"_s;
    all.introduceError = u"учёт"_s;
    all.repaidError = u"гашение"_s;
    // The position counts: entry i is compared with line i of the result and goes with entry i of
    // each role's actions, so a line added here needs an action in every case below.
    const QStringList texts = {
        u"Ошибка доступа к документу"_s,
        u"Ошибка запроса ВСД. Нет доступа к серверу."_s,
        u"Ошибка получения ВСД: нет ответа"_s,
        u"Ошибка документа: склад"_s,
        u"Ошибка удаления документа: удалён"_s,
        u"Ошибка корректировки документа: правка"_s,
        u"Ошибка отработки: учёт"_s,
        u"Ошибка гашения ВСД: гашение"_s,
    };
    struct Case {
        const char *name;
        bool admin, support;
        std::vector<LineAction> actions;   // per line of `texts`
    };
    using A = LineAction;
    // The certificate retry is offered to all three roles. Cancelling a deletion and retrying a
    // repayment need the administrator, and clearing updates needs the support user.
    const std::vector<Case> cases = {
        {"a weigher", false, false, {A::none, A::none, A::retryCertificate, A::none, A::none, A::none, A::none, A::none}},
        {"an administrator", true, false,
         {A::none, A::none, A::retryCertificate, A::none, A::cancelDeletion, A::none, A::none, A::retryRepayment}},
        {"a support user", false, true,
         {A::none, A::none, A::retryCertificate, A::none, A::none, A::clearUpdates, A::none, A::none}},
    };
    for (const Case &c : cases) {
        // A fresh copy for each role, so that only the two role flags differ between the runs.
        outcome::MessageInputs in = all;
        in.admin = c.admin;
        in.support = c.support;
        const std::vector<outcome::MessageLine> lines = outcome::messageLines(in);
        // Has to stop the test on a mismatch, since the loop below uses the line's index to read
        // the expected texts and actions.
        ASSERT_EQ(lines.size(), std::size_t(texts.size())) << c.name;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text, texts[int(i)]) << c.name;
            EXPECT_EQ(lines[i].action, c.actions[i]) << c.name << ": " << lines[i].text.toStdString();
        }
    }
    EXPECT_TRUE(outcome::messageLines({}).empty()) << "no line applies: the panel is absent";
    // Only the frozen flag is set, so its line stands alone and can be checked at index 0.
    outcome::MessageInputs frozen;
    frozen.frozen = true;
    // The one line in the user's language.
    for (const auto &[locale, text] : std::vector<std::pair<QLocale, QString>>{
             {QLocale(QLocale::Russian), u"Запрет редактирования, до получения парного документа."_s},
             {QLocale(QLocale::English), u"Prohibition of editing until the paired document is received."_s}}) {
        // The default locale is process-wide and has to be set before messageLines() is called, as
        // the expected text changes with it.
        QLocale::setDefault(locale);
        const auto lines = outcome::messageLines(frozen);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, text);
    }
    // Leaves the C locale as the default, so tests that run later in the same process do not
    // inherit English from the last pass.
    QLocale::setDefault(QLocale::c());
}

} // namespace
} // namespace vm::test
