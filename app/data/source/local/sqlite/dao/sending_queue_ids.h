#pragma once
// The ids of the sending queues' entries. The sender removes a sent entry by
// its id, so an id is given once: each queue keeps the largest id it gave
// in a mark of its own, beside the table's numbering, which a row put in at
// any id (a damaged file, a hand-made change) moves as it likes. One bound
// holds where an id is read and where it is given.

#include <QtGlobal>

#include <string_view>

namespace vm::db {
class SqliteConnection;
}

namespace vm::queue_ids {

// No run reaches this many entries or local rows: an entry's own id, or the
// local id it names, outside 1..kIdLimit is damage, and no id past it is given.
inline constexpr qint64 kIdLimit = qint64(1) << 62;

// The id the next entry of the queue `table` takes: the next after the
// largest one the queue gave (its own mark, or the table's numbering where
// it lies within the bound, as an older build leaves it) and after every
// entry it holds within the bound, so that the entries keep their order.
// Throws std::runtime_error, in Russian, where no id is left below the bound.
qint64 next(db::SqliteConnection &conn, std::string_view table);
// Keeps `id` as the largest the queue gave, in its own mark and in the
// table's numbering (moved back where a row past the bound moved it), so
// that neither gives it again.
void given(db::SqliteConnection &conn, std::string_view table, qint64 id);

} // namespace vm::queue_ids
