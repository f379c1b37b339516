// The document journals over a real database file: the shared core (sort,
// marks, lock boundary, removal flow, reload generation) and the shipment and
// tare journals built on it.

#include "controls_test_support.h"
#include "journal_dialog_log.h"

#include "domain/model/docs/outcome_model.h"
#include "domain/model/reference/agnlist_model.h"
#include "domain/model/registry/outcome_task_model.h"
#include "domain/store/outcome_overload.h"
#include "domain/store/wp_sys_store.h"
#include "domain/store/wp_store/outbox.h"
#include "ui/page/journals/docs_outcome/docs_outcome_controller.h"
#include "ui/page/journals/docs_outcome_task_list/docs_outcome_task_list_controller.h"
#include "ui/page/journals/docs_prod_income/shift_docs_controller.h"
#include "ui/page/journals/docs_tara/docs_tara_controller.h"
#include "utils/date_format.h"
#include "ui/page/journals/journal/status_close_flow.h"
#include "ui/page/journals/viewing_all_docs/viewing_all_docs_controller.h"
#include "ui/router/navigator.h"
#include "ui/router/outcome_page_opt.h"
#include "ui/widget/app_introduce_form.h"
#include "ui/widget/app_wshift_alert.h"
#include "utils/zone/unhandled_error.h"
#include "vorn_widgets/core/completion.h"
#include "ui/ui_test_support.h"
#include "vorn_widgets/widgets/app_table/filter_dialogs.h"
#include "vorn_widgets/widgets/app_text_field.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace vm::test {
namespace {

using journal::JournalPolicy;

// The site the journals are opened for. Whether an order's sending or receiving site equals it
// decides if the order's shipments are outgoing or incoming, and with that which weight is
// expected second.
constexpr qint64 kSite = 2;
constexpr qint64 kOtherSite = 1;
// Ties the document kind to its number reserve: both rows added in the set-up carry this value and
// the same prefix, which is how a new shipment number finds its range.
constexpr qint64 kOutcomeDocType = 61;

class JournalTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        repo->addDocs({outcomeKind()});
        // The reserve runs from 100 to 199, above the numbers the tests give by hand. A number
        // drawn from it is therefore easy to tell apart: the first is 100, and the next one
        // offered is 101.
        repo->addDocnumReserve({.doctype = kOutcomeDocType, .docpref = QStringLiteral("ОТ"), .min = 100, .max = 199});
        sys = std::make_shared<WpSysStore>(unowned<WpCollectionsRepository>(*repo), nullptr, nullptr,
                                           unowned<const Clock>(clock));
        PersonModel user;
        // The two ids differ on purpose of the checks: the change log is compared with 1007, the
        // `userId`, so an entry written with the plain `id` of 7 would be noticed.
        user.id = 7;
        user.userId = 1007;
        user.signDocs = true;
        session.currentUser.set(user);
        ZskModel zsk;
        zsk.id = kSite;
        session.currentZsk.set(zsk);
    }

    static collections::DocModel outcomeKind()
    {
        collections::DocModel k;
        k.id = 1;
        k.doctype = kOutcomeDocType;
        k.docpref = QStringLiteral("ОТ");
        k.unitName = numbering_kind::outcome();
        return k;
    }

    // Stores an order in work and returns it with the row id the file gave it. By default it
    // leaves this site; pass no sending site and `kSite` as the receiver for an external receipt,
    // or the two sites swapped for a delivery from the other one.
    OutcomeTaskModel order(std::optional<qint64> from = kSite, std::optional<qint64> to = kOtherSite)
    {
        OutcomeTaskModel t;
        t.docDate = DateTime::fromParts(2024, 5, 10, 8);
        t.zskFromId = from;
        t.zskToId = to;
        t.status = DocStatuses::inWork;
        t.id = repo->addDocOutcomeTask(t);
        return t;
    }

    // Builds a shipment without saving it. The sites are copied from the order, so the direction
    // follows the order's; the returned model has no row id of its own until `add` stores it and
    // the caller keeps the result.
    OutcomeModel shipment(const OutcomeTaskModel &task, DocStatuses status, qint64 num, DateTime date)
    {
        OutcomeModel m;
        m.taskLocalId = task.id;
        m.zskFromId = task.zskFromId;
        m.zskToId = task.zskToId;
        m.status = status;
        m.docPref = QStringLiteral("ОТ");
        m.docNum = num;
        m.docDate = date;
        return m;
    }
    qint64 add(const OutcomeModel &m) { return repo->addDocOutcome(m); }

    // Connects a journal to the fixture's stores, session and dialog log. The callbacks and
    // `sortColumn` point into the fixture, which outlives the controllers made in a test body.
    // Tests change single links on the returned copy before they build a controller from it.
    OutcomeJournalLinks links()
    {
        OutcomeJournalLinks l;
        l.session = session.view();
        l.docs = docs;
        l.numbers = sys;
        l.settings = settingsStore;
        l.clock = unowned<const Clock>(clock);
        l.zskId = kSite;
        l.dialogs = log.dialogs();
        l.openRoute = [this](QString route, RouteArgs args) -> QCoro::Task<QVariant> {
            // The route and its arguments are noted before the route is looked up, so an attempt
            // to open an unregistered page still appears in `opened`. A test that expects no
            // attempt checks that this list is empty.
            opened << route;
            openedArgs << args.values();
            if (!registered.contains(route))
                throw RouteError("Страница " + route.toStdString() + " не зарегистрирована");
            co_return QVariant();
        };
        l.sortColumn = &sortMemory;
        return l;
    }
    // Returns a journal whose first reload has finished, so its rows can be compared at once.
    // Build the controller directly when a test needs changed links, or needs to hold the first
    // read back.
    std::unique_ptr<DocsOutcomeController> journalOf(const OutcomeTaskModel &task)
    {
        auto c = std::make_unique<DocsOutcomeController>(links(), task);
        runVoid(c->reload());
        return c;
    }
    // Lists the document numbers in the order the journal shows its rows, which makes sorting and
    // reloading visible as a plain list.
    static QList<qint64> numbersOf(const DocsOutcomeController &c)
    {
        QList<qint64> out;
        for (const auto &[doc, n] : c.rows())
            out << doc.docNum;
        return out;
    }

    OwnedJournalSession session;
    std::shared_ptr<WpSysStore> sys;
    JournalDialogLog log;
    // The sort choice lives outside the journals, so a second journal in the same test starts with
    // what the first one left. The start value 3 is the date column with the newest first; a test
    // that loops and taps the header has to set it back.
    Obs<int> sortMemory{3};
    QStringList opened;
    QList<QVariantMap> openedArgs;
    // The routes that open without an error. It starts empty, so a test that expects a page to
    // open adds the route first; otherwise the opener throws `RouteError`.
    QStringList registered;
};

// ---- the core as data

TEST(JournalCore, signedSortFlipsAndIcons)
{
    // The sign carries the direction and the absolute value the column. Tapping the current column
    // flips the sign, so 3 becomes -3 and -3 becomes 3, while another column is taken as it was
    // tapped: from -3 a tap on 1 gives 1, with nothing kept of the old direction.
    struct Case {
        int current, tapped, next;
    } cases[] = {{3, 3, -3}, {-3, 3, 3}, {3, 1, 1}, {-3, 1, 1}, {1, 2, 2}, {2, -2, -2}};
    for (const Case &c : cases)
        EXPECT_EQ(journal::nextSortColumn(c.current, c.tapped), c.next) << c.current << " tap " << c.tapped;
    // Positive is descending and shows the downward arrow, negative is ascending and shows the
    // upward one. The icon of column 3 while column 1 is sorted is the neutral one.
    EXPECT_EQ(journal::sortIcon(3, 3), vw::Icon::ArrowDownward);
    EXPECT_EQ(journal::sortIcon(-3, 3), vw::Icon::ArrowUpward);
    EXPECT_EQ(journal::sortIcon(1, 3), vw::Icon::UnfoldMore);
}

// Sorting by a column keeps equal keys in their order, either way, numbers
// and texts alike, and a list already in order stays as it is: the order a
// plain stable sort of the keys gives.
TEST(JournalCore, signedSortIsStableForNumbersAndTexts)
{
    struct Item {
        qint64 number;
        QString text;
        int place;
    };
    // The factor leaves 2 over when divided by 13, so the keys run 0, 2, 4 and so on, wrapping at
    // 13: item 7 gets 1. Two hundred items share thirteen keys, about fifteen to each, and a sort
    // that is not stable has many ties to disturb.
    const auto numberOf = [](int i) { return qint64((i * 7919) % 13); };   // many ties
    std::vector<Item> shuffled, ascending;
    for (int i = 0; i < 200; ++i) {
        // The first list is out of order, with only five different texts, "0" to "4". The second
        // rises by one every three items and has the same empty text throughout, so it covers
        // input already in order and a column where every key is equal.
        shuffled.push_back({numberOf(i), QString::number(numberOf(i) % 5), i});
        ascending.push_back({i / 3, QString(), i});
    }
    // Gives column 1 a number and column 2 a text, the two kinds a sort key can hold. For another
    // column it returns nothing, which the last check uses.
    const auto keyOf = [](int column, const Item &item) -> std::optional<journal::SortKey> {
        if (column == 1)
            return item.number;
        if (column == 2)
            return item.text;
        return std::nullopt;
    };
    for (const auto *items : {&shuffled, &ascending}) {
        for (const int sortColumn : {1, -1, 2, -2}) {
            SCOPED_TRACE(sortColumn);
            std::vector<Item> expected = *items;
            // The reference result. A positive column puts the larger key first, a negative one
            // the smaller. Both comparisons are strict, so equal keys compare false either way
            // round and `stable_sort` leaves them in their former order.
            std::stable_sort(expected.begin(), expected.end(), [&](const Item &a, const Item &b) {
                const journal::SortKey ka = *keyOf(std::abs(sortColumn), a);
                const journal::SortKey kb = *keyOf(std::abs(sortColumn), b);
                return sortColumn > 0 ? kb < ka : ka < kb;
            });
            std::vector<Item> sorted = *items;
            journal::sortSigned(sorted, sortColumn, keyOf);
            // The places are compared rather than the keys. Two items with equal keys that changed
            // places would give the same list of keys, and only the original position shows the
            // swap.
            std::vector<int> expectedPlaces, sortedPlaces;
            for (std::size_t i = 0; i < sorted.size(); ++i) {
                expectedPlaces.push_back(expected[i].place);
                sortedPlaces.push_back(sorted[i].place);
            }
            EXPECT_EQ(sortedPlaces, expectedPlaces);
        }
    }
    // A column without a key leaves the order.
    std::vector<Item> kept = shuffled;
    journal::sortSigned(kept, 3, keyOf);
    EXPECT_EQ(kept.front().place, 0);
    EXPECT_EQ(kept.back().place, 199);
}

// The mark depends on the status as well as on the posting. Without a posting it is a minus. A
// posted shipment gets its plus from work onwards, while a posted receipt in work still shows an
// exclamation mark and gets the plus when closed.
TEST(JournalCore, postingMarkByKind)
{
    struct Case {
        const JournalPolicy *policy;
        DocStatuses status;
        bool posted;
        const char *mark;
    } cases[] = {
        {&JournalPolicy::outcome(), DocStatuses::draft, true, "!"},
        {&JournalPolicy::outcome(), DocStatuses::inWork, true, "+"},
        {&JournalPolicy::outcome(), DocStatuses::closed, true, "+"},
        {&JournalPolicy::outcome(), DocStatuses::draft, false, "-"},
        {&JournalPolicy::prodIncome(), DocStatuses::draft, true, "!"},
        {&JournalPolicy::prodIncome(), DocStatuses::inWork, true, "!"},
        {&JournalPolicy::prodIncome(), DocStatuses::closed, true, "+"},
        {&JournalPolicy::inmove(), DocStatuses::inWork, true, "!"},
        {&JournalPolicy::inmove(), DocStatuses::inWork, false, "-"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(journal::postingMark(c.posted, c.status, *c.policy), QString::fromUtf8(c.mark))
            << int(c.policy->kind.value()) << " status " << c.status.value() << " posted " << c.posted;
}

TEST(JournalCore, lockBoundaryIsTheEndOfTheLockDayToTheMicrosecond)
{
    const DateTime lock = DateTime::fromParts(2024, 5, 1, 0, 0, 0);
    // The lock is stored as midnight, and adding 86399 seconds gives 23:59:59 of the same day. A
    // document at exactly that moment is locked; one microsecond later it is free. The three kinds
    // share one lock date here, so they can be checked against the same edge.
    const DateTime dayEnd = lock.addSeconds(86399);
    ZskModel zsk;
    zsk.outcomeLockDate = lock;
    zsk.prodIncomeLockDate = lock;
    zsk.inmoveLockDate = lock;
    struct Case {
        const JournalPolicy *policy;
        qint64 offsetUs;
        bool locked;
    } cases[] = {{&JournalPolicy::outcome(), -1, true},    {&JournalPolicy::outcome(), 0, true},
                 {&JournalPolicy::outcome(), 1, false},    {&JournalPolicy::prodIncome(), 0, true},
                 {&JournalPolicy::prodIncome(), 1, false}, {&JournalPolicy::inmove(), 0, true},
                 {&JournalPolicy::inmove(), 1, false}};
    for (const Case &c : cases) {
        const DateTime date = DateTime::fromMicrosecondsSinceEpoch(dayEnd.microsecondsSinceEpoch() + c.offsetUs);
        const auto got = journal::listLockDate(date, std::nullopt, zsk, *c.policy);
        EXPECT_EQ(got.has_value(), c.locked) << c.offsetUs;
        if (got) {
            // What comes back is the lock date as stored, midnight, and not the end of the day
            // that was used for the comparison.
            EXPECT_EQ(*got, lock);
        }
    }
    // Only the kind's own lock date counts.
    ZskModel onlyOutcome;
    // Only the shipments' date is set, so a receipt finds no lock although a lock date exists.
    // Without a site there is no date to compare with, and nothing is locked.
    onlyOutcome.outcomeLockDate = lock;
    EXPECT_FALSE(journal::listLockDate(lock, std::nullopt, onlyOutcome, JournalPolicy::prodIncome()));
    EXPECT_FALSE(journal::listLockDate(lock, std::nullopt, std::nullopt, JournalPolicy::outcome()));
}

TEST(JournalCore, loadingErrorLineCodes)
{
    // No errors give no line at all, rather than an empty one. One error uses the singular
    // wording, two are listed one under the other, and four are replaced by their count, with a
    // different code in front of the text.
    EXPECT_FALSE(journal::loadingErrorsLine({}));
    EXPECT_EQ(*journal::loadingErrorsLine({QStringLiteral("a")}),
              QStringLiteral("020Ошибка при загрузке документов: a\r\nПРОБЛЕМНЫЕ ЗАПИСИ НЕ ОТОБРАЖАЮТСЯ!"));
    EXPECT_EQ(*journal::loadingErrorsLine({QStringLiteral("a"), QStringLiteral("b")}),
              QStringLiteral("020Ошибки при загрузке документов: a\r\nb\r\nПРОБЛЕМНЫЕ ЗАПИСИ НЕ ОТОБРАЖАЮТСЯ!"));
    EXPECT_EQ(*journal::loadingErrorsLine({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                           QStringLiteral("d")}),
              QStringLiteral("021Ошибки при загрузке документов: Строк: 4.\r\nПРОБЛЕМНЫЕ ЗАПИСИ НЕ ОТОБРАЖАЮТСЯ!"));
}

TEST_F(JournalTest, removalRunsLockThenCertificateThenPostedThenConfirm)
{
    // The checks stop at the first that refuses. The first case is locked, has a certificate and
    // is posted, yet only the lock is reported; the next two each drop the reason found before.
    // The question to the user comes last, when nothing else has refused.
    const DateTime lock = DateTime::fromParts(2024, 5, 1, 9, 30, 0);
    struct Case {
        const char *name;
        const JournalPolicy *policy;
        // Status and posting work together: a posted shipment is refused already in work, whereas
        // a posted receipt or movement in work may still be removed after a question and is
        // refused once closed.
        DocStatuses status;
        bool posted;
        std::optional<DateTime> lockDate;
        bool certificate;
        bool accept;
        journal::RemovalRefusal expected;
        QString shown;
    } cases[] = {
        {"locked first", &JournalPolicy::outcome(), DocStatuses::inWork, true, lock, true, true,
         journal::RemovalRefusal::locked,
         QStringLiteral("warn:Внимание!|Редактирование документа ОТ-5 запрещено!\r\n(От 01.05.2024 09:30:00)!")},
        {"certificate before posting", &JournalPolicy::outcome(), DocStatuses::inWork, true, std::nullopt, true, true,
         journal::RemovalRefusal::certificate,
         QStringLiteral("attention:Удаление документа по которому сгенерировано ВСД (либо в процессе генерации) запрещено!")},
        {"posted shipment in work", &JournalPolicy::outcome(), DocStatuses::inWork, true, std::nullopt, false, true,
         journal::RemovalRefusal::posted,
         QStringLiteral("warn:Внимание!|Для удаления документа ОТ-5 необходимо снять проведение!")},
        {"posted receipt in work is asked", &JournalPolicy::prodIncome(), DocStatuses::inWork, true, std::nullopt,
         false, true, journal::RemovalRefusal::none,
         QStringLiteral("confirm:Удалить?|Вы действительно хотите удалить документ: ОТ 5?")},
        {"posted closed receipt", &JournalPolicy::prodIncome(), DocStatuses::closed, true, std::nullopt, false, true,
         journal::RemovalRefusal::posted,
         QStringLiteral("warn:Внимание!|Для удаления документа ОТ 5 необходимо снять проведение!")},
        {"posted closed movement, its number joined by a hyphen", &JournalPolicy::inmove(), DocStatuses::closed, true,
         std::nullopt, false, true, journal::RemovalRefusal::posted,
         QStringLiteral("warn:Внимание!|Для удаления документа ОТ-5 необходимо снять проведение!")},
        {"posted movement in work is asked", &JournalPolicy::inmove(), DocStatuses::inWork, true, std::nullopt, false,
         true, journal::RemovalRefusal::none,
         QStringLiteral("confirm:Удалить?|Вы действительно хотите удалить документ: ОТ 5?")},
        {"receipts ignore certificates", &JournalPolicy::prodIncome(), DocStatuses::draft, false, std::nullopt, true,
         false, journal::RemovalRefusal::declined,
         QStringLiteral("confirm:Удалить?|Вы действительно хотите удалить документ: ОТ 5?")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        log.shown.clear();
        log.accept = c.accept;
        bool removed = false;
        journal::JournalDoc doc{.id = 1, .status = c.status, .docPref = QStringLiteral("ОТ"), .docNum = 5,
                                .introduceStatus = c.posted, .lockDate = c.lockDate};
        // Kept in a named variable for the whole run, because the removal is a coroutine and may
        // use the dialogs after it has been suspended.
        const journal::JournalDialogs dialogs = log.dialogs();
        auto out = run(journal::runRemoval(doc, *c.policy, c.certificate, dialogs, [&] { removed = true; }));
        EXPECT_EQ(*out->value, c.expected);
        // The callback that deletes runs only when there was no refusal. A user who says no counts
        // as a refusal too, `declined`, and the document stays.
        EXPECT_EQ(removed, c.expected == journal::RemovalRefusal::none);
        // Exactly one dialog is expected for each case. A second line would mean that the removal
        // went on to a later check after one had already answered.
        EXPECT_EQ(log.shown, QStringList{c.shown});
    }
}

TEST_F(JournalTest, reloadGenerationDropsALateLoad)
{
    const OutcomeTaskModel task = order();
    add(shipment(task, DocStatuses::draft, 1, DateTime::fromParts(2024, 5, 10, 9)));
    OutcomeJournalLinks l = links();
    vw::Completion<bool> firstMayFinish;
    int reads = 0;
    QList<OutcomeModel> stale;
    // This shipment, number 99, is not saved. It stands for an outdated list: if the late read
    // were accepted, 99 would appear in the journal, although the file holds only number 1.
    stale << shipment(task, DocStatuses::draft, 99, DateTime::fromParts(2024, 5, 10, 9));
    l.readShipments = [&](qint64 id) -> QCoro::Task<QList<OutcomeModel>> {
        // Only the first read waits. The second reads the file at once, so it overtakes the first,
        // and the order in which the reads end is the reverse of the order in which they began.
        if (++reads == 1) {
            co_await firstMayFinish;
            co_return stale;   // what the list was when the slow read began
        }
        co_return repo->getDocOutcomeListFromRno(id);
    };
    DocsOutcomeController c(l, task);
    auto slow = startVoid(c.reload());
    runVoid(c.reload());
    ASSERT_EQ(numbersOf(c), QList<qint64>{1});
    // The slow read ends after the newer one has filled the rows. Its result is dropped: the list
    // still holds 1, and `reloadCount` stays 1 because a reload that was overtaken is not counted.
    firstMayFinish.complete(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow->done; }, 5000));
    EXPECT_EQ(numbersOf(c), QList<qint64>{1});
    EXPECT_EQ(c.reloadCount(), 1);
}

// A row turns red while a shipment in work lacks the weight that this site takes second: gross
// when it leaves, tare when it arrives. A draft does not wait yet, and a deletion wins over
// waiting and gives grey.
TEST_F(JournalTest, rowsDecorationByKindAndDirection)
{
    struct Case {
        const char *name;
        bool outgoing;
        DocStatuses status;
        std::optional<double> brutto, tara;
        bool deleted;
        std::optional<QColor> background;
    } cases[] = {
        {"outgoing waits for gross", true, DocStatuses::inWork, std::nullopt, 15000, false, QColor(Qt::red)},
        {"outgoing weighed", true, DocStatuses::inWork, 52000, 15000, false, std::nullopt},
        {"incoming waits for tare", false, DocStatuses::inWork, 52000, std::nullopt, false, QColor(Qt::red)},
        {"incoming draft is not waiting", false, DocStatuses::draft, 52000, std::nullopt, false, std::nullopt},
        {"deleted is grey", true, DocStatuses::inWork, std::nullopt, 15000, true, QColor(0xFFD6D6D6)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // No sending site makes the shipment incoming, so the weight awaited is the tare. The same
        // pair of weights can therefore mean finished in one direction and waiting in the other.
        const OutcomeTaskModel task = c.outgoing ? order(kSite, kOtherSite) : order(std::nullopt, kSite);
        OutcomeModel m = shipment(task, c.status, 1, DateTime::fromParts(2024, 5, 10, 9));
        m.brutto = c.brutto;
        m.tara = c.tara;
        m.signDel = c.deleted;
        add(m);
        auto j = journalOf(task);
        ASSERT_EQ(j->table.controller.rows().size(), 1u);
        EXPECT_EQ(j->table.controller.rows()[0].backgroundColor, c.background);
        // The feed never offers a deleted shipment for its second weighing.
        EXPECT_EQ(j->reverseWeightingList.size(), c.background == QColor(Qt::red) ? 1u : 0u);
    }
}

// A shipment shows itself posted while the server has its posting or is still
// to get a withdrawal, and marks a posting record that failed; a record of
// another kind under the same local id is not the shipment's.
TEST_F(JournalTest, shipmentsPostingRecordsMarkTheirRows)
{
    // The rows follow two questions. Posted is shown for a posting, sent or not, and for a
    // withdrawal that has not been sent, since the server still holds the posting. Marked is shown
    // for a stored failure, except where its text says that the server has yet to be asked.
    struct Case {
        const char *name;
        qint64 kind;
        bool posting;
        bool sent;
        bool failed;
        bool shownPosted;
        bool marked;
        // The stored failure, where `failed`; none: "нет связи".
        const char *error = nullptr;
    } cases[] = {
        {"posting waits", 13, true, false, false, true, false},
        {"posting sent", 13, true, true, false, true, false},
        {"posting failed", 13, true, false, true, true, true},
        {"withdrawal waits", 13, false, false, false, true, false},
        {"withdrawal sent", 13, false, true, false, false, false},
        {"withdrawal failed after sending", 13, false, true, true, false, true},
        {"a movement's posting", 4, true, false, true, false, false},
        // Its answer lost: no failure, it waits for the server to be asked.
        {"posting waits for the server", 13, true, false, true, true, false,
         "Отработка документа ожидает проверки на сервере: ответ на её отправку не получен"},
        {"withdrawal waits for the server", 13, false, false, true, true, false,
         "Отмена отработки документа ожидает проверки на сервере: ответ на её отправку не получен"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const OutcomeTaskModel task = order();
        const qint64 id = add(shipment(task, DocStatuses::inWork, 1, DateTime::fromParts(2024, 5, 10, 9)));
        // The record of the previous case is removed first, so that the table holds only the
        // combination under test when the journal reads it.
        raw().exec("DELETE FROM doc_mod_introduce");
        // The row is written with SQL to fix each field. An absent failure and an absent sending
        // time are stored as null and not as an empty text or zero, since it is their presence
        // that decides what is shown.
        raw().exec("INSERT INTO doc_mod_introduce (doc_type, doc_local_id, introduce_direction, error, "
                   "sending_timestamp, create_timestamp) VALUES (?, ?, ?, ?, ?, 0)",
                   {c.kind, id, qint64(c.posting), c.failed ? db::DbValue(c.error ? QString::fromUtf8(c.error) : QStringLiteral("нет связи")) : db::DbValue(),
                    c.sent ? db::DbValue(qint64(1700000000)) : db::DbValue()});
        auto j = journalOf(task);
        ASSERT_EQ(j->rows().size(), 1u);
        const OutcomeModel shown = j->rows()[0].first;
        EXPECT_EQ(shown.introduceStatus, c.shownPosted);
        EXPECT_EQ(shown.error.has_value(), c.marked);
        EXPECT_EQ(j->table.controller.rows()[0].warning, c.marked);
    }
}

TEST_F(JournalTest, shipmentRowsSortNumberAndSwitchColumns)
{
    // Three shipments with different dates and statuses, added in number order: 1 is closed on the
    // 8th, 2 a draft on the 10th, 3 in work on the 9th. The order by date, the order by status and
    // the order of saving therefore differ from each other.
    const OutcomeTaskModel task = order();
    OutcomeModel a = shipment(task, DocStatuses::closed, 1, DateTime::fromParts(2024, 5, 8, 9));
    a.brutto = 52000;
    a.tara = 15000;
    a.netto = 37000;
    a.serverId = 900;
    OutcomeModel b = shipment(task, DocStatuses::draft, 2, DateTime::fromParts(2024, 5, 10, 9));
    OutcomeModel c = shipment(task, DocStatuses::inWork, 3, DateTime::fromParts(2024, 5, 9, 9));
    add(a);
    add(b);
    add(c);
    // Local id 2 is the second shipment added, the draft. This depends on the order of the three
    // calls above; adding another shipment before it would give the posting to a different row.
    repo->addModIntroduce(ModIntroduceModel{.id = -1, .docType = IDocumentType::outcome, .docLocalId = 2, .introduceDirection = true,
                           .createTimestamp = clock.now()});
    auto j = journalOf(task);
    EXPECT_EQ(numbersOf(*j), (QList<qint64>{2, 3, 1}));   // newest date first
    // The start value is 3, so this tap is on the current column and turns it to -3, oldest first.
    // The choice is written through the pointer to `sortMemory`.
    j->onSortTap(3);
    EXPECT_EQ(sortMemory.value(), -3);
    EXPECT_EQ(numbersOf(*j), (QList<qint64>{1, 3, 2}));
    // A tap on another column starts with its positive direction, which for the status puts closed
    // before in work and the draft last.
    j->onSortTap(1);
    EXPECT_EQ(sortMemory.value(), 1);
    EXPECT_EQ(numbersOf(*j), (QList<qint64>{1, 3, 2}));   // closed, in work, draft

    const auto &rows = j->table.controller.rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].index, 1);
    EXPECT_EQ(rows[2].textAt(1), QStringLiteral("!"));   // a posted draft
    EXPECT_EQ(rows[1].textAt(1), QStringLiteral("-"));
    // The cell positions shift with the columns shown, so they are asked for and not fixed: the
    // gross is at 5 with the number column and at 6 with the ID columns. Tare and net follow it,
    // which is why the net is read two cells further.
    int gross = j->grossCellPosition();
    EXPECT_EQ(gross, 5);
    EXPECT_EQ(rows[0].textAt(gross), QStringLiteral("52000"));
    EXPECT_EQ(rows[0].textAt(gross + 2), QStringLiteral("37000"));
    // A weight's text is made when the table asks for it; its number is the cell's.
    EXPECT_FALSE(rows[0].cell(gross).text);
    EXPECT_EQ(std::get<double>(rows[0].cell(gross).value), 52000.0);
    EXPECT_EQ(rows[0].textAt(3), QStringLiteral("08.05.2024"));

    // Switches from the document number to the ID columns, which changes the cells of the rows.
    // The position and the rows are fetched again afterwards; the server id 900 now stands where
    // the number did.
    j->onDocNumOrIdSwitchTap(1);
    gross = j->grossCellPosition();
    EXPECT_EQ(gross, 6);
    const auto &idRows = j->table.controller.rows();
    EXPECT_EQ(idRows[0].textAt(2), QStringLiteral("900"));
    EXPECT_EQ(idRows[0].textAt(gross), QStringLiteral("52000"));
    EXPECT_EQ(idRows[0].index, 1);   // numbers stay
}

// A long journal's rows are known to be one line high without making their
// texts; a line break in any text a row shows (a waybill number, a driver's
// name, a store's or a point's code) makes them counted.
TEST_F(JournalTest, shipmentRowsAreOneLineUnlessAShownTextBreaksALine)
{
    struct Case {
        // Each case puts a break into one of four texts: the waybill number comes from the
        // shipment itself, the other three from lists in the session. A carriage return alone
        // counts as a break, as the first of them shows.
        const char *name;
        QString ttn, driver, store, point;
        bool oneLine;
    } cases[] = {
        {"one line", QStringLiteral("ТТН-1"), QStringLiteral("ИВАНОВ ИВАН"), QStringLiteral("С-1"), QStringLiteral("П-1"), true},
        {"a waybill number", QStringLiteral("ТТН\r1"), QStringLiteral("ИВАНОВ ИВАН"), QStringLiteral("С-1"), QStringLiteral("П-1"), false},
        {"a driver's name", QStringLiteral("ТТН-1"), QStringLiteral("ИВАНОВ\nИВАН"), QStringLiteral("С-1"), QStringLiteral("П-1"), false},
        {"a store", QStringLiteral("ТТН-1"), QStringLiteral("ИВАНОВ ИВАН"), QStringLiteral("С\n1"), QStringLiteral("П-1"), false},
        {"a point", QStringLiteral("ТТН-1"), QStringLiteral("ИВАНОВ ИВАН"), QStringLiteral("С-1"), QStringLiteral("П\r\n1"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The lists are filled before the journal loads, and their ids 70, 80 and 90 are the ones
        // the shipment names below. The texts are thus reached through a lookup and not from the
        // shipment.
        session.driverList.assign({DriverModel{.id = 70, .driverfio = c.driver}});
        StoreModel store;
        store.id = 80;
        store.stNum = c.store;
        session.storeList.assign({store});
        CargoPointModel point;
        point.id = 90;
        point.code = c.point;
        session.cargoPointList.assign({point});
        const OutcomeTaskModel task = order();
        OutcomeModel m = shipment(task, DocStatuses::closed, 1, DateTime::fromParts(2024, 5, 10, 9));
        m.ttnNumber = c.ttn;
        m.driverId = 70;
        m.stFromId = 80;
        m.cargoPointToId = 90;
        add(m);
        auto j = journalOf(task);
        EXPECT_EQ(j->table.controller.rowsOneLine(), c.oneLine);
        // What the table would count otherwise: a text of the row with a break.
        bool breaks = false;
        const vw::TableRow &row = j->table.controller.row(0);
        for (std::size_t i = 0; i < row.elements.size(); ++i)
            breaks = breaks || row.textAt(i).contains(u'\n') || row.textAt(i).contains(u'\r');
        EXPECT_EQ(breaks, !c.oneLine);
    }
}

// The journal sums its rows from the shipments themselves: the sums are those
// a table makes of the rows' cells (the numbers, and the own texts read as
// numbers: a waybill number that is one counts), whatever filters and
// whichever of the number and ID columns show.
TEST_F(JournalTest, shipmentSumsAreThoseOfTheRowsCells)
{
    const OutcomeTaskModel task = order();
    // The five differ in what can be missing: a tare, a gross, the waybill number or the server
    // id. The waybill texts include " 42 " with spaces and "7.25", which read as numbers, and "ТТН
    // 5", which does not.
    struct Shipment {
        DocStatuses status;
        std::optional<QString> ttn;
        std::optional<double> gross, tare;
        std::optional<qint64> serverId;
        bool posted;
    } shipments[] = {
        {DocStatuses::closed, QStringLiteral("ТТН-1"), 52000, 15000, 900, true},
        {DocStatuses::inWork, QStringLiteral(" 42 "), 48000.5, std::nullopt, std::nullopt, false},
        {DocStatuses::draft, std::nullopt, std::nullopt, 14000, 901, true},
        {DocStatuses::closed, QStringLiteral("7.25"), 50500, 14500, std::nullopt, false},
        {DocStatuses::closed, QStringLiteral("ТТН 5"), 39000, 13000, 902, false},
    };
    qint64 num = 0;
    for (const Shipment &sh : shipments) {
        ++num;
        // One minute between the documents gives them different dates, so their order by date is
        // definite and does not rest on a tie.
        OutcomeModel m = shipment(task, sh.status, num, DateTime::fromParts(2024, 5, 10, 9).addSeconds(num * 60));
        m.ttnNumber = sh.ttn;
        m.brutto = sh.gross;
        m.tara = sh.tare;
        // The net exists only with both weights, so the second and third shipments add nothing to
        // its sum although each has one weight.
        m.netto = sh.gross && sh.tare ? std::optional<double>(*sh.gross - *sh.tare) : std::nullopt;
        m.serverId = sh.serverId;
        const qint64 id = add(m);
        if (sh.posted)
            repo->addModIntroduce(ModIntroduceModel{.docType = IDocumentType::outcome, .docLocalId = id,
                                                    .introduceDirection = true, .createTimestamp = clock.now()});
    }
    auto j = journalOf(task);
    // The summary line is part of the shape, and the sums are asked for only after a table has
    // been attached with it. The same shape goes to the second table, so both count under the same
    // conditions.
    const vw::TableShape shape{.actionColumn = true, .numberColumn = true, .hasSummLine = true};
    vw::AppTableController &table = j->table.controller;
    table.attach(shape);
    struct Case {
        const char *name;
        int idSwitch;
        std::optional<vw::FilterItem> ttn, gross;
    } cases[] = {
        {"nothing filters", 0, std::nullopt, std::nullopt},
        {"a waybill text", 0, vw::FilterItem::contains(vw::TableCellValue{vw::CellValue{}, QStringLiteral("ТТН"), std::nullopt}), std::nullopt},
        {"a gross by order", 0, std::nullopt,
         vw::FilterItem::fromStringOperation(QStringLiteral(">="), vw::TableCellValue{vw::CellValue{45000.0}, QStringLiteral("45000"), std::nullopt})},
        {"the ID columns", 1, std::nullopt, std::nullopt},
        {"the ID columns and a gross", 1, std::nullopt,
         vw::FilterItem::fromStringOperation(QStringLiteral("<"), vw::TableCellValue{vw::CellValue{50000.0}, QStringLiteral("50000"), std::nullopt})},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // The switch stays as the previous case left it, so it is tapped only when this case needs
        // the other state. The filter names are then read again from the columns now shown.
        if (j->table.docNumOrIdSwitch.value() != k.idSwitch)
            j->onDocNumOrIdSwitchTap(k.idSwitch);
        table.filterNamesRefresh(j->columns());
        // Filters are kept by column id, 3 for the waybill number and 7 for the gross. These are
        // not cell positions: the gross cell is at 5 or 6, depending on the switch, while its
        // filter stays at 7. A case without a filter sets none, which also removes the previous
        // one.
        table.filterValues().set(3, k.ttn);
        table.filterValues().set(7, k.gross);
        table.onFilter();
        // The same rows, made whole, in a table of their own.
        vw::AppTableController made;
        made.attach(shape);
        made.filterNamesRefresh(j->columns());
        made.filterValues().set(3, k.ttn);
        made.filterValues().set(7, k.gross);
        // This table gets finished rows and has nothing but their cells to add up, while the
        // journal's table adds from the shipments. Equal sums show that the two ways agree, cell
        // by cell, under the same filters.
        made.setRows(table.rows());
        ASSERT_EQ(table.filteredCount(), made.filteredCount());
        // Some rows must be left after filtering. With none, the two sums would agree whatever the
        // journal did, and the case would prove nothing.
        EXPECT_GT(made.filteredCount(), 0u);
        ASSERT_TRUE(table.summList());
        ASSERT_TRUE(made.summList());
        EXPECT_EQ(*table.summList(), *made.summList());
    }
    // What the summary line shows: gross, tare and net of every shipment; and
    // the waybill numbers that are numbers.
    j->onDocNumOrIdSwitchTap(0);
    table.filterValues().clear();
    table.onFilter();
    const int gross = j->grossCellPosition();
    // The filters are cleared, so the sums cover all five shipments: 189500.5 gross, 56500 tare
    // and 99000 net. The third shipment has no gross and is left out of the first, but its tare of
    // 14000 is counted in the second.
    EXPECT_EQ((*table.summList())[std::size_t(gross)], 52000 + 48000.5 + 50500 + 39000);
    EXPECT_EQ((*table.summList())[std::size_t(gross + 1)], 15000 + 14000 + 14500 + 13000);
    EXPECT_EQ((*table.summList())[std::size_t(gross + 2)], 37000 + 36000 + 26000);
    // Only " 42 " and "7.25" can be read as numbers, which makes 49.25. The other texts and the
    // missing one add nothing.
    EXPECT_EQ((*table.summList())[2], 42 + 7.25);
}

// A shipment of the order deleted after it went to the server stays in its
// journal, struck through; the order's totals leave it out.
TEST_F(JournalTest, aDeletedShipmentOfTheOrder_isShownStruckThroughAndCountsInNoTotal)
{
    const OutcomeTaskModel task = order();
    qint64 deleted = 0;
    for (const qint64 num : {1, 2}) {
        OutcomeModel m = shipment(task, DocStatuses::closed, num, DateTime::fromParts(2024, 5, 10, 9).addSeconds(num * 60));
        // The gross weights are 40001 and 40002, one apart, so the sum tells which of the two was
        // counted. With both it would be 80003.
        m.brutto = 40000 + double(num);
        m.tara = 15000;
        m.netto = *m.brutto - *m.tara;
        // The server id and the sending time make the shipment one that the server knows. Removing
        // it then only marks it, and the row stays in the file, which the check after the removal
        // relies on.
        m.serverId = 900 + num;
        m.sendingTimestamp = clock.now();
        const qint64 id = add(m);
        if (num == 2)
            deleted = id;
    }
    repo->removeDocOutcomeList(QList<qint64>{deleted});
    ASSERT_TRUE(repo->getDocOutcome(deleted) && repo->getDocOutcome(deleted)->signDel) << "kept for the server, marked";
    auto j = journalOf(task);
    vw::AppTableController &table = j->table.controller;
    table.attach({.actionColumn = true, .numberColumn = true, .hasSummLine = true});
    table.onFilter();
    ASSERT_EQ(table.filteredCount(), 2u);
    const auto struck = std::count_if(table.rows().begin(), table.rows().end(), [](const vw::TableRow &r) { return r.deleted; });
    EXPECT_EQ(struck, 1);
    ASSERT_TRUE(table.summList());
    const std::size_t gross = std::size_t(j->grossCellPosition());
    // Both rows are still shown, so the totals cannot be explained by a missing row: 40001, 15000
    // and 25001 are the figures of the first shipment alone.
    EXPECT_EQ((*table.summList())[gross], 40001);
    EXPECT_EQ((*table.summList())[gross + 1], 15000);
    EXPECT_EQ((*table.summList())[gross + 2], 25001);
}

// A draft removed by its row's delete icon: one the server never had goes
// from the file and the journal, one it has stays marked deleted; either way
// the journal reads the row afresh, shows the rest and goes on working.
TEST_F(JournalTest, aRemovedShipmentLeavesTheJournalWorkingWithTheRest)
{
    const struct {
        const char *name;
        std::optional<qint64> serverId;
        bool kept;
    } cases[] = {
        {"never sent: deleted", std::nullopt, false},
        {"known to the server: marked deleted", 901, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        log.shown.clear();
        // The sort tap at the end of the previous case left -3 in the shared memory. Without this
        // the second case would start oldest first, and the first row would not be the shipment to
        // remove.
        sortMemory.set(3);   // newest first
        const OutcomeTaskModel task = order();
        add(shipment(task, DocStatuses::draft, 1, DateTime::fromParts(2024, 5, 10, 9)));
        // It is an hour later than the other, so with the newest first it is row 0, the one whose
        // action is taken below.
        OutcomeModel removed = shipment(task, DocStatuses::draft, 2, DateTime::fromParts(2024, 5, 10, 10));
        removed.serverId = c.serverId;
        const qint64 id = add(removed);
        auto j = journalOf(task);
        ASSERT_EQ(numbersOf(*j), (QList<qint64>{2, 1}));
        const int reloads = j->reloadCount();
        // The action is copied out of the row. Running it makes the journal read again and replace
        // its rows, and a function called in place could be destroyed while it is still running.
        const std::function<void()> tap = j->table.controller.rows()[0].onActionTap;
        ASSERT_TRUE(tap) << "a draft offers its removal";
        tap();
        // The tap only starts the removal and gives nothing to wait on. The reload that ends it is
        // the sign that it is finished, so the count from before the tap is compared.
        ASSERT_TRUE(QTest::qWaitFor([&] { return j->reloadCount() > reloads; }, 5000));
        EXPECT_EQ(log.shown.size(), 1) << log.shown.join(u'\n').toStdString();
        EXPECT_EQ(repo->getDocOutcome(id).has_value(), c.kept);
        EXPECT_EQ(numbersOf(*j), c.kept ? (QList<qint64>{2, 1}) : (QList<qint64>{1}));
        const auto &rows = j->table.controller.rows();
        ASSERT_EQ(rows.size(), c.kept ? 2u : 1u);
        EXPECT_EQ(rows[0].deleted, c.kept);
        // A row marked as deleted stays in the list but offers no action, whereas the remaining
        // draft in the other case still does.
        EXPECT_EQ(bool(rows[0].onActionTap), !c.kept) << "a deleted shipment is removed once";
        // The journal goes on: a sort and a fresh read show the same rows.
        j->onSortTap(3);
        runVoid(j->reload());
        EXPECT_EQ(numbersOf(*j), c.kept ? (QList<qint64>{1, 2}) : (QList<qint64>{1}));
    }
}

TEST_F(JournalTest, overloadNumbers)
{
    TechModel truck;
    truck.id = 10;
    truck.axesCount = 2;
    TechModel trailer;
    trailer.id = 11;
    trailer.axesCount = 2;
    // The limit is found by the axles together and by whether there is a trailer: two and two make
    // four with a trailer, so 40000 applies. At exactly 40000 no split is needed.
    const std::vector<MaxVehileWeightModel> max{{.id = 1, .axesCount = 4, .signTrailer = true, .value = 40000}};
    struct Case {
        // A second shipment carries the excess on the same tare. For 52000 that is 12000 and
        // 15000, or 27000, within the limit. For 70000 it would be 45000, too much, so the highest
        // gross is given: 40000 and another 25000 of load, 65000.
        double gross;
        OverloadCheck::Verdict verdict;
        double highest;
    } cases[] = {{52000, OverloadCheck::split, 0}, {70000, OverloadCheck::tooHeavy, 65000},
                 {40000, OverloadCheck::notNeeded, 0}, {39999, OverloadCheck::notNeeded, 0}};
    for (const Case &c : cases) {
        OutcomeModel m;
        m.transportId = 10;
        m.trailerId = 11;
        m.brutto = c.gross;
        m.tara = 15000;
        const OverloadCheck check = checkOverload(m, {truck}, {trailer}, max);
        EXPECT_EQ(check.verdict, c.verdict) << c.gross;
        EXPECT_EQ(check.highestGross, c.highest) << c.gross;
    }
    OutcomeModel solo;
    solo.transportId = 10;
    solo.brutto = 52000;
    // The truck alone has two axles and no trailer, and the list holds no such entry. A missing
    // limit is a verdict of its own and is not treated as no overload.
    EXPECT_EQ(checkOverload(solo, {truck}, {trailer}, max).verdict, OverloadCheck::noMaximum);
}

TEST_F(JournalTest, overloadSplitIsOneStoreOperation)
{
    const OutcomeTaskModel task = order();
    OutcomeModel d = shipment(task, DocStatuses::inWork, 57, DateTime::fromParts(2024, 5, 10, 9));
    d.brutto = 52000;
    d.tara = 15000;
    d.bruttoDate = DateTime::fromParts(2024, 5, 10, 10);
    d.taraDate = DateTime::fromParts(2024, 5, 10, 9);
    // The texts and the barcode are set so that what the child takes over can be compared with
    // what it gets anew: the waybill number is extended, while the barcode must differ from its
    // parent's.
    d.ttnNumber = QStringLiteral("77-ОТ-57");
    d.barcode = QStringLiteral("parent-guid");
    d.id = add(d);
    // The numbering store works on what it last read, so it is reloaded before it is asked for a
    // number, and again later, when the reserve has been changed directly in the file.
    sys->reload();

    const OverloadSplit split = commitOverloadSplit(*docs, *sys, d, 40000, 7, QStringLiteral("tag"), clock.now());
    const OutcomeModel child = *repo->getDocOutcome(split.child.id);
    // The parent keeps the limit of 40000 and the child takes the remaining 12000 of load on the
    // tare of 15000, so 27000 gross. The nets, 25000 and 12000, add up to the 37000 of the
    // shipment before the split.
    EXPECT_EQ(child.brutto, 27000.0);
    EXPECT_EQ(child.netto, 12000.0);
    EXPECT_EQ(child.docNum, 100);
    EXPECT_EQ(child.ttnNumber, QStringLiteral("77-ОТ-57-П"));
    EXPECT_EQ(child.overloadLocalId, d.id);
    // The child's document and gross dates are 10800 seconds, three hours, after the parent's, so
    // the document of 9:00 gets a second one at 12:00.
    EXPECT_EQ(child.docDate, d.docDate.addSeconds(10800));
    EXPECT_EQ(child.bruttoDate, d.bruttoDate->addSeconds(10800));
    // The two end differently: the parent is closed by the split, while the child stays in work,
    // already has one posting record and has no server id, since it is a new document.
    EXPECT_EQ(child.status, DocStatuses::inWork);
    EXPECT_FALSE(child.serverId);
    EXPECT_NE(child.barcode, d.barcode);
    EXPECT_FALSE(child.barcode.isEmpty());
    EXPECT_EQ(introduceRecords(13, child.id), 1);
    const OutcomeModel parent = *repo->getDocOutcome(d.id);
    EXPECT_EQ(parent.brutto, 40000.0);
    EXPECT_EQ(parent.netto, 25000.0);
    EXPECT_EQ(parent.status, DocStatuses::closed);
    // The cursor is read back from the file and not from the store's memory, which shows that
    // using number 100 was saved together with the split.
    sys->reload();
    EXPECT_EQ(sys->getCheckedNextNum(numbering_kind::outcome()), 101);   // the cursor moved

    // Without a free number nothing of the split is written.
    raw().exec("DELETE FROM sys_docnum_reserve");
    sys->reload();
    OutcomeModel e = shipment(task, DocStatuses::inWork, 58, DateTime::fromParts(2024, 5, 10, 9));
    e.brutto = 52000;
    e.tara = 15000;
    e.id = add(e);
    // Counts the shipments before the attempt. The split has several writes, and drawing the
    // number fails; neither a child nor a closed parent may be left behind by it.
    const qint64 before = rows("doc_new_outcome");
    EXPECT_ANY_THROW(commitOverloadSplit(*docs, *sys, e, 40000, 7, QStringLiteral("tag"), clock.now()));
    EXPECT_EQ(rows("doc_new_outcome"), before);
    EXPECT_EQ(repo->getDocOutcome(e.id)->status, DocStatuses::inWork);
}

TEST_F(JournalTest, overloadRefusalNamesTheHighestGross)
{
    // The overload check is switched on in the settings first. The truck has four axles and no
    // trailer here, and the limit is entered for exactly that, so the figures are those of a
    // single vehicle.
    runVoid(settingsStore->setDocs({.isOutcomeOverload = true}));
    TechModel truck;
    truck.id = 10;
    truck.axesCount = 4;
    session.transportList.assign({truck});
    session.maxVehileWeightList.assign({{.id = 1, .axesCount = 4, .signTrailer = false, .value = 40000}});
    const OutcomeTaskModel task = order();
    auto j = journalOf(task);
    OutcomeModel d = shipment(task, DocStatuses::inWork, 1, DateTime::fromParts(2024, 5, 10, 9));
    d.transportId = 10;
    d.brutto = 70000;
    d.tara = 15000;
    // The load is 55000, and two shipments on a tare of 15000 and a limit of 40000 carry at most
    // 50000. The result is false, and the dialog names 65000, the largest gross that can still be
    // divided into two.
    auto out = run(j->overload(d));
    EXPECT_FALSE(*out->value);
    EXPECT_EQ(log.shown, QStringList{QStringLiteral(
                             "error:Указанный вес требует создания более двух документов!|Для продолжения \r\nукажите "
                             "брутто не более 65000.0 и произведите закрытие документа в ручную!")});
}

TEST_F(JournalTest, errorPanelLines)
{
    OutcomeTaskModel task = order();
    task.error = QStringLiteral("сбой");
    // The failure is also written to the file, where the journal reads its order. The expected
    // line starts with a code before the words, as the other lines of the error panel do.
    repo->updateDocOutcomeTaskList({task});
    auto j = journalOf(task);
    EXPECT_EQ(j->errorLines(), QStringList{QStringLiteral("000Ошибка документа: сбой")});
}

TEST_F(JournalTest, emptyOrderAndUnregisteredPage)
{
    const OutcomeTaskModel task = order(std::nullopt, kSite);   // an external receipt
    auto j = journalOf(task);
    // An order without shipments leaves the rows, the blocked statuses and the drivers empty and
    // is not an error. The journal can still be used to create its first document.
    EXPECT_TRUE(j->rows().empty());
    EXPECT_TRUE(j->blockedStatuses.empty());
    EXPECT_TRUE(j->drivers.empty());
    runVoid(j->onCreateDocumentTap());
    EXPECT_EQ(opened, QStringList{QStringLiteral("/docs_concrete_outcome")});
    // The route is not registered, so the opener throws. The journal catches this and keeps the
    // message in `actionError`, and the tap itself ends normally; `opened` shows that the page had
    // really been asked for.
    ASSERT_TRUE(j->actionError.value());
    EXPECT_TRUE(j->actionError.value()->contains(QStringLiteral("/docs_concrete_outcome")));
}

TEST_F(JournalTest, rottenOrderAsksWithTheServerDate)
{
    const OutcomeTaskModel task = order();
    // The order is of the 10th and the server says the 12th. The date in the question comes from
    // this value and not from the fixture's clock, and the journal holds a pointer to it, so it is
    // declared before the controller.
    Obs<std::optional<DateTime>> serverNow{DateTime::fromParts(2024, 5, 12, 7)};
    OutcomeJournalLinks l = links();
    l.actualDateTime = &serverNow;
    // The page is registered, so a journal that went on in spite of the answer would open it
    // without an error. The empty `opened` list is thus due to the refusal alone.
    registered << QStringLiteral("/docs_concrete_outcome");
    log.accept = false;
    DocsOutcomeController j(l, task);
    runVoid(j.onCreateDocumentTap());
    EXPECT_EQ(log.shown, QStringList{QStringLiteral(
                             "confirm:Внимание!|Текущая дата (12.05.2024) не соответствует дате выбранного "
                             "распоряжения на отгрузку (10.05.2024) !")});
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(JournalTest, waybillNumbersForThisSitesShipmentsWithoutOne)
{
    WeightZoneModel here;
    here.zskId = kSite;
    // Each site has a legal person with a code, 12 here and 77 at the sender. The code becomes the
    // first part of a waybill number, so the result shows whose legal person was used.
    here.jurpersonId = 4;
    here.jurpersonCode = QStringLiteral("12");
    WeightZoneModel sender;
    sender.zskId = kOtherSite;
    sender.jurpersonId = 5;
    sender.jurpersonCode = QStringLiteral("77");
    session.currentWp.set(here);
    session.wpList.assign({here, sender});

    // Outgoing: an overload parent and its child share the base number.
    const OutcomeTaskModel out = order();
    OutcomeModel parent = shipment(out, DocStatuses::closed, 57, DateTime::fromParts(2024, 5, 10, 9));
    parent.id = add(parent);
    OutcomeModel child = shipment(out, DocStatuses::inWork, 101, DateTime::fromParts(2024, 5, 10, 12));
    // The link to the parent decides the child's number. Its own number is 101, but the waybill
    // uses the parent's 57 with a suffix: "12-ОТ-57-П".
    child.overloadLocalId = parent.id;
    child.id = add(child);
    OutcomeModel numbered = shipment(out, DocStatuses::closed, 58, DateTime::fromParts(2024, 5, 10, 13));
    // This shipment has a waybill number already and must keep it. The value is the one it would
    // have been given, so the check shows only that it is still there afterwards.
    numbered.ttnNumber = QStringLiteral("12-ОТ-58");
    numbered.id = add(numbered);
    int sends = 0;
    OutcomeJournalLinks l = links();
    l.shortSend = [&sends]() -> QCoro::Task<bool> {
        ++sends;
        co_return true;
    };
    DocsOutcomeController j(l, out);
    runVoid(j.reload());
    EXPECT_TRUE(j.ttnGenerateVisible.value());
    const int reloads = j.reloadCount();
    runVoid(j.onTtnGenerate());
    EXPECT_EQ(repo->getDocOutcome(parent.id)->ttnNumber, QStringLiteral("12-ОТ-57"));
    EXPECT_EQ(repo->getDocOutcome(child.id)->ttnNumber, QStringLiteral("12-ОТ-57-П"));
    EXPECT_EQ(repo->getDocOutcome(numbered.id)->ttnNumber, QStringLiteral("12-ОТ-58"));
    // Two numbers were given, but there is one send and one reload for the whole run. With no
    // shipment left without a number, the button is hidden again.
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(j.reloadCount(), reloads + 1);
    EXPECT_FALSE(j.ttnGenerateVisible.value());

    // Incoming: the sender's legal person and prefix, the sender's number.
    const OutcomeTaskModel in = order(kOtherSite, kSite);
    OutcomeModel original = shipment(in, DocStatuses::closed, 9, DateTime::fromParts(2024, 5, 10, 9));
    original.docPref = QStringLiteral("ЗС");
    original.serverId = 700;
    // The number is built from the original found through `parentId` 700, which matches its server
    // id: legal person 5 gives the code 77, and prefix and number are the original's. The copy's
    // own prefix and its number 3 are not used, so the result is "77-ЗС-9".
    original.jurpersonFromId = 5;
    add(original);
    OutcomeModel copy = shipment(in, DocStatuses::inWork, 3, DateTime::fromParts(2024, 5, 10, 9));
    copy.parentId = 700;
    copy.id = add(copy);
    auto incoming = journalOf(in);
    runVoid(incoming->onTtnGenerate());
    EXPECT_EQ(repo->getDocOutcome(copy.id)->ttnNumber, QStringLiteral("77-ЗС-9"));

    // A copy whose original never reached this site gets no number.
    const OutcomeTaskModel lost = order(kOtherSite, kSite);
    OutcomeModel orphan = shipment(lost, DocStatuses::inWork, 4, DateTime::fromParts(2024, 5, 10, 9));
    // No stored shipment has the server id 999, so the sender's number cannot be known. The field
    // stays empty and is not filled from the copy's own number.
    orphan.parentId = 999;
    orphan.id = add(orphan);
    auto orphaned = journalOf(lost);
    runVoid(orphaned->onTtnGenerate());
    EXPECT_FALSE(repo->getDocOutcome(orphan.id)->ttnNumber);
}

TEST_F(JournalTest, closedDuringASlowRead_theJournalEndsQuietly)
{
    const OutcomeTaskModel task = order();
    vw::Completion<bool> readMayEnd;
    int reads = 0;
    OutcomeJournalLinks l = links();
    // The read's coroutine keeps what it needs: the journal's copy of this
    // function goes with the journal.
    l.readShipments = [&](qint64 id) {
        ++reads;
        return [](vw::Completion<bool> &mayEnd, WpCollectionsRepository &r, qint64 order)
                   -> QCoro::Task<QList<OutcomeModel>> {
            co_await mayEnd;
            co_return r.getDocOutcomeListFromRno(order);
        }(readMayEnd, *repo, id);
    };
    // The journal is held by a pointer so that the test can destroy it in the middle of its
    // reload, with the read suspended. The completion and the counter are declared earlier and
    // outlive it.
    auto journal = std::make_unique<DocsOutcomeController>(l, task);
    auto reading = startVoid(journal->reload());
    ASSERT_EQ(reads, 1);
    journal.reset();
    // Releases the read after the journal has gone. The repository still exists, so the read
    // itself succeeds, and only the reload waiting for it has to notice the end of its page and
    // stop.
    readMayEnd.complete(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reading->done; }, 5000));
    EXPECT_TRUE(endedWithItsPage(*reading));
}

TEST_F(JournalTest, closedDuringTheSendOfTheOrdersStatus_theJournalTellsTheBrowserNothingMore)
{
    vw::Completion<bool> sendMayEnd;
    int sends = 0;
    int told = 0;
    // Told, sent and the completion are locals captured by reference. They are declared before the
    // journal and stay valid when the send is released after the journal's end.
    OutcomeJournalLinks l = links();
    l.shortSend = heldSend(sendMayEnd, sends);
    l.setOpenedOrder = [&](const OutcomeTaskModel &) { ++told; };
    auto journal = std::make_unique<DocsOutcomeController>(l, order());
    // The order has no shipments and so none that is open, which allows the choice of closed.
    // Choosing only edits the status; the save that leads to the send comes in the helper.
    ASSERT_TRUE(journal->selectStatus(DocStatuses::closed));
    closeDuringStatusSend(std::move(journal), sendMayEnd, told);
    EXPECT_EQ(sends, 1);
}

TEST_F(JournalTest, theSecondWeighingRecordsTheWeightAndClosesOnlyWithBothWeights)
{
    struct Case {
        const char *name;
        bool outgoing;            // gross weighed second; else tare
        bool close;
        bool otherKnown;          // the first weight is there
        bool closed;
        QString warning;          // the dialog shown, empty: none
    } cases[] = {
        {"outgoing, weight only", true, false, true, false, {}},
        {"outgoing, closing", true, true, true, true, {}},
        {"outgoing, closing without tare", true, true, false, false,
         QStringLiteral("warn:Внимание!|Для завершения:\r\nВнесите «Тара» вес и произведите закрытие документа в ручную!")},
        {"incoming, closing", false, true, true, true, {}},
        {"incoming, closing without gross", false, true, false, false,
         QStringLiteral("warn:Внимание!|Для завершения:\r\nВнесите «Брутто» вес и произведите закрытие документа в ручную!")},
    };
    // The journal's own change-log entries, not the repository's.
    settings.m_docs.baseDocChangeLogging = false;
    runVoid(settingsStore->realoadSettings({.all = true}));
    for (const Case &c : cases) {
        log.shown.clear();
        int sends = 0;
        const OutcomeTaskModel task = c.outgoing ? order() : order(std::nullopt, kSite);
        OutcomeModel m = shipment(task, DocStatuses::inWork, 1, DateTime::fromParts(2024, 5, 10, 9));
        if (c.otherKnown)
            (c.outgoing ? m.tara : m.brutto) = 15000.0;
        const qint64 id = add(m);
        OutcomeJournalLinks l = links();
        l.shortSend = [&sends]() -> QCoro::Task<bool> {
            ++sends;
            co_return true;
        };
        DocsOutcomeController journal(l, task);
        ReverseWeighingResult r;
        r.weight = c.outgoing ? 52000 : 14000;
        // The automatic weight equals the weight accepted, and the saved input type is expected to
        // be automatic. The type is stored for the weight taken now and not for the other.
        r.weightAuto = r.weight;
        r.netto = 37000;
        r.date = DateTime::fromParts(2024, 5, 10, 11);
        r.closeDocument = c.close;
        runVoid(journal.onReverseWeighingTap(id, 1, r));
        const std::optional<OutcomeModel> saved = repo->getDocOutcome(id);
        ASSERT_TRUE(saved) << c.name;
        EXPECT_EQ(c.outgoing ? saved->brutto : saved->tara, std::optional<double>(r.weight)) << c.name;
        EXPECT_EQ(c.outgoing ? saved->bruttoInputType : saved->taraInputType, InputType::automatic) << c.name;
        EXPECT_EQ(saved->status == DocStatuses::closed, c.closed) << c.name;
        EXPECT_EQ(sends, c.closed ? 1 : 0) << c.name << ": a closed shipment is sent";
        EXPECT_EQ(log.shown, c.warning.isEmpty() ? QStringList{} : QStringList{c.warning}) << c.name;
        // The controller was not reloaded before the weighing, so the single reload counted is the
        // one that follows it, also where closing was refused.
        EXPECT_EQ(journal.reloadCount(), 1) << c.name << ": the journal reads the order again";
        // Every save of the weighing is logged for the signed-in user.
        int logged = 0;
        for (const DocChangeModel &e : repo->getDocChangeList()) {
            // Entries of the earlier cases are still in the log, so they are picked by the
            // shipment's own row id. The user is the session's `userId` 1007, and at least one
            // entry must exist, or the check of the user would pass on an empty list.
            if (e.docType == IDocumentType::outcome && e.docId == id) {
                ++logged;
                EXPECT_EQ(e.userId, 1007) << c.name << ": " << e.description.toStdString();
            }
        }
        EXPECT_GE(logged, 1) << c.name;
    }
}

TEST_F(JournalTest, orderClosesOnlyWithItsShipmentsClosedAndAnAdministratorReopensIt)
{
    const OutcomeTaskModel task = order();
    OutcomeModel m = shipment(task, DocStatuses::inWork, 1, DateTime::fromParts(2024, 5, 10, 9));
    m.id = add(m);
    std::optional<OutcomeTaskModel> browserCopy;
    int sends = 0;
    // The chooser reads this variable when it is called, so the test can change the user's answer
    // between two calls without building a new journal. No value stands for a cancelled dialog.
    std::optional<DocStatuses> answer = DocStatuses::inWork;
    std::vector<DocStatuses> offered;
    OutcomeJournalLinks l = links();
    l.setOpenedOrder = [&browserCopy](const OutcomeTaskModel &o) { browserCopy = o; };
    l.shortSend = [&sends]() -> QCoro::Task<bool> {
        ++sends;
        co_return true;
    };
    l.chooseStatus = [&](DocStatuses, std::vector<DocStatuses> choices) -> QCoro::Task<std::optional<DocStatuses>> {
        offered = choices;
        co_return answer;
    };
    DocsOutcomeController j(l, task);
    runVoid(j.reload());
    EXPECT_EQ(j.statusList(), (std::vector<DocStatuses>{DocStatuses::inWork, DocStatuses::closed}));
    // The choice is refused while a shipment of the order is in work, and the status stays what it
    // was. The journal knows its shipments from the last reload, which is why it is reloaded after
    // the shipment has been closed.
    EXPECT_FALSE(j.selectStatus(DocStatuses::closed));   // a shipment is still open
    EXPECT_EQ(j.status.value(), DocStatuses::inWork);

    m.status = DocStatuses::closed;
    repo->updateDocOutcomeList({m});
    runVoid(j.reload());
    ASSERT_TRUE(j.selectStatus(DocStatuses::closed));
    // Two states are kept apart: the chosen status is already closed, while `prevStatus` and the
    // file still hold the saved one. They become equal only when the save has succeeded.
    EXPECT_EQ(j.prevStatus(), DocStatuses::inWork);   // edited, not saved: "ЗАКРЫТЬ" is offered
    EXPECT_EQ(repo->getDocOutcomeTask(task.id)->status, DocStatuses::inWork);
    runVoid(j.onSaveStatusTap());
    EXPECT_EQ(repo->getDocOutcomeTask(task.id)->status, DocStatuses::closed);
    EXPECT_EQ(j.prevStatus(), DocStatuses::closed);
    // A closed order offers closed and nothing else, and the journal is read-only. From here the
    // usual way leads no further, and only the administrator's change can open the order again.
    EXPECT_EQ(j.statusList(), std::vector<DocStatuses>{DocStatuses::closed});
    ASSERT_TRUE(browserCopy);
    // The browser keeps its own copy of the opened order. It is told of the saved status, so that
    // what it shows does not fall behind the journal.
    EXPECT_EQ(browserCopy->status, DocStatuses::closed);
    EXPECT_EQ(sends, 1);
    EXPECT_TRUE(j.readonly());

    // The administrator's change: the answer is saved; a cancel saves nothing.
    answer = std::nullopt;
    // A cancelled dialog ends the change without a write. With an answer, the status is saved, the
    // browser is told, and the list of choices returns to that of an order in work.
    runVoid(j.onStatusChange());
    EXPECT_EQ(repo->getDocOutcomeTask(task.id)->status, DocStatuses::closed);
    answer = DocStatuses::inWork;
    runVoid(j.onStatusChange());
    EXPECT_EQ(offered, (std::vector<DocStatuses>{DocStatuses::inWork, DocStatuses::closed}));
    EXPECT_EQ(repo->getDocOutcomeTask(task.id)->status, DocStatuses::inWork);
    EXPECT_EQ(browserCopy->status, DocStatuses::inWork);
    EXPECT_EQ(j.statusList(), (std::vector<DocStatuses>{DocStatuses::inWork, DocStatuses::closed}));
}

TEST_F(JournalTest, registryPrintPicksTheSenderOrAsks)
{
    constexpr qint64 kSender = 30;
    constexpr qint64 kParty = 40;
    ObsList<AgnlistModel> agents;
    agents.assign({AgnlistModel{.id = kSender, .agnName = QStringLiteral("Элеватор")},
                   AgnlistModel{.id = kParty, .agnName = QStringLiteral("Покупатель")}});
    // A question is asked only when there are two different candidates and the selection is
    // switched on. With it off, the sending site's agent is taken. A site without an agent, or
    // with the same one as the party, leaves the party alone, and it is printed once.
    struct Case {
        bool selection;
        std::optional<qint64> siteAgent;   // the agent of the order's sending site
        QStringList buttons;               // the dialog's, pressed in turn
        QList<qint64> printed;
    } cases[] = {
        {true, kSender, {QStringLiteral("Элеватор"), QStringLiteral("Покупатель")}, {kSender, kParty}},
        {false, kSender, {}, {kSender}},
        {true, std::nullopt, {}, {kParty}},
        {true, kParty, {}, {kParty}},
    };
    OutcomeTaskModel task = order();
    task.partyAgnId = kParty;
    repo->updateDocOutcomeTaskList({task});
    for (const Case &c : cases) {
        DocsSettingsModel::Changes change;
        change.isOutcomePFReestrSenderSelectionEnabled = c.selection;
        runVoid(settingsStore->setDocs(change));
        std::vector<WeightZoneModel> wps;
        // The agent is reached through the site: the order leaves `kSite`, and the entry for that
        // site names the agent. An empty list is how a case has no sender.
        if (c.siteAgent) {
            WeightZoneModel wp;
            wp.zskId = kSite;
            wp.agnId = *c.siteAgent;
            wps.push_back(wp);
        }
        session.wpList.assign(wps);
        QList<qint64> printed;
        QStringList shown;
        OutcomeJournalLinks l = links();
        l.agents = &agents;
        l.printReestr = [&](qint64 orderId, std::optional<qint64> agent) {
            EXPECT_EQ(orderId, task.id);
            // A missing agent is noted as -1, which matches none of the expected lists, so a print
            // without an agent cannot go unnoticed.
            printed << agent.value_or(-1);
        };
        l.printChoice = [&](std::vector<std::pair<QString, std::function<void()>>> buttons) -> QCoro::Task<> {
            // The dialog is replaced by pressing its buttons one after the other, so one run shows
            // both the labels and what each button prints. Real use would press one of them.
            for (auto &[label, print] : buttons) {
                shown << label;
                print();
            }
            co_return;
        };
        DocsOutcomeController j(l, task);
        runVoid(j.onPrintTap());
        EXPECT_EQ(shown, c.buttons) << c.selection << c.siteAgent.value_or(-1);
        EXPECT_EQ(printed, c.printed) << c.selection << c.siteAgent.value_or(-1);
    }
}

TEST_F(JournalTest, newShipmentFromTheDriversLatestAndTheOrdersOwnPage)
{
    const OutcomeTaskModel task = order();
    // Adds a closed shipment for a driver with a given gross date. The document date is the same
    // each time, so only the gross date can decide which one is the latest.
    const auto add3 = [&](qint64 num, qint64 driver, std::optional<DateTime> gross) {
        OutcomeModel m = shipment(task, DocStatuses::closed, num, DateTime::fromParts(2024, 5, 10, 9));
        m.driverId = driver;
        m.bruttoDate = gross;
        return add(m);
    };
    add3(1, 5, DateTime::fromParts(2024, 5, 10, 10));
    const qint64 latest = add3(2, 5, DateTime::fromParts(2024, 5, 10, 12));
    // A shipment of the same driver without a gross date does not count as the latest, although it
    // was saved last. The next one has a later gross date but belongs to driver 6, so for driver 5
    // the answer stays number 2.
    add3(3, 5, std::nullopt);
    add3(4, 6, DateTime::fromParts(2024, 5, 10, 13));
    registered << QStringLiteral("/docs_concrete_outcome") << QStringLiteral("/docs_concrete_outcome_task");
    auto j = journalOf(task);
    // The order of the rows is noted so that it can be compared after the search. Looking for the
    // latest shipment must not sort the list that the journal shows.
    const QList<qint64> before = numbersOf(*j);
    struct Case {
        qint64 driver;
        std::optional<qint64> templateId;
    } cases[] = {{5, latest}, {8, std::nullopt}};
    for (const Case &c : cases) {
        openedArgs.clear();
        DriverModel driver;
        driver.id = c.driver;
        runVoid(j->onActiveDriverActionTap(driver, std::nullopt));
        ASSERT_EQ(openedArgs.size(), 1) << c.driver;
        // The page gets its options under one argument key. `templateDocId` names the shipment to
        // copy from, and `currentDocId` is empty, which makes it a new document; driver 8 has no
        // shipment and gets no template.
        const auto opt = openedArgs[0].value(QString::fromLatin1(DocOutcomePageOpt::kArgKey)).value<DocOutcomePageOpt>();
        EXPECT_EQ(opt.templateDocId, c.templateId) << c.driver;
        EXPECT_FALSE(opt.currentDocId.has_value());
    }
    EXPECT_EQ(numbersOf(*j), before);   // the rows keep their order

    openedArgs.clear();
    const int reloads = j->reloadCount();
    runVoid(j->onOutcomeTaskOpenTap());
    EXPECT_EQ(opened.last(), QStringLiteral("/docs_concrete_outcome_task"));
    ASSERT_EQ(openedArgs.size(), 1);
    EXPECT_EQ(RouteArgs(openedArgs[0]).model<OutcomeTaskModel>(QStringLiteral("outcomeTaskDoc"))->id, task.id);
    // The order may have been changed on its own page, so the journal reads it again when that
    // page has closed, exactly once.
    EXPECT_EQ(j->reloadCount(), reloads + 1);
}

TEST_F(JournalTest, clearingTheOrdersPendingUpdate)
{
    OutcomeTaskModel task = order();
    // With a server id the order is known to the server, and an update of it leaves a pending
    // correction in the file. The check for the record makes sure of this before a failure is put
    // into it.
    task.serverId = 900;
    repo->updateDocOutcomeTaskList({task});
    docs->updateDocOutcomeTask(task, 7, QStringLiteral("test"));
    std::optional<ModDocUpdateModel> record = repo->getModDocUpdateFromDoc(task.id, IDocumentType::outcomeTask);
    ASSERT_TRUE(record);
    record->error = QStringLiteral("отказ сервера");
    repo->updateModDocUpdate(*record);
    auto j = journalOf(task);
    EXPECT_EQ(j->errorLines(), QStringList{QStringLiteral("010Ошибка корректировки документа: отказ сервера")});
    // The flag becomes true only when the correction has been removed. The record disappears from
    // the file, while the order itself is not touched by this step.
    EXPECT_FALSE(j->modUpdateCleared.value());
    j->rootClearModUpdate();
    EXPECT_FALSE(repo->getModDocUpdateFromDoc(task.id, IDocumentType::outcomeTask));
    EXPECT_TRUE(j->modUpdateCleared.value());
}

TEST_F(JournalTest, receivingSiteMergesTheOverloadPairAndKeepsItOnRowReload)
{
    // The sender's parent P and child X; their copies S and C reached this site.
    const OutcomeTaskModel task = order(kOtherSite, kSite);
    // Copies and originals are tied by numbers: `parentId` 500 and 501 of the copies are the
    // server ids of the originals. The overload link exists only between the originals, so the
    // copies are found to be a pair by way of them.
    OutcomeModel p = shipment(task, DocStatuses::closed, 1, DateTime::fromParts(2024, 5, 10, 9));
    p.serverId = 500;
    p.id = add(p);
    OutcomeModel x = shipment(task, DocStatuses::inWork, 2, DateTime::fromParts(2024, 5, 10, 12));
    x.serverId = 501;
    x.overloadLocalId = p.id;
    add(x);
    OutcomeModel s = shipment(task, DocStatuses::inWork, 1, DateTime::fromParts(2024, 5, 10, 9));
    s.parentId = 500;
    s.brutto = 40000;
    s.tara = 15000;
    s.netto = 25000;
    s.id = add(s);
    OutcomeModel c = shipment(task, DocStatuses::inWork, 2, DateTime::fromParts(2024, 5, 10, 12));
    c.parentId = 501;
    c.brutto = 27000;
    c.tara = 15000;
    c.netto = 12000;
    add(c);
    auto j = journalOf(task);
    // Four shipments are stored and one row is shown. The sender's originals are not listed here,
    // and the second copy is taken into the first.
    ASSERT_EQ(j->rows().size(), 1u);
    const OutcomeModel merged = j->rows()[0].first;
    EXPECT_TRUE(merged.isIncomingParentOverloadDoc);
    // The load of both is put back on one tare: 40000 and 27000 less one tare of 15000 is 52000.
    // The nets are simply added, 25000 and 12000, to 37000.
    EXPECT_EQ(merged.brutto, 52000.0);
    EXPECT_EQ(merged.netto, 37000.0);
    // Reading a single row again starts from the stored copy, which holds 40000. It has to be
    // merged anew, or the row would lose the second part of the load.
    runVoid(j->reloadRow(merged, 1));
    ASSERT_EQ(j->rows().size(), 1u);
    EXPECT_EQ(j->rows()[0].first.brutto, 52000.0);
    EXPECT_EQ(j->rows()[0].first.netto, 37000.0);
}

TEST_F(JournalTest, tareRowsStaleAtTheWarningAge)
{
    TaraModel fresh{.zskId = kSite};
    fresh.transportId = 10;
    // The limit is 36000 seconds, ten hours. One second less is still fresh, and exactly ten hours
    // counts as too old, which the orange row and the warning icon show.
    fresh.wDate = clock.now().addSeconds(-35999);   // stored to the second
    fresh.wVal = 12340;
    fresh.serverId = 5;
    TaraModel stale{.zskId = kSite};
    stale.transportId = 11;
    stale.wDate = clock.now().addSeconds(-36000);
    stale.wVal = 9870.5;
    repo->addDocTara(fresh, std::chrono::hours(12));
    repo->addDocTara(stale, std::chrono::hours(12));
    TechModel v;
    v.id = 10;
    v.regnumb = QStringLiteral("А123ВС");
    // Only vehicle 10 is in the list, so its registration number can be looked up. The weights are
    // shown with one decimal, 12340 as "12340.0", and the sent column says yes only for the tare
    // that has a server id.
    session.transportList.assign({v});
    TaraJournalLinks l;
    l.session = session.view();
    l.docs = docs;
    l.clock = unowned<const Clock>(clock);
    // This journal reads its entries while it is built, so the rows are there without a reload.
    // What they depend on, the tares and the vehicle list, is prepared first.
    DocsTaraController j(l);
    const auto &rows = j.table.controller.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].cell(2).stringView(), QStringLiteral("А123ВС"));
    EXPECT_EQ(rows[0].cell(5).stringView(), QStringLiteral("12340.0"));
    EXPECT_EQ(rows[0].cell(7).stringView(), QStringLiteral("Да"));
    EXPECT_FALSE(rows[0].backgroundColor);
    EXPECT_EQ(rows[1].cell(5).stringView(), QStringLiteral("9870.5"));
    EXPECT_EQ(rows[1].backgroundColor, QColor(0xFFFFB74D));
    EXPECT_EQ(rows[1].actionIcon, vw::Icon::Warning);
    EXPECT_TRUE(rows[1].cell(7).stringView().isEmpty());
}


// A weighing sent while the tare journal stays open shows "Да" under
// "Отправлено" once the send has ended, and its "Дата" is the time the tare
// was weighed (the time sent), not the time its page was opened.
TEST_F(JournalTest, tareRowFollowsItsSend_andShowsTheWeighingsTime)
{
    TaraModel entry{.zskId = kSite};
    entry.transportId = 10;
    // The two times differ by twenty minutes, so the date in the row shows which of them was used.
    // It is compared with the weighing's time, formatted as the journal does it.
    entry.whiftDate = clock.now().addSeconds(-1800);   // the page opened half an hour before the weighing
    entry.wDate = clock.now().addSeconds(-600);
    entry.wVal = 12340;
    const qint64 id = repo->addDocTara(entry, std::chrono::hours(12));
    TaraJournalLinks l;
    l.session = session.view();
    l.docs = docs;
    l.clock = unowned<const Clock>(clock);
    DocsTaraController j(l);
    // Fetches the row anew at every use. A read after the send replaces the rows, and a row kept
    // from before would go on showing the old texts.
    const auto row = [&] { return j.table.controller.rows().at(0); };
    ASSERT_EQ(j.table.controller.rows().size(), 1u);
    EXPECT_EQ(row().cell(0).stringView(), kDateTimeFormatter.format(entry.wDate));
    EXPECT_TRUE(row().cell(7).stringView().isEmpty());

    // The sender's run: the server's id stored, then the run's end.
    session.docsSendProgress.set(1);
    TaraModel sent = *repo->getDocTara(id);
    sent.serverId = 77;
    repo->updateDocTara(sent);
    EXPECT_TRUE(row().cell(7).stringView().isEmpty()) << "read once the run has ended";
    session.docsSendProgress.set(100);
    EXPECT_EQ(row().cell(7).stringView(), QStringLiteral("Да"));
}

// ---- a journal closed while the page it opened is still open

// The page a journal opened: it closes when the test says, with a saved
// document's id or a failure.
struct SlowPage {
    vw::Completion<bool> closes;
    QVariant result;
    bool fails = false;
};

// The page is taken by value, so the coroutine shares its ownership and can wait on it after the
// opener has been destroyed. The failure is thrown only after the wait, that is, when the journal
// may already be closed.
QCoro::Task<QVariant> slowPageResult(std::shared_ptr<SlowPage> page)
{
    co_await page->closes;
    if (page->fails)
        throw std::runtime_error("the page could not save");
    co_return page->result;
}

TEST_F(JournalTest, closedWhileItsPageIsOpen_theJournalEndsQuietly)
{
    order();   // the list's one row before
    struct Case {
        const char *name;
        // The two ways differ in who waits: the button's method returns a task that can be
        // observed, while the row's action only starts one. Both are tried with a page that saves
        // and one that fails, on a closed journal and on an open one.
        bool rowAction;   // else the tare journal's add button
        bool fails;
        bool closed;
    } cases[] = {
        {"tare journal, page saved", false, false, true},
        {"tare journal, page failed", false, true, true},
        {"tare journal still open, page saved", false, false, false},
        {"tare journal still open, page failed", false, true, false},
        {"order list row, page saved", true, false, true},
        {"order list row, page failed", true, true, true},
        {"order list still open, page saved", true, false, false},
        {"order list still open, page failed", true, true, false},
    };
    QStringList unhandled;
    // The handler catches what escapes from tasks that nobody waits for, such as the one started
    // by a row. It refers to a local list, so it is taken away again at the end of the test.
    setUnhandledErrorHandler([&](std::exception_ptr, const QString &) { unhandled << QStringLiteral("unhandled"); });
    // Counted up in each round, so that a new tare belongs to a vehicle of its own and adds an
    // entry instead of concerning one that is already there.
    qint64 vehicle = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        unhandled.clear();
        auto page = std::make_shared<SlowPage>();
        page->fails = c.fails;
        const journal::PageOpener opener = [page](QString, RouteArgs) { return slowPageResult(page); };

        TaraJournalLinks tareLinks;
        tareLinks.session = session.view();
        tareLinks.docs = docs;
        tareLinks.clock = unowned<const Clock>(clock);
        tareLinks.openRoute = opener;
        DocsTaraController tare(tareLinks);
        journal::RegistryListLinks<OutcomeTaskModel> listLinks;
        listLinks.session = session.view();
        listLinks.docs = docs;
        listLinks.zskId = kSite;
        listLinks.openRoute = opener;
        DocsOutcomeTaskListController list(listLinks, OutcomeTaskListKind::kDefaultSort);
        list.getData();
        // Both journals are built in each round, but only one is used. These two lines pick its
        // number of entries and its error, so that the checks at the end are the same for both.
        const auto shown = [&] { return c.rowAction ? list.items.size() : tare.entries.size(); };
        Obs<std::optional<QString>> &error = c.rowAction ? list.actionError : tare.actionError;
        const std::size_t before = shown();

        std::shared_ptr<Outcome<bool>> added;
        if (c.rowAction) {
            ASSERT_FALSE(list.getTableRows().empty());
            list.getTableRows()[0].onActionTap();
        } else {
            added = startVoid(tare.onCreateDocumentButtonPressed());
        }
        // Meanwhile the page saved something a reload of the journal would show.
        TaraModel weighed{.zskId = kSite};
        weighed.wDate = clock.now();
        weighed.transportId = ++vehicle;
        weighed.wVal = 12000;
        // The page returns the id of the tare it saved. An order is added as well, so the list
        // that is checked would grow by a reload in either case, and an unchanged number really
        // means that nothing was read.
        page->result = QVariant(repo->addDocTara(weighed, std::chrono::hours(12)));
        order();
        // The journals are closed between the saving and the end of the page. What was started
        // before then resumes on a closed journal that still exists, which is why the number of
        // entries can still be asked.
        if (c.closed) {
            tare.close();
            list.close();
        }
        page->closes.complete(true);
        // Gives a task started by a row time to finish, since there is nothing to wait on. The
        // checks that nothing happened would otherwise run too early and pass without meaning.
        QTest::qWait(20);
        if (added) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return added->done; }, 5000));
            EXPECT_FALSE(added->failure) << "a closed journal ends its button's task quietly";
        }
        EXPECT_TRUE(unhandled.isEmpty());
        EXPECT_TRUE(log.shown.isEmpty());
        if (c.closed) {
            EXPECT_EQ(shown(), before) << "nothing read again on a closed journal";
            EXPECT_FALSE(error.value()) << "nothing shown on a closed journal";
        } else if (c.fails) {
            EXPECT_EQ(error.value(), QStringLiteral("the page could not save"));
        } else {
            // The control cases: on an open journal the same steps do add the new entry. Without
            // them, a journal that had stopped reading altogether would pass the closed cases too.
            EXPECT_GT(shown(), before) << "an open journal reads again after its page saved";
        }
    }
    setUnhandledErrorHandler({});
}

// ---- the registry-list base and the status-close flow

TEST(JournalCore, statusCloseFlowWaitsForTheChildren)
{
    journal::StatusCloseFlow flow(DocStatuses::inWork, true);
    EXPECT_EQ(flow.statusList(), (std::vector<DocStatuses>{DocStatuses::inWork, DocStatuses::closed}));
    // While a child is open, closing is refused and nothing is left to save. As soon as the
    // children are closed, the same choice succeeds and only then asks for a save.
    flow.setChildrenOpen(true);
    EXPECT_FALSE(flow.select(DocStatuses::closed));
    EXPECT_FALSE(flow.needsSave());
    flow.setChildrenOpen(false);
    EXPECT_TRUE(flow.select(DocStatuses::closed));
    EXPECT_TRUE(flow.needsSave());
    // A failed save changes nothing.
    EXPECT_ANY_THROW(flow.commit([](DocStatuses) { throw std::runtime_error("disk full"); }));
    EXPECT_EQ(flow.prevStatus(), DocStatuses::inWork);
    std::optional<DocStatuses> saved;
    flow.commit([&](DocStatuses s) { saved = s; });
    EXPECT_EQ(saved, DocStatuses::closed);
    EXPECT_FALSE(flow.needsSave());
    EXPECT_EQ(flow.statusList(), std::vector<DocStatuses>{DocStatuses::closed});
    // An incoming order never moves from here.
    EXPECT_EQ(journal::StatusCloseFlow(DocStatuses::inWork, false).statusList(),
              std::vector<DocStatuses>{DocStatuses::closed});
}

TEST_F(JournalTest, orderListMarksSortsAndOpens)
{
    const DateTime lock = DateTime::fromParts(2024, 5, 1);
    ZskModel zsk;
    zsk.id = kSite;
    zsk.outcomeLockDate = lock;
    session.currentZsk.set(zsk);
    OutcomeTaskModel edge;
    // The order is dated exactly at the lock, midnight of the first of May, and is locked. The
    // other is one second later and is not, although in the shared rule for documents the whole
    // day would be locked.
    edge.docDate = lock;   // the lock moment itself
    edge.zskFromId = kSite;
    edge.docNum = 1;
    edge.id = repo->addDocOutcomeTask(edge);
    OutcomeTaskModel after = edge;
    // The copy gives up the id of the first order, so that it is stored as a second one and the
    // two can be told apart by their numbers 1 and 2.
    after.id = -1;
    after.docNum = 2;
    // Later on the lock day: the list marks up to the lock moment, not to the
    // day's end (stored to the second; the microsecond edge is the core's).
    after.docDate = edge.docDate.addSeconds(1);
    after.zskFromId = kOtherSite;
    after.prodOrderId = 5;
    after.id = repo->addDocOutcomeTask(after);
    add(shipment(after, DocStatuses::draft, 1, after.docDate));
    // A failed correction is attached to the second order by SQL. The list shows only that there
    // is a failure, as ".", and not its text 'x'.
    raw().exec("INSERT INTO doc_mod_doc_update (doc_type, doc_local_id, error, create_timestamp) VALUES (20, ?, 'x', 0)",
               {after.id});

    std::vector<std::pair<std::optional<OutcomeTaskModel>, std::optional<qint64>>> openedInSection;
    journal::RegistryListLinks<OutcomeTaskModel> l;
    l.session = session.view();
    l.docs = docs;
    // The list belongs to the other site, which the second order leaves. That makes the order
    // outgoing, and its production order adds the words in brackets.
    l.zskId = kOtherSite;
    l.openInSection = [&](std::optional<OutcomeTaskModel> m, std::optional<qint64> id) {
        openedInSection.emplace_back(m, id);
    };
    DocsOutcomeTaskListController list(l, OutcomeTaskListKind::kDefaultSort);
    list.getData();
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items.at(0).docNum, 2);   // newest first
    EXPECT_FALSE(list.items.at(0).locked);
    EXPECT_EQ(list.items.at(0).error, QStringLiteral("."));
    EXPECT_TRUE(list.items.at(1).locked);
    const auto rows = list.getTableRows();
    EXPECT_TRUE(rows[0].warning);
    EXPECT_EQ(rows[0].cell(0).stringView(), QStringLiteral("Новый"));
    EXPECT_EQ(rows[0].cell(1).stringView(), QStringLiteral("Исходящий (из производства)"));
    EXPECT_EQ(rows[0].cell(7).stringView(), QStringLiteral("1"));
    EXPECT_EQ(rows[1].cell(0).stringView(), QStringLiteral("Новый (Заблокирован)"));
    EXPECT_EQ(rows[1].actionIconColor, QColor(0xFFFF9800));
    list.onSortTap(4);
    EXPECT_EQ(list.items.at(0).docNum, 1);
    // The second order has one shipment and the first has none, so sorting by the count brings
    // number 2 to the front again after the previous tap had put number 1 there.
    list.onSortTap(5);   // by shipment count, most first
    EXPECT_EQ(list.items.at(0).docNum, 2);
    list.onRowTap(list.items.at(0));
    ASSERT_EQ(openedInSection.size(), 1u);
    // The section gets the order without the mark, since "." is a sign for the list and not a text
    // that belongs to the document.
    EXPECT_FALSE(openedInSection[0].first->error);   // the mark stays in the list
    EXPECT_EQ(openedInSection[0].second, after.id);
}

// The order list's «Дата» column filters by date: its filter dialog offers
// the ordered comparisons and takes a typed date as a date, and the list
// keeps the orders on the right side of it.
// The journals with fake timers for the kit, and their filter dialogs on a
// window of their own.
class TimedJournalTest : public JournalTest {
protected:
    FakeTimerFactory timers;
};
using JournalFilterViewTest = ShownWindowTest<TimedJournalTest>;

TEST_F(JournalFilterViewTest, theOrderListsDateFilterTakesATypedDateAsADate)
{
    for (const int day : {8, 10, 12}) {
        OutcomeTaskModel t;
        // The orders are at nine in the morning of the 8th, 10th and 12th, and the number equals
        // the day. A typed date has no time, so the order of the 10th lies after its beginning and
        // belongs to "on or after".
        t.docDate = DateTime::fromParts(2024, 5, day, 9);
        t.zskFromId = kSite;
        t.docNum = day;
        t.status = DocStatuses::inWork;
        repo->addDocOutcomeTask(t);
    }
    journal::RegistryListLinks<OutcomeTaskModel> l;
    l.session = session.view();
    l.docs = docs;
    l.zskId = kSite;
    DocsOutcomeTaskListController list(l, OutcomeTaskListKind::kDefaultSort);
    list.getData();
    vw::AppTableController &table = list.tableController();
    table.attach(vw::TableShape{});
    // The names of the filters come from the columns. They are needed both to find the date column
    // by its title and for the dialog, which takes them to know what kind of value the column
    // holds.
    table.filterNamesRefresh(list.columns());   // as its view does
    ASSERT_EQ(table.filteredCount(), 3u);
    const vw::TableColumnConfig *date = nullptr;
    for (const auto &[position, config] : table.filterNames())
        if (config.title == QStringLiteral("Дата"))
            date = &config;
    ASSERT_NE(date, nullptr);

    const struct {
        const char *name;
        vw::FilterOp op;
        QList<qint64> kept;   // order numbers, newest first
    } cases[] = {
        {"on or after", vw::FilterOp::GreaterOrEqual, {12, 10}},
        {"before", vw::FilterOp::Less, {8}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog is started and not waited for, because it ends only after the clicks and keys
        // below. Its result is asked for when the return key has been pressed.
        auto chosen = start(vw::columnFilterDialog(date->id, vw::FilterItem::contains({vw::CellValue{}, QString(), {}}),
                                                   table.filterNames(), true, window.get()));
        // The dialog and its list of operators appear through the event loop, so each is waited
        // for before it is clicked. A missing comparison is reported here, at the step where it
        // should be offered.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChild<QWidget *>(QStringLiteral("vw.filterOperator")); }, 5000));
        QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("vw.filterOperator")), Qt::LeftButton);
        const QString entry = QStringLiteral("vw.filterOperator.") + QString::number(int(c.op));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChild<QWidget *>(entry); }, 5000)) << "an ordered comparison is offered";
        QTest::mouseClick(window->findChild<QWidget *>(entry), Qt::LeftButton);
        auto *field = window->findChild<vw::AppTextField *>(QStringLiteral("vw.filterValue"));
        ASSERT_NE(field, nullptr);
        field->lineEdit()->setFocus();
        QTest::keyClicks(field->lineEdit(), QStringLiteral("10.05.2024"));
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return chosen->done; }, 5000)) << "the typed date is taken";
        // There are two levels: the task has a result, and that result holds a filter. A dialog
        // that was cancelled would have the first without the second.
        ASSERT_TRUE(chosen->value && *chosen->value);
        table.filterValues().set(date->id, *chosen->value);
        table.onFilter();
        QList<qint64> kept;
        for (std::size_t i = 0; i < table.filteredCount(); ++i)
            kept << table.filteredRow(i).textAt(2).toLongLong();
        EXPECT_EQ(kept, c.kept);
        // The filter is removed, so the next comparison starts from all three orders and not from
        // those left by this one.
        table.filterValues().clear();
        table.onFilter();
    }
}

// ---- all documents

TEST_F(JournalTest, wrongAccountingExpressionHasFiveGroups)
{
    AllDocsLinks l;
    l.session = session.view();
    l.docs = docs;
    ViewingAllDocsController all(l);
    all.tableController.attach(vw::TableShape{});
    // The expression finds its cells by way of the filter names. The table therefore gets its
    // shape and names first, although no row is loaded into it.
    all.tableController.filterNamesRefresh(all.columns());
    const auto expression = ViewingAllDocsController::wrongAccountingFilterExpression();
    ASSERT_TRUE(expression->expressions);
    EXPECT_EQ(expression->expressions->size(), 5u);
    const QString waits = Outbox::waitsForServerText(false);
    struct Case {
        const char *name;
        // Closed documents are judged by their posting record. Wrong are no record at all, a
        // withdrawal already sent, and a posting or withdrawal that failed; one that is merely
        // waiting is not. The document's own failure counts only when it says that the server's
        // answer is outstanding.
        std::optional<bool> direction;   // none: no posting record
        bool sent;
        std::optional<QString> error;
        bool wrong;
        std::optional<QString> docError = std::nullopt;   // the document's own, not sent
    } cases[] = {
        {"posted and sent", true, true, std::nullopt, false},
        {"posted, not sent, failed", true, false, QStringLiteral("x"), true},
        {"posted, waiting to be sent", true, false, std::nullopt, false},
        {"never posted", std::nullopt, false, std::nullopt, true},
        {"undone on the server", false, true, std::nullopt, true},
        {"undoing failed", false, false, QStringLiteral("x"), true},
        {"undoing waits", false, false, std::nullopt, false},
        {"posted, its create perhaps on the server unanswered", true, false, std::nullopt, true, waits},
        {"deleted, its create perhaps on the server unanswered", true, false, std::nullopt, true,
         Outbox::waitsForServerText(true)},
        {"posted, its create failed for a reason of its own", true, false, std::nullopt, false, QStringLiteral("x")},
        // The answer to the posting or withdrawal was lost: it waits for a download, and needs attention.
        {"posting perhaps on the server unanswered", true, false, Outbox::changeWaitsText(true), true},
        {"withdrawal perhaps on the server unanswered", false, false, Outbox::changeWaitsText(false), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OutcomeModel m;
        m.id = 1;
        m.status = DocStatuses::closed;
        m.error = c.docError;
        std::optional<ModIntroduceModel> posting;
        if (c.direction) {
            posting = ModIntroduceModel{.docType = IDocumentType::outcome, .docLocalId = 1,
                                        .introduceDirection = *c.direction, .error = c.error};
            if (c.sent)
                posting->sendingTimestamp = clock.now();
        }
        const DocPreviewModel p = DocPreviewModel::fromDoc(m, posting, false);
        // The row is made from a preview held in memory and nothing is saved, so each case depends
        // only on the fields set above.
        EXPECT_EQ(expression->compute(all.getTableRow(p, 0), all.tableController.filterNames()), c.wrong);
    }
}

TEST_F(JournalTest, allDocumentsStatesAreIconsAndThePostingCellIsThePostingControl)
{
    AllDocsLinks l;
    l.session = session.view();
    l.docs = docs;
    ViewingAllDocsController all(l);
    OutcomeModel m;
    m.id = 5;
    m.status = DocStatuses::closed;
    m.error = QStringLiteral("отказ сервера");
    ModIntroduceModel posting{.docType = IDocumentType::outcome, .docLocalId = 5, .introduceDirection = true,
                              .error = QStringLiteral("нет остатка")};
    const vw::TableRow row = all.getTableRow(DocPreviewModel::fromDoc(m, posting, false), 0);
    // status, kind, number, sent, error, posting, posting sent, posting error
    ASSERT_GE(row.elements.size(), 8u);
    struct Case {
        std::size_t cell;
        QString text;        // what filters and the expression read
        QString tooltip;
    } cases[] = {{3, QStringLiteral("-"), {}},
                 {4, QStringLiteral("отказ сервера"), QStringLiteral("отказ сервера")},
                 {6, QStringLiteral("-"), {}},
                 {7, QStringLiteral("нет остатка"), QStringLiteral("нет остатка")}};
    for (const Case &c : cases) {
        const vw::TableCell &cell = row.elements[c.cell];
        ASSERT_TRUE(cell.isControl()) << c.cell;
        EXPECT_EQ(cell.stringView(), c.text) << c.cell;
        // The cell holds a function that makes a new widget and hands it over. The pointer takes
        // ownership, since the widget has no parent that would delete it.
        std::unique_ptr<QWidget> shown(std::get<vw::CellControl>(cell.value)());
        EXPECT_EQ(shown->toolTip(), c.tooltip) << c.cell;
    }
    const vw::TableCell &postingCell = row.elements[5];
    ASSERT_TRUE(postingCell.isControl());
    EXPECT_EQ(postingCell.stringView(), QStringLiteral("+"));
    std::unique_ptr<QWidget> control(std::get<vw::CellControl>(postingCell.value)());
    // The posting cell must contain the working control and not just an icon. Its set-up carries
    // the id and kind of the document, so that a click acts on the right one, and there is no lock
    // date here.
    auto *info = dynamic_cast<AppIntroduceInfo *>(control.get());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->setup().docId, 5);
    EXPECT_EQ(info->setup().docType, IDocumentType::outcome);
    EXPECT_EQ(info->setup().introduceStatus, std::optional<bool>(true));
    EXPECT_FALSE(info->setup().lockDate);

    // Without errors the error cells are empty, not icons.
    m.error.reset();
    const vw::TableRow clean = all.getTableRow(DocPreviewModel::fromDoc(m, std::nullopt, false), 0);
    EXPECT_FALSE(clean.elements[4].isControl());
    EXPECT_FALSE(clean.elements[7].isControl());
    EXPECT_EQ(clean.elements[5].stringView(), QStringLiteral("-"));
    // Without a posting record the sent cell holds a single space, whereas an unsent record shows
    // "-". The difference lets a filter tell never posted from not yet sent.
    EXPECT_EQ(clean.elements[6].stringView(), QStringLiteral(" "));
}

// The all-documents journal lists this site's own shipments and the ones it
// received: from no sending site (an external income), or its receiving copy
// of another site's shipment; other sites' own documents stay out.
TEST_F(JournalTest, allDocumentsListTheSitesOwnShipmentsAndTheOnesItReceived)
{
    struct Case {
        const char *ttn;
        // Direction and `parentId` decide together. A shipment from this site is listed without a
        // parent, and one to this site from another only with one. A missing sender is an external
        // receipt and is listed without a parent.
        std::optional<qint64> from, to, parentId;
        bool listed;
    };
    const Case cases[] = {
        {"own", kSite, kOtherSite, std::nullopt, true},
        {"external income", std::nullopt, kSite, std::nullopt, true},
        {"receiving copy", kOtherSite, kSite, 500, true},
        {"the sender's own, to this site", kOtherSite, kSite, std::nullopt, false},
        {"the receiver's copy of an own shipment", kSite, kOtherSite, 501, false},
        {"between two other sites", kOtherSite, kOtherSite + 10, std::nullopt, false},
    };
    QStringList expected;
    for (const Case &c : cases) {
        OutcomeModel m;
        m.status = DocStatuses::closed;
        m.docPref = QStringLiteral("ОТ");
        // The name of the case is stored as the waybill number, which the third cell shows, so a
        // wrong result names the case directly.
        m.ttnNumber = QString::fromUtf8(c.ttn);
        m.zskFromId = c.from;
        m.zskToId = c.to;
        m.parentId = c.parentId;
        add(m);
        if (c.listed)
            expected << m.ttnNumber.value();
    }
    AllDocsLinks l;
    l.session = session.view();
    l.docs = docs;
    ViewingAllDocsController all(l);
    all.refresh();
    QStringList listed;
    for (const vw::TableRow &row : all.tableController.rows())
        listed << row.elements.at(2).stringView();
    // Both lists are sorted, because the question is which documents are listed and not in what
    // order the journal shows them.
    listed.sort();
    expected.sort();
    EXPECT_EQ(listed, expected);
}

TEST_F(JournalTest, attentionListTakesAtMostTenShipments)
{
    const OutcomeTaskModel task = order();
    // Thirteen closed shipments and one movement are stored, none of them posted, so all fourteen
    // belong on the attention list. The limit of ten applies to the shipments only, and the
    // movement makes eleven; the full list has all fourteen.
    for (qint64 n = 1; n <= 12; ++n)
        add(shipment(task, DocStatuses::closed, n, DateTime::fromParts(2024, 5, 10, 9)));
    InmoveModel movement;
    movement.docPref = QStringLiteral("ВП");
    movement.status = DocStatuses::closed;
    add(shipment(task, DocStatuses::closed, 13, DateTime::fromParts(2024, 5, 10, 9)));
    repo->addDocInmove(movement);
    AllDocsLinks l;
    l.session = session.view();
    l.docs = docs;
    l.wrongAccountingOnly = true;
    ViewingAllDocsController attention(l);
    attention.refresh();
    int shipments = 0;
    for (const DocPreviewModel &p : attention.previews())
        shipments += p.docType == IDocumentType::outcome ? 1 : 0;
    EXPECT_EQ(shipments, 10);
    EXPECT_EQ(attention.previews().size(), 11u);   // the movement too
    l.wrongAccountingOnly = false;
    ViewingAllDocsController all(l);
    all.refresh();
    EXPECT_EQ(all.previews().size(), 14u);
    // Without a site nothing is listed.
    session.currentZsk.set(std::nullopt);
    ViewingAllDocsController none(l);
    none.refresh();
    EXPECT_TRUE(none.previews().empty());
}

// ---- production receipts and internal movements

class ShiftJournalTest : public JournalTest {
protected:
    // The links of the receipt and movement journals. The picked order list, the dialogs and the
    // opener belong to the fixture; as with the shipments, the route is noted before an
    // unregistered one throws. The arguments of the last page opened are kept for the tests.
    ShiftJournalLinks shiftLinks()
    {
        ShiftJournalLinks l;
        l.session = session.view();
        l.prodOrderList = &orders;
        l.docs = docs;
        l.settings = settingsStore;
        l.dialogs = log.dialogs();
        l.openRoute = [this](QString route, RouteArgs args) -> QCoro::Task<QVariant> {
            opened << route;
            lastArgs = args;
            if (!registered.contains(route))
                throw RouteError("no page");
            co_return QVariant();
        };
        return l;
    }
    IreestrModel journal(qint64 id, DocStatuses status)
    {
        IreestrModel j{.zskId = kSite};
        j.id = id;
        j.status = status;
        j.docDate = DateTime::fromParts(2024, 5, 10);
        return j;
    }
    // Stores a receipt and returns its row id. The number also sets the hour, 8 plus the number,
    // and the gross, 20000 plus the number, so that receipts differ in date and weight without
    // further arguments. No shift journal id makes it an old trip.
    qint64 receipt(std::optional<qint64> ireestr, DocStatuses status, qint64 num, std::optional<qint64> order)
    {
        ProdIncomeModel m;
        m.ireestrLocalId = ireestr;
        m.status = status;
        m.docPref = QStringLiteral("ПР");
        m.docNum = num;
        m.docDate = DateTime::fromParts(2024, 5, 10, int(8 + num));
        m.prodOrderId = order;
        m.brutto = 20000 + num;
        return repo->addDocProdIncome(m);
    }

    ObsList<ProdOrderModel> orders;
    RouteArgs lastArgs;
};

TEST_F(ShiftJournalTest, receiptsAddOnlyWithAnOrderPicked)
{
    ProdOrderModel open;
    open.id = 3;
    open.orderStatus = 1;
    ProdOrderModel done;
    done.id = 4;
    done.orderStatus = 2;
    orders.assign({open, done});
    receipt(9, DocStatuses::draft, 1, 3);
    receipt(9, DocStatuses::draft, 2, std::nullopt);
    DocsProdIncomeController c(shiftLinks(), journal(9, DocStatuses::inWork));
    c.getData();
    // The order with status 2 is not offered, although the session knows both.
    EXPECT_EQ(c.prodOrderList.size(), 1u);   // only orders of status 1
    EXPECT_EQ(c.rows().size(), 2u);
    // Without a picked order a receipt cannot be added, and the tap ends without opening a page.
    // Picking one allows it and at the same time narrows the rows to that order; removing the
    // choice brings both receipts back.
    EXPECT_FALSE(c.addEnabled());
    runVoid(c.onCreateDocumentTap());
    EXPECT_TRUE(opened.isEmpty());
    c.onProdOrderTap(open);
    EXPECT_TRUE(c.addEnabled());
    ASSERT_EQ(c.rows().size(), 1u);   // the receipt without an order is hidden
    EXPECT_EQ(c.rows()[0].first.docNum, 1);
    c.onProdOrderTap(std::nullopt);
    EXPECT_EQ(c.rows().size(), 2u);
}

TEST_F(ShiftJournalTest, tripOfAnotherShiftIsAskedAboutAndTheBannerFollowsTheServerTime)
{
    using namespace std::chrono;
    WorkShiftModel day;
    day.id = 4;
    day.shiftNumb = 1;
    // The shift lasts from eight to twenty. At 19:45 it is still the right one but in its last
    // half hour. On the next day at ten the hour would fit, but the journal is of the 10th, so the
    // shift is no longer the current one.
    day.timefrom = hours(8);
    day.timeto = hours(20);
    session.workShiftList.assign({day});
    ProdOrderModel open;
    open.id = 3;
    open.orderStatus = 1;
    orders.assign({open});
    registered << QStringLiteral("/docs_concrete_prod_income");
    struct Case {
        DateTime serverNow;
        bool asked;        // "Рейс не относится к текущей смене весовщика!"
        bool runningOut;   // the last 30 minutes of the shift
    } cases[] = {
        {DateTime::fromParts(2024, 5, 10, 10), false, false},
        {DateTime::fromParts(2024, 5, 10, 19, 45), false, true},
        {DateTime::fromParts(2024, 5, 11, 10), true, false},
    };
    for (const Case &c : cases) {
        for (const bool accept : {false, true}) {
            // Declared before the controller, which keeps a pointer to it. The server's time
            // decides, not the fixture's clock, so the cases can move it freely.
            Obs<std::optional<DateTime>> now{c.serverNow};
            ShiftJournalLinks l = shiftLinks();
            l.actualDateTime = &now;
            IreestrModel j = journal(9, DocStatuses::inWork);
            j.wshiftId = 4;
            DocsProdIncomeController controller(l, j);
            controller.getData();
            controller.onProdOrderTap(open);
            ASSERT_TRUE(controller.workShift());
            EXPECT_EQ(controller.wshiftAlert().isNotActualWshift(), c.asked);
            EXPECT_EQ(controller.wshiftAlert().isWshiftRunningOut(), c.runningOut);
            log.shown.clear();
            log.accept = accept;
            opened.clear();
            runVoid(controller.onCreateDocumentTap());
            EXPECT_EQ(!log.shown.isEmpty(), c.asked);
            if (c.asked) {
                EXPECT_EQ(log.shown.front(), QStringLiteral("confirm:Внимание!|Рейс не относится к текущей смене весовщика!"));
            }
            // A page opens where nothing is asked, whatever the prepared answer is, and otherwise
            // only after a yes. The shift that is running out leads to no question.
            EXPECT_EQ(opened.size(), (!c.asked || accept) ? 1 : 0);
        }
    }
    // A closed journal is never flagged, and its panel offers no move.
    Obs<std::optional<DateTime>> late{DateTime::fromParts(2024, 5, 12, 10)};
    ShiftJournalLinks l = shiftLinks();
    l.actualDateTime = &late;
    // Two days later the shift is long over, but a closed journal raises no flag, since nothing
    // more is to be entered in it. Closed is also its only status, and a draft journal offers
    // none.
    IreestrModel closed = journal(9, DocStatuses::closed);
    closed.wshiftId = 4;
    DocsProdIncomeController c(l, closed);
    EXPECT_FALSE(c.wshiftAlert().isNotActualWshift());
    EXPECT_EQ(c.statusList(), std::vector<DocStatuses>{DocStatuses::closed});
    DocsInmoveController draft(shiftLinks(), journal(9, DocStatuses::draft));
    EXPECT_TRUE(draft.statusList().empty());
}

TEST_F(ShiftJournalTest, oldTripsEntryIsReadOnly)
{
    receipt(std::nullopt, DocStatuses::draft, 1, std::nullopt);
    receipt(9, DocStatuses::draft, 2, std::nullopt);
    // The id -1 does not name a stored journal. It stands for the receipts without one, so the
    // list shows the receipt added first and leaves out the one of journal 9.
    DocsProdIncomeController c(shiftLinks(), journal(-1, DocStatuses::inWork));
    c.getData();
    EXPECT_EQ(c.title(), QStringLiteral("Старые рейсы"));
    EXPECT_TRUE(c.readonly());
    EXPECT_FALSE(c.addEnabled());
    ASSERT_EQ(c.rows().size(), 1u);   // the receipts of no shift journal
    EXPECT_EQ(c.table.controller.rows()[0].actionIcon, vw::Icon::None);
    // The tap on the read-only list opens no page but explains what is needed, in one dialog.
    runVoid(c.onCreateDocumentTap());
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(log.shown.size(), 1);
    EXPECT_TRUE(log.shown[0].contains(QStringLiteral("выбрать смену весовщика")));
}

TEST_F(ShiftJournalTest, theNoShiftAlertLeadsToTheShiftJournalOnlyByItsLink)
{
    const QString alert = QStringLiteral("warn:Внимание!|Для продолжения необходимо выбрать смену весовщика в  "
                                         "«Журнале внутренних работ»!|Перейти в «Журнал внутренних работ»");
    struct Case {
        const char *name;
        std::optional<IreestrModel> shift;
        bool followLink;
    };
    const Case cases[] = {
        {"no shift journal, continue", std::nullopt, false},
        {"no shift journal, the link", std::nullopt, true},
        {"old trips, the link", journal(-1, DocStatuses::inWork), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The receipt and the movement journal must behave alike, so each case runs through both.
        // A missing shift and the old trips lead to the same text.
        for (const bool receipts : {true, false}) {
            int switched = 0;
            ShiftJournalLinks l = shiftLinks();
            l.toShiftJournal = [&] { ++switched; };
            log.shown.clear();
            log.followLink = c.followLink;
            if (receipts) {
                DocsProdIncomeController journal(l, c.shift);
                runVoid(journal.onCreateDocumentTap());
            } else {
                DocsInmoveController journal(l, c.shift);
                runVoid(journal.onCreateDocumentTap());
            }
            EXPECT_EQ(log.shown, QStringList{alert});
            // The alert itself moves nobody. Only when its link is followed is the switch made,
            // once, and in neither case does a page for a new document open.
            EXPECT_EQ(switched, c.followLink ? 1 : 0);
            EXPECT_TRUE(opened.isEmpty());
        }
    }
}

TEST_F(ShiftJournalTest, theReceiptJournalsHeadersFollowTheLanguageAndTheMovementJournalsStay)
{
    using namespace Qt::StringLiterals;
    const auto headers = [](std::vector<vw::TableColumn> columns) {
        QStringList out;
        // Walks the headers from left to right and enters a group directly after its own title.
        // The expected lists are therefore flat: "Документ" is followed by the columns beneath it.
        // The function names itself, for which it needs a declared type.
        std::function<void(const std::vector<vw::TableColumn> &)> walk = [&](const std::vector<vw::TableColumn> &list) {
            for (const vw::TableColumn &c : list) {
                out << c.label.value_or(QString());
                if (c.children)
                    walk(*c.children);
            }
        };
        walk(columns);
        return out;
    };
    const QStringList russian = {u"Документ"_s, u"Статус"_s, u"Проведён"_s, u"Номер"_s, u"Дата"_s,
                                 u"Транспорт"_s, u"Номер"_s, u"Водитель"_s, u"Груз"_s, u"Брутто"_s,
                                 u"Тара"_s, u"Нетто"_s};
    struct Case {
        const char *language;
        QStringList receipt;
    };
    const Case cases[] = {
        {"ru_RU", russian + QStringList{u"Тип"_s, u"Склад"_s, u"Отпр."_s, u"Получ."_s}},
        {"en_US", {u"Document"_s, u"Status"_s, u"Проведён"_s, u"Number"_s, u"Date"_s, u"Transport"_s, u"Номер"_s,
                   u"Driver"_s, u"Cargo"_s, u"Gross"_s, u"Tara"_s, u"net"_s, u"Тип"_s, u"Storage"_s, u"Отпр."_s,
                   u"Получ."_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        // The language is set for the whole program and before the controllers are built. It is
        // put back at the end, because later tests in the same run would otherwise inherit
        // English.
        QLocale::setDefault(QLocale(QString::fromLatin1(c.language)));
        DocsProdIncomeController receipts(shiftLinks(), journal(9, DocStatuses::inWork));
        EXPECT_EQ(headers(receipts.columns()), c.receipt);
        DocsInmoveController movements(shiftLinks(), journal(9, DocStatuses::inWork));
        // The movement journal keeps the same Russian headers in both rounds. In the receipt
        // journal some titles stay Russian in English too, and the expected list has them word for
        // word.
        const QStringList movementHeaders = russian + QStringList{u"Склад"_s, u"Отправитель"_s, u"Получатель"_s};
        EXPECT_EQ(headers(movements.columns()), movementHeaders);
    }
    QLocale::setDefault(QLocale::c());
}

TEST_F(ShiftJournalTest, newDocumentReloadsAllAndAnExistingOneItsRow)
{
    ProdOrderModel open;
    open.id = 3;
    open.orderStatus = 1;
    orders.assign({open});
    registered << QStringLiteral("/docs_concrete_prod_income");
    const qint64 first = receipt(9, DocStatuses::draft, 1, 3);
    DocsProdIncomeController c(shiftLinks(), journal(9, DocStatuses::inWork));
    c.getData();
    c.onProdOrderTap(open);
    // While the page is open another receipt is saved and the first changes.
    receipt(9, DocStatuses::draft, 2, 3);
    // Two things change while the page is open: the gross of the first receipt and the number of
    // receipts. How many rows and which weight appear afterwards tells whether one row or the
    // whole list was read.
    ProdIncomeModel changed = *repo->getDocProdIncome(first);
    changed.brutto = 31000;
    repo->updateDocProdIncomeList({changed});
    runVoid(c.onRowTap(c.rows()[0].first, c.rows()[0].second));
    ASSERT_EQ(c.rows().size(), 1u);   // the row only: the new receipt waits for a reload
    EXPECT_EQ(c.rows()[0].first.brutto, 31000.0);
    // The existing receipt is handed to its page as an argument. For a new one the argument is
    // missing, and with it the journal knows no single row to refresh.
    EXPECT_TRUE(lastArgs.contains(QStringLiteral("prodIncomeDoc")));
    runVoid(c.onCreateDocumentTap());
    EXPECT_EQ(c.rows().size(), 2u);   // a new one: everything again
    EXPECT_FALSE(lastArgs.contains(QStringLiteral("prodIncomeDoc")));
}

TEST_F(ShiftJournalTest, movementsSortByDateNewestFirstAndFlip)
{
    // The movements are saved in the order 1, 3, 2, at nine, eleven and ten o'clock. The result 3,
    // 2, 1 can thus come only from sorting by date and not from the order of saving.
    for (qint64 n : {1, 3, 2}) {
        InmoveModel m;
        m.ireestrLocalId = 9;
        m.docPref = QStringLiteral("ВП");
        m.docNum = n;
        m.docDate = DateTime::fromParts(2024, 5, 10, int(8 + n));
        repo->addDocInmove(m);
    }
    DocsInmoveController c(shiftLinks(), journal(9, DocStatuses::inWork));
    c.getData();
    const auto numbers = [&] {
        QList<qint64> out;
        for (const auto &[m, i] : c.rows())
            out << m.docNum;
        return out;
    };
    EXPECT_EQ(numbers(), (QList<qint64>{3, 2, 1}));
    // A tap on the column already sorted reverses it, here from the newest first to the oldest
    // first, by the same rule as in the shipment journal.
    c.onSortTap(3);
    EXPECT_EQ(numbers(), (QList<qint64>{1, 2, 3}));
}

} // namespace
} // namespace vm::test
