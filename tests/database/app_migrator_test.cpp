/*
 * Runs the application migrator against settings and documents held in memory and checks which
 * steps run, what is logged and what ends up stored. A test edits the repository's model, has the
 * settings store reload it, builds a migrator for a given running build and waits for its
 * coroutine. Recording steps show the order of execution and the effect of a failure, while one
 * test lets the migrator build its own steps and checks the settings and posting records they
 * change. Log lines reach the fixture through a global pointer, which is set only between SetUp
 * and TearDown.
 */
#include "domain/enums/doc_statuses.h"
#include "domain/service/app_data_migrator/app_migration_document_store.h"
#include "domain/service/app_data_migrator/app_migrator.h"
#include "domain/service/app_data_migrator/migrations/app_migration_logics.h"
#include "domain/store/settings/settings_store.h"
#include "fake_time.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// The settings sections in memory, as the store writes them.
class MemorySettingsRepository final : public SettingsRepository {
public:
    SettingsModel model = SettingsModel{GlobalSettingsModel::defaultValue(), DocsSettingsModel::defaultValue(),
                                        WeighingSettingsModel::defaultValue(), RfidSettingsModel::defaultValue(),
                                        ConnectionSettingsModel::defaultValue()};
    int globalWrites = 0;

    int preset() const override { return model.global.presetNumber; }
    const GlobalSettingsModel &global() const override { return model.global; }
    const DocsSettingsModel &docs() const override { return model.docs; }
    const ConnectionSettingsModel &connection() const override { return model.connection; }
    const WeighingSettingsModel &weighing() const override { return model.weighing; }
    const RfidSettingsModel &rfid() const override { return model.rfid; }
    // Does nothing because `model` is itself the storage: a value the test puts there directly is
    // still in place when the store reads its sections again.
    void reload() override {}
    void setGlobal(const GlobalSettingsModel &value) override
    {
        model.global = value;
        ++globalWrites;
    }
    void setDocs(const DocsSettingsModel &value) override { model.docs = value; }
    void setConnection(const ConnectionSettingsModel &value) override { model.connection = value; }
    void setWeighing(const WeighingSettingsModel &value) override { model.weighing = value; }
    void setRfid(const RfidSettingsModel &value) override { model.rfid = value; }
    bool fileCreated() const override { return false; }
    std::optional<bool> databaseMissing() const override { return false; }
    void clearDatabaseMissing() override {}
};

// Outcomes and posting records in memory; records every write.
class FakeDocuments final : public AppMigrationDocumentStore {
public:
    QList<OutcomeModel> outcomes;
    std::map<qint64, ModIntroduceModel> records;   // by outcome id
    // Kept apart from `records`, so a test can compare what was written with the record as it was
    // before.
    std::vector<ModIntroduceModel> written;

    QCoro::Task<QList<OutcomeModel>> outcomeDocuments() override { co_return outcomes; }
    QCoro::Task<std::optional<ModIntroduceModel>> modIntroduce(qint64 docLocalId, IDocumentType type) override
    {
        // An EXPECT and not an ASSERT, since the ASSERT macros expand to a plain return, which a
        // coroutine may not contain.
        EXPECT_EQ(type, IDocumentType::outcome);
        const auto it = records.find(docLocalId);
        // An unknown id gives an empty optional, not a default record; outcome 5 in the real steps
        // test relies on this.
        co_return it == records.end() ? std::nullopt : std::optional<ModIntroduceModel>(it->second);
    }
    QCoro::Task<> addModIntroduce(ModIntroduceModel record) override
    {
        written.push_back(record);
        co_return;
    }
};

struct Captured {
    QtMsgType type;
    QString message;
};
// A Qt message handler is a plain function and can't carry a fixture pointer, so the current
// test's list is reached through this global. While it is null, messages are dropped.
std::vector<Captured> *g_lines = nullptr;
void captureMigratorLog(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
{
    // Lines of other categories are discarded, so logging by the store or by Qt can't disturb the
    // exact comparison of messages.
    if (g_lines && QLatin1String(ctx.category) == QLatin1String("vellmora.app_migrator"))
        g_lines->push_back({type, msg});
}

// Stands for a step: records the build it was told, and can fail.
class RecordingAppStep final : public AppMigrationLogic {
public:
    // `ran` is kept as a reference and shared by the steps of one migrator, which gives a single
    // list in order of execution. It has to outlive the steps.
    RecordingAppStep(int v, std::vector<int> &ran, bool fail = false) : m_v(v), m_ran(ran), m_fail(fail) {}
    int version() const override { return m_v; }
    QCoro::Task<> execute() override
    {
        // Recorded before the throw, so a failing step still shows up in the list as started.
        m_ran.push_back(m_v);
        if (m_fail)
            throw std::runtime_error("step failed");
        // Makes this function a coroutine even though it awaits nothing, so the exception above is
        // kept in the task and surfaces when the task is awaited.
        co_return;
    }

private:
    int m_v;
    std::vector<int> &m_ran;
    bool m_fail;
};

// The failure a task ends with (this QCoro's waitFor never returns from a
// task that throws, so the task is awaited inside one that catches).
std::exception_ptr failureOf(QCoro::Task<> task)
{
    std::exception_ptr error;
    // The lambda captures nothing and takes the task and the result slot as parameters: parameters
    // are kept in the coroutine frame, whereas captures would live in the lambda object. The
    // reference to `error` stays valid because waitFor returns only after the coroutine has
    // finished.
    auto catching = [](QCoro::Task<> t, std::exception_ptr &out) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
            out = std::current_exception();
        }
    };
    QCoro::waitFor(catching(std::move(task), error));
    return error;
}

class AppMigratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list is set before the handler is installed, and TearDown undoes the two in reverse
        // order, so the handler has its target for as long as it is in use.
        g_lines = &lines;
        previous = qInstallMessageHandler(captureMigratorLog);
        repo = std::make_shared<MemorySettingsRepository>();
        SettingsStoreLinks links;
        // The store shares this repository with the fixture, which lets a test change stored
        // values behind the store's back.
        links.repository = repo;
        store = std::make_unique<SettingsStore>(std::move(links));
    }
    void TearDown() override
    {
        qInstallMessageHandler(previous);
        g_lines = nullptr;
    }
    // Puts the values straight into the repository, bypassing the store, and then makes the store
    // read them. Without the reload it would go on working from the sections it had loaded
    // earlier.
    void setStored(auto changes)
    {
        repo->model.global = repo->model.global.copyWith(changes);
        QCoro::waitFor(store->realoadSettings({.all = true}));
    }
    QStringList messages() const
    {
        QStringList out;
        for (const auto &l : lines) {
            EXPECT_EQ(l.type, QtInfoMsg);
            out.append(l.message);
        }
        return out;
    }

    std::vector<Captured> lines;
    QtMessageHandler previous = nullptr;
    std::shared_ptr<MemorySettingsRepository> repo;
    std::unique_ptr<SettingsStore> store;
};

// Builds the expected line for one step: sub(49, 50, true) ends in "from version 49 to 50 -> START
// .. ", and with false the same text ends in ".. END". The leading spaces are part of the
// comparison.
QString sub(int from, int to, bool start)
{
    return QStringLiteral("         Application submigration from version %1 to %2 -> ").arg(from).arg(to)
           + (start ? QStringLiteral("START .. ") : QStringLiteral(".. END"));
}

TEST_F(AppMigratorTest, storedBuild_decidesWhichStepsRunAndWhatTheyAreTold)
{
    struct Case {
        int stored;
        std::vector<int> ran;
        // `from` is the stored build for the first step and the previous step's version after
        // that: a stored 49 gives (49, 50), (50, 56), (56, 61).
        std::vector<std::pair<int, int>> told;   // (from, step)
        bool logged;
        int running = 121;
    };
    // A step runs when its version is above the stored build and not above the running one: stored
    // 55 with running 56 runs step 56 and leaves out 61. Stored 100 has no step left, yet the
    // outer START and END lines are logged and the build rises to 121. Stored 121 or 130 logs
    // nothing.
    const Case cases[] = {
        {49, {50, 56, 61}, {{49, 50}, {50, 56}, {56, 61}}, true},
        // The step of the running build itself runs too.
        {55, {56, 61}, {{55, 56}, {56, 61}}, true, 61},
        {55, {56}, {{55, 56}}, true, 56},
        {55, {56, 61}, {{55, 56}, {56, 61}}, true},
        {60, {61}, {{60, 61}}, true},
        {100, {}, {}, true},
        {121, {}, {}, false},
        {130, {}, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        // All cases share one fixture, so the lines of the previous case have to go before the
        // exact comparison below.
        lines.clear();
        setStored(GlobalSettingsModel::Changes{.buildVersion = c.stored});
        std::vector<int> ran;
        std::vector<std::unique_ptr<AppMigrationLogic>> steps;
        for (int v : {50, 56, 61})
            steps.push_back(std::make_unique<RecordingAppStep>(v, ran));
        AppMigrator migrator(*store, std::move(steps), c.running);
        QCoro::waitFor(migrator.run());

        EXPECT_EQ(ran, c.ran);
        QStringList expected;
        if (c.logged) {
            expected.append(QStringLiteral("Application migration from version %1 to %2 -> START .. ")
                                .arg(c.stored)
                                .arg(c.running));
            for (const auto &[from, step] : c.told) {
                expected.append(sub(from, step, true));
                expected.append(sub(from, step, false));
            }
            expected.append(
                QStringLiteral("Application migration from version %1 to %2 -> .. END").arg(c.stored).arg(c.running));
        }
        EXPECT_EQ(messages(), expected);
        // The stored build is never lowered: 130 stays 130 when build 121 runs.
        EXPECT_EQ(store->global().buildVersion, std::max(c.stored, c.running));
        EXPECT_EQ(migrator.previousBuildVersion(), c.logged ? std::optional<int>(c.stored) : std::nullopt);
    }
}

TEST_F(AppMigratorTest, failingStep_leavesTheStoredBuildForTheNextStart)
{
    setStored(GlobalSettingsModel::Changes{.buildVersion = 49});
    std::vector<int> ran;
    std::vector<std::unique_ptr<AppMigrationLogic>> steps;
    steps.push_back(std::make_unique<RecordingAppStep>(50, ran));
    steps.push_back(std::make_unique<RecordingAppStep>(56, ran, true));
    steps.push_back(std::make_unique<RecordingAppStep>(61, ran));
    AppMigrator migrator(*store, std::move(steps), 121);
    const std::exception_ptr error = failureOf(migrator.run());
    // Must stop the test here when there is no error, because rethrowing a null exception_ptr is
    // undefined.
    ASSERT_TRUE(error);
    EXPECT_THROW(std::rethrow_exception(error), std::runtime_error);
    EXPECT_EQ(ran, (std::vector<int>{50, 56}));
    // The build stays at 49 although step 50 finished, so the next start begins with step 50
    // again. A step therefore has to cope with being run a second time.
    EXPECT_EQ(store->global().buildVersion, 49);
}

TEST_F(AppMigratorTest, realSteps_changeSettingsAndMarkForeignPostingsSent)
{
    setStored(GlobalSettingsModel::Changes{.presetNumber = 2, .zskId = 7,
                                           .logPath = QStringLiteral("C:\\Data\\whatever.log"),
                                           .weighingLogPath = QStringLiteral("/var/log/vm/scale.log"),
                                           .maxLoggingFileWeight = 20, .buildVersion = 49});
    FakeDocuments docs;
    const auto outcome = [](qint64 id, std::optional<qint64> from, std::optional<qint64> to,
                            std::optional<qint64> parent, DocStatuses status) {
        OutcomeModel o;
        o.id = id;
        o.zskFromId = from;
        o.zskToId = to;
        o.parentId = parent;
        o.status = status;
        return o;
    };
    const DocStatuses open = DocStatuses::inWork;
    docs.outcomes = {
        outcome(1, 9, 7, std::nullopt, open),              // sent to us by another site: foreign
        outcome(2, 7, 9, std::nullopt, open),              // sent by us: ours
        outcome(3, 9, 8, std::nullopt, DocStatuses::closed),   // foreign but closed
        outcome(4, 9, 8, std::nullopt, open),              // foreign, record already sent
        outcome(5, 9, 8, std::nullopt, open),              // foreign, no record
        outcome(6, std::nullopt, 7, std::nullopt, open),   // received without a sender: ours
        outcome(7, 9, 7, 1, open),                         // split off, received: ours
    };
    const DateTime made = DateTime::fromParts(2023, 5, 1, 8);
    // Outcomes 2, 3, 6 and 7 get an unsent record too, so that their absence from the writes comes
    // from the outcome itself and not from a missing record. Only 5 has none.
    for (qint64 id : {1, 2, 3, 4, 6, 7}) {
        ModIntroduceModel r;
        r.id = 100 + id;
        r.docType = IDocumentType::outcome;
        r.docLocalId = id;
        r.introduceDirection = true;
        r.error = QStringLiteral("timeout");
        r.createTimestamp = made;
        if (id == 4)
            r.sendingTimestamp = made;
        docs.records[id] = r;
    }
    // Differs from the creation time of the records, so a sending time taken from the record
    // instead of the clock would be noticed.
    FakeClock clock(DateTime::fromParts(2024, 6, 1, 9, 30));

    AppMigrator migrator(*store, docs, clock, 121);
    QCoro::waitFor(migrator.run());

    ASSERT_EQ(docs.written.size(), 1u);
    // Everything except the sending time must survive, including the old error text and the
    // record's own id, 101.
    ModIntroduceModel expected = docs.records[1];
    expected.sendingTimestamp = clock.now();
    EXPECT_EQ(docs.written[0], expected);

    const GlobalSettingsModel &g = store->global();
    EXPECT_EQ(g.maxLoggingFileWeight, 500);
    EXPECT_EQ(g.logPath, QStringLiteral("C:\\Data\\vellmora_2.log"));
    EXPECT_EQ(g.weighingLogPath, QStringLiteral("/var/log/vm/weighing_log_2.log"));
    EXPECT_EQ(g.buildVersion, 121);
    EXPECT_EQ(migrator.previousBuildVersion(), 49);
}

TEST(AppMigrationLogic61Test, replacesOnlyTheLastPathComponent)
{
    struct Case {
        const char *path;
        const char *expected;
    };
    // The cut is made after the last separator of either kind, and the separators before it are
    // left as they are, even when mixed. A path without one, such as "old.log", is replaced whole.
    const Case cases[] = {
        {"C:\\Data\\old.log", "C:\\Data\\vellmora_2.log"},
        {"/home/w/logs/old.log", "/home/w/logs/vellmora_2.log"},
        {"old.log", "vellmora_2.log"},
        {"C:/mixed\\dir/x.log", "C:/mixed\\dir/vellmora_2.log"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AppMigrationLogic61::replaceFileName(QString::fromUtf8(c.path), QStringLiteral("vellmora_2.log")),
                  QString::fromUtf8(c.expected));
}

} // namespace
} // namespace vm::test
