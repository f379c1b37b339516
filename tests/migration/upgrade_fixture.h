#pragma once
// What the upgrade tests of the schema history share: reference files made
// from a version's description, an upgrade stopped at a chosen version, the
// real steps with one of them made to fail, and the runner's failure records.

#include "data/source/local/sqlite/database.h"
#include "data/source/local/sqlite/migration/migration_logic.h"
#include "data/source/local/sqlite/sqlite_connection.h"
#include "log_capture.h"
#include "schema_files.h"
#include "temp_dir.h"

#include <QFile>

namespace vm::test {

class UpgradeTest : public TempDirTest {
protected:
    // The shape of a file of `version` made from its description.
    FileShape describedShape(int version)
    {
        const QString file = path(QStringLiteral("described_%1.sqlite").arg(version));
        if (!QFile::exists(file))
            createSchemaFile(file, version);
        return readShape(file);
    }

    // A file of `version` made from its description.
    QString fileAt(int version, const char *name = "file.sqlite")
    {
        const QString file = path(QString::fromLatin1(name));
        createSchemaFile(file, version);
        return file;
    }

    static void upgrade(const QString &file, int to, db::Database::StepsFactory steps = {})
    {
        db::Database database(file, std::move(steps));
        database.setUpgradeTarget(to);
        database.connection();
    }

    // The registered steps, the one of `version` running fully and then failing.
    static db::Database::StepsFactory failingAfter(int version)
    {
        return [version] {
            db::MigrationSteps steps = db::makeMigrationSteps();
            for (auto &s : steps)
                if (s->version() == version)
                    s = std::make_unique<FailingStep>(std::move(s));
            return steps;
        };
    }

    bool loggedFailureAt(int version) const
    {
        return m_log.has(QtCriticalMsg, QStringLiteral("Сбой в ходе миграции БД на %1").arg(version));
    }

    LogCapture m_log;

private:
    class FailingStep final : public db::MigrationLogic {
    public:
        explicit FailingStep(std::unique_ptr<db::MigrationLogic> real) : m_real(std::move(real)) {}
        int version() const override { return m_real->version(); }
        void execute(db::SchemaMigrator &m, int oldVersion, db::Database &db) override
        {
            m_real->execute(m, oldVersion, db);
            throw db::SqliteError(13, QStringLiteral("database or disk is full"));
        }

    private:
        std::unique_ptr<db::MigrationLogic> m_real;
    };
};

} // namespace vm::test
