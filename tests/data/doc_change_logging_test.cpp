// Change logging of the single-document saves, and the change-log queries
// themselves.

#include "data_test_support.h"

#include "domain/model/docs/inmove_model.h"
#include "domain/model/docs/outcome_model.h"
#include "utils/build_version.h"
#include "utils/json.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vm::test {
namespace {

// Checks what DocChangeLogger records around a document save and how the log table stores, orders
// and removes entries. The tests pass lambdas in place of the real document reads and writes, so
// they can look at the log in the middle of a save. An add runs the write first and then logs the
// id it returned; an update reads the stored version, logs both versions and then writes. Logging
// must not stop a save, while a failure of the write itself reaches the caller.
class DocChangeLoggingTest : public RepositoryTest {
protected:
    const DocChangeLogger &logger() { return repo->changeLogger(); }
    QList<DocChangeModel> log() { return repo->getDocChangeList(); }
    void refuseEntries()
    {
        // An ordinary trigger is part of the database file, so it also stops the facade's inserts
        // although it is made on the second connection. Reading still works, so log() can be used
        // afterwards. Nothing removes the trigger, so call this after the steps that need a
        // working log.
        raw().exec("CREATE TRIGGER refuse BEFORE INSERT ON doc_change_log BEGIN SELECT RAISE(ABORT, 'full'); END");
    }

    // The id and server id are fixed and just the number varies, so inmove(1) and inmove(2) are
    // two versions of one document.
    static InmoveModel inmove(qint64 docNum)
    {
        InmoveModel m;
        m.id = 10;
        m.serverId = 555;
        m.status = DocStatuses::closed;
        m.docPref = QStringLiteral("ВП");
        m.docNum = docNum;
        return m;
    }
    // The stored version of the movement, as the facade's read gives it.
    std::optional<InmoveModel> stored = inmove(1);
};

TEST_F(DocChangeLoggingTest, add_isLoggedAfterTheWriteWithTheAssignedIdAndNoPreviousDocument)
{
    // Set after the facade was built: the entry must carry the user at the time of the save.
    settings.m_global.userId = 31;
    OutcomeModel outcome;
    outcome.docNum = 7;

    const qint64 id = logger().add(loggedSave::addDocOutcome, outcome, [&] {
        EXPECT_TRUE(log().isEmpty());   // nothing is logged before the document is stored
        return qint64(42);
    });

    EXPECT_EQ(id, 42);
    const QList<DocChangeModel> entries = log();
    ASSERT_EQ(entries.size(), 1);
    const DocChangeModel &e = entries[0];
    EXPECT_EQ(e.description, QStringLiteral("BaseChangeLog :: WpCollectionsRepositorySqliteImpl :: addNewOutcome"));
    EXPECT_EQ(e.docType, IDocumentType::outcome);
    EXPECT_EQ(e.docId, 42);
    EXPECT_FALSE(e.docServerId.has_value());
    // An add has no earlier version; the log holds an empty JSON object for it, not an empty text.
    EXPECT_EQ(e.prevDocJson, QStringLiteral("{}"));
    EXPECT_EQ(e.newDocJson, jsonToText(outcome.toJson()));
    // The id assigned by the write, 42, is found in docId alone; the JSON keeps the -1 of a
    // document not stored yet. Whoever reads an add's entry must take the id from the column.
    EXPECT_EQ(jsonFromText(e.newDocJson).at("id"), -1);   // the model as the caller passed it
    EXPECT_EQ(e.userId, 31);
    EXPECT_EQ(e.buildNumber, kAppBuildVersion.build);
    // Exact equality works because the clock stands still on a whole second, and the log stores
    // times to the second.
    EXPECT_EQ(e.createTimestamp, clock.now());
}

TEST_F(DocChangeLoggingTest, update_isLoggedBeforeTheWriteWithBothVersions)
{
    const InmoveModel changed = inmove(2);
    bool written = false;

    // The reader is called with the id of the changed model, 10, and gives the version still
    // stored. It has to run before the write, or both JSON texts would show the new document.
    logger().update(
        loggedSave::updateDocInmove, changed, [&](qint64 id) { return id == 10 ? stored : std::nullopt; },
        [&] {
            EXPECT_EQ(log().size(), 1);   // the entry is there before the document changes
            written = true;
        });

    // The expectation inside the lambda proves nothing if the lambda is not called, hence the
    // flag.
    EXPECT_TRUE(written);
    const QList<DocChangeModel> entries = log();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].description,
              QStringLiteral("BaseChangeLog :: WpCollectionsRepositorySqliteImpl :: updateDocInmove"));
    EXPECT_EQ(entries[0].docType, IDocumentType::inmove);
    EXPECT_EQ(entries[0].docId, 10);
    EXPECT_EQ(entries[0].docServerId, 555);
    EXPECT_EQ(entries[0].prevDocJson, jsonToText(stored->toJson()));
    EXPECT_EQ(entries[0].newDocJson, jsonToText(changed.toJson()));
}

TEST_F(DocChangeLoggingTest, loggingOff_writesNoEntryAndDoesNotReadTheStoredDocument)
{
    // The switch is turned off after the facade was built, so it must be looked at during the
    // save.
    settings.m_docs.baseDocChangeLogging = false;
    bool read = false;
    bool written = false;
    EXPECT_EQ(logger().add(loggedSave::addDocInmove, inmove(1), [] { return qint64(3); }), 3);
    logger().update(
        loggedSave::updateDocInmove, inmove(2),
        [&](qint64) {
            read = true;
            return stored;
        },
        [&] { written = true; });
    // The stored version is needed for the entry alone, so with logging off the extra database
    // read is spared.
    EXPECT_FALSE(read);
    EXPECT_TRUE(written);
    EXPECT_TRUE(log().isEmpty());
}

// Whatever goes wrong in the logging, the save goes on as if it were off.
TEST_F(DocChangeLoggingTest, loggingFailures_areSwallowedAndTheSaveGoesOn)
{
    int writes = 0;
    const auto write = [&] { ++writes; };
    // The stored document is missing.
    logger().update(loggedSave::updateDocInmove, inmove(2), [](qint64) { return std::optional<InmoveModel>(); }, write);
    // Its read fails.
    logger().update(
        loggedSave::updateDocInmove, inmove(2),
        [](qint64) -> std::optional<InmoveModel> { throw db::SqliteError(1, QStringLiteral("read")); }, write);
    EXPECT_EQ(writes, 2);
    EXPECT_TRUE(log().isEmpty());

    // The entry cannot be stored.
    refuseEntries();
    // An add logs after the write, so the document is already stored when the insert is refused.
    // The id 9 must still come back, or the caller would take a saved document for a failed one.
    EXPECT_EQ(logger().add(loggedSave::addDocInmove, inmove(1), [] { return qint64(9); }), 9);
    logger().update(loggedSave::updateDocInmove, inmove(2), [&](qint64) { return stored; }, write);
    // Two writes from the failed reads and one from the refused update; the add has its own lambda
    // and does not count.
    EXPECT_EQ(writes, 3);
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(DocChangeLoggingTest, failedAdd_isNotLogged_failedUpdateKeepsItsEntry)
{
    // The write throws before the logging step is reached, so no entry is left and the exception
    // passes through unchanged.
    EXPECT_THROW(logger().add(loggedSave::addDocInmove, inmove(1),
                              []() -> qint64 { throw std::runtime_error("constraint"); }),
                 std::runtime_error);
    EXPECT_TRUE(log().isEmpty());

    EXPECT_THROW(logger().update(loggedSave::updateDocInmove, inmove(2), [&](qint64) { return stored; },
                                 [] { throw std::runtime_error("constraint"); }),
                 std::runtime_error);
    // The entry was stored before the write failed and is not taken back. An update entry
    // therefore shows an attempt, not proof that the document changed.
    EXPECT_EQ(log().size(), 1);
}

TEST_F(DocChangeLoggingTest, entryStackTrace_isCutToItsFirstThousandCharacters)
{
    DocChangeModel entry{.buildNumber = 1,
                         .userId = 2,
                         .description = QStringLiteral("d"),
                         .docId = 3,
                         .docType = IDocumentType::tara,
                         .createTimestamp = clock.now(),
                         .prevDocJson = QStringLiteral("{}"),
                         .newDocJson = QStringLiteral("{}")};
    // 999 + 2 + 499 = 1500 characters. The 1000th is the b and the 1001st the c, so a cut that is
    // off by one in either direction gives a different text.
    const QString longTrace = QString(999, QLatin1Char('a')) + QStringLiteral("bc") + QString(499, QLatin1Char('z'));
    DocChangeModel withLong = entry;
    withLong.stackTrace = longTrace;
    DocChangeModel withLimit = entry;
    withLimit.stackTrace = QString(1000, QLatin1Char('x'));
    repo->addDocChange(withLong);
    repo->addDocChange(withLimit);
    repo->addDocChange(entry);

    // The three entries share one timestamp, so the indexes below rely on equal times coming back
    // in the order of insertion.
    const QList<DocChangeModel> entries = log();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].stackTrace, longTrace.left(1000));
    EXPECT_EQ(entries[1].stackTrace, QString(1000, QLatin1Char('x')));
    // A missing trace stays missing and does not turn into an empty text.
    EXPECT_FALSE(entries[2].stackTrace.has_value());
}

TEST_F(DocChangeLoggingTest, loggedSaveHasAReadableStackTrace)
{
    logger().add(loggedSave::addDocInmove, inmove(1), [] { return qint64(1); });
    const QList<DocChangeModel> entries = log();
    ASSERT_EQ(entries.size(), 1);
#if __has_include(<execinfo.h>)
    // execinfo.h is the header that offers backtrace() on platforms such as Linux with glibc and
    // macOS; where it is absent, nothing is asked of the trace.
    ASSERT_TRUE(entries[0].stackTrace);
    EXPECT_FALSE(entries[0].stackTrace->isEmpty());
    EXPECT_LE(entries[0].stackTrace->size(), 1000);
#endif
}

TEST_F(DocChangeLoggingTest, changeList_comesOldestFirstAndRemovalsTouchOnlyTheirIds)
{
    DocChangeModel entry{.description = QStringLiteral("d"),
                         .docType = IDocumentType::outcome,
                         .prevDocJson = QStringLiteral("{}"),
                         .newDocJson = QStringLiteral("{}")};
    entry.createTimestamp = clock.now();
    // The later entry is stored first, so order by id and order by time disagree, and the expected
    // {early, late} can come from the time alone.
    const qint64 late = repo->addDocChange(entry);
    entry.createTimestamp = clock.now().addSeconds(-60);
    const qint64 early = repo->addDocChange(entry);
    QList<qint64> ids;
    for (const DocChangeModel &e : log())
        ids.append(e.id);
    EXPECT_EQ(ids, (QList<qint64>{early, late}));

    // An empty list must remove nothing rather than everything, and an id that no row has is
    // passed over without an error.
    repo->removeDocChangeList({});
    repo->removeDocChangeList({late + 100});
    EXPECT_EQ(log().size(), 2);
    repo->removeDocChangeList({early});
    ASSERT_EQ(log().size(), 1);
    EXPECT_EQ(log()[0].id, late);
}

// The adds' entries carry the labels the log readers know.
TEST(LoggedSaveTexts, addsAndUpdatesNameTheirKindAndLabel)
{
    // The labels cannot be derived from the constants' names: addDocOutcome gives addNewOutcome,
    // but addDocOutcomeTask keeps its own name. The kinds are written as plain numbers so that
    // renumbering the enumeration fails here. An add and an update of the same document share the
    // number, such as 13 for the outcome.
    const struct {
        LoggedSave save;
        int kind;
        const char *label;
    } rows[] = {
        {loggedSave::addDocOutcome, 13, "addNewOutcome"},
        {loggedSave::addDocOutcomeTask, 20, "addDocOutcomeTask"},
        {loggedSave::addDocInmove, 4, "addNewInmove"},
        {loggedSave::addDocInmoveBox, 24, "addDocInmoveBox"},
        {loggedSave::addDocProdIncome, 3, "addNewProdIncome"},
        {loggedSave::addDocProdincomeBox, 25, "addDocProdincomeBox"},
        {loggedSave::addDocHreestr, 5, "addNewHreestr"},
        {loggedSave::addDocHreestrReis, 7, "addNewHreestrReis"},
        {loggedSave::addOldDocHreestrTicket, 8, "addOldNewHreestrTicket"},
        {loggedSave::addDocHreestrConGroup, 26, "addDocHreestrConGroup"},
        {loggedSave::addDocHreestrBox, 23, "addDocHreestrBox"},
        {loggedSave::addDocDreestr, 6, "addNewDreestr"},
        {loggedSave::addDocIreestr, 21, "addDocIreestr"},
        {loggedSave::updateDocOutcome, 13, "updateDocOutcome"},
        {loggedSave::updateDocOutcomeTask, 20, "updateDocOutcomeTask"},
        {loggedSave::updateDocInmove, 4, "updateDocInmove"},
        {loggedSave::updateDocInmoveBox, 24, "updateDocInmoveBox"},
        {loggedSave::updateDocProdIncome, 3, "updateDocProdIncome"},
        {loggedSave::updateDocProdincomeBox, 25, "updateDocProdincomeBox"},
        {loggedSave::updateDocHreestr, 5, "updateDocHreestr"},
        {loggedSave::updateDocHreestrReis, 7, "updateDocHreestrReis"},
        {loggedSave::updateDocHreestrTicket, 8, "updateDocHreestrTicket"},
        {loggedSave::updateDocHreestrConGroup, 26, "updateDocHreestrConGroup"},
        {loggedSave::updateDocHreestrBox, 23, "updateDocHreestrBox"},
        {loggedSave::updateDocDreestr, 6, "updateDocDreestr"},
        {loggedSave::updateDocIreestr, 21, "updateDocIreestr"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.label);
        EXPECT_EQ(r.save.kind.value(), r.kind);
        // The full text is the fixed prefix plus the label; the first row ends in "::
        // addNewOutcome".
        EXPECT_EQ(DocChangeLogger::description(r.save),
                  QStringLiteral("BaseChangeLog :: WpCollectionsRepositorySqliteImpl :: ") + QLatin1String(r.label));
    }
}

} // namespace
} // namespace vm::test
