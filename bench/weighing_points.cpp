/*
 * Makes the rows for the insert benchmarks and stores them through the plain SQLite C interface.
 * The rows are built once and shared by reference, so different ways of inserting get identical
 * data. The insert prepares one statement, then binds, steps and resets it for each row inside a
 * single transaction. The caller's connection must have no transaction open and must already have
 * the table.
 */
#include "weighing_points.h"

#include <sqlite3.h>

#include <stdexcept>

namespace vm::bench {

namespace {

// The UTF-8 bytes die when this function returns, so SQLITE_TRANSIENT has SQLite take its own
// copy. The length is given in bytes, not characters.
void bindText(sqlite3_stmt *stmt, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text64(stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

} // namespace

const QList<WeightZoneModel> &weighingPoints()
{
    // Values depend only on i, so every run gets the same rows. The two optional fields are null
    // for multiples of 3 and of 4: row 12 has neither, row 3 has only an address.
    static const QList<WeightZoneModel> all = [] {
        QList<WeightZoneModel> v;
        v.reserve(kWeighingPointRows);
        for (int i = 0; i < kWeighingPointRows; ++i) {
            const QString n = QString::number(i);
            v.append({.id = i + 1,
                      .name = QStringLiteral("Весовая ") + n,
                      .number = i % 50,
                      .description = QStringLiteral("Описание весовой ") + n,
                      .zskId = 1000 + i % 7,
                      .zskName = QStringLiteral("ЗСК ") + QString::number(i % 7),
                      .jurpersonId = 77,
                      .jurpersonCode = QStringLiteral("0077"),
                      .jurpersonName = QStringLiteral("ООО Хлеб"),
                      .dicmountId = i % 3 ? std::optional<qint64>(166) : std::nullopt,
                      .deptCode = QStringLiteral("D") + n,
                      .deptName = QStringLiteral("Отделение ") + n,
                      .agnId = 500 + i % 11,
                      .zskLock = i % 2 == 1,
                      .useLots = i % 2 == 0,
                      .address = i % 4 ? std::optional<QString>(QStringLiteral("с. Полевое, ул. Элеваторная, ") + n)
                                       : std::nullopt});
        }
        return v;
    }();
    return all;
}

void insertWeighingPointsByHand(sqlite3 *db, const QList<WeightZoneModel> &points)
{
    sqlite3_stmt *stmt = nullptr;
    const char *sql =
        "INSERT INTO \"colls_w_points\" (\"id\", \"number\", \"name\", \"description\", \"zsk_id\", \"zsk_name\", "
        "\"jurperson_id\", \"jurperson_code\", \"jurperson_name\", \"dicmount_id\", \"dept_code\", \"dept_name\", "
        "\"agn_id\", \"zsk_lock\", \"use_lots\", \"address\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // Runs before BEGIN, so a failure leaves no transaction to undo.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    // Without it SQLite would commit every row by itself.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const WeightZoneModel &p : points) {
        sqlite3_bind_int64(stmt, 1, p.id);
        // Parameters count from 1 and follow the column list of the SQL, where number stands
        // before name.
        sqlite3_bind_int64(stmt, 2, p.number);
        bindText(stmt, 3, p.name);
        bindText(stmt, 4, p.description);
        sqlite3_bind_int64(stmt, 5, p.zskId);
        bindText(stmt, 6, p.zskName);
        sqlite3_bind_int64(stmt, 7, p.jurpersonId);
        bindText(stmt, 8, p.jurpersonCode);
        bindText(stmt, 9, p.jurpersonName);
        // Null must be bound explicitly: a reset keeps old bindings, so the previous row's value
        // would be stored again.
        if (p.dicmountId)
            sqlite3_bind_int64(stmt, 10, *p.dicmountId);
        else
            sqlite3_bind_null(stmt, 10);
        bindText(stmt, 11, p.deptCode);
        bindText(stmt, 12, p.deptName);
        sqlite3_bind_int64(stmt, 13, p.agnId);
        sqlite3_bind_int64(stmt, 14, p.zskLock ? 1 : 0);
        sqlite3_bind_int64(stmt, 15, p.useLots ? 1 : 0);
        if (p.address)
            bindText(stmt, 16, *p.address);
        else
            sqlite3_bind_null(stmt, 16);
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            // Copied first, because the calls below can replace the connection's message.
            const std::string error = sqlite3_errmsg(db);
            sqlite3_finalize(stmt);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw std::runtime_error(error);
        }
        // A stepped statement has to be reset before it can take new bindings.
        sqlite3_reset(stmt);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(stmt);
}

} // namespace vm::bench
