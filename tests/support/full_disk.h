#pragma once
// A disk that fills up, as SQLite meets it: while a FullDisk lives, every
// write that would make a file of the process's databases longer is refused
// with SQLITE_FULL, the answer of SQLite's own file layer to a disk without
// room; writes within a file's present length still go through, as on a
// real full disk. It works through a file layer (VFS) that stands in front of
// the default one for every connection the process opens, whichever
// connection writes (the facade's own included), so that what follows
// SQLITE_FULL (the statement's rollback, the failure's way up) is SQLite's.
// Only test areas that link SQLite include it.

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace vm::test {

namespace full_disk_detail {

inline std::atomic<bool> &full()
{
    static std::atomic<bool> value{false};
    return value;
}

inline sqlite3_vfs *&inner()
{
    static sqlite3_vfs *vfs = nullptr;
    return vfs;
}

// The wrapper's own file record; the inner layer's file follows it in the
// same block.
struct File {
    sqlite3_file base;
    sqlite3_file *real() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};

inline sqlite3_file *real(sqlite3_file *f) { return reinterpret_cast<File *>(f)->real(); }

inline int write(sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset)
{
    sqlite3_file *r = real(f);
    if (full()) {
        sqlite3_int64 size = 0;
        if (r->pMethods->xFileSize(r, &size) != SQLITE_OK || offset + amount > size)
            return SQLITE_FULL;
    }
    return r->pMethods->xWrite(r, data, amount, offset);
}

inline int truncate(sqlite3_file *f, sqlite3_int64 size)
{
    sqlite3_file *r = real(f);
    return r->pMethods->xTruncate(r, size);
}

// The methods of a file opened through the wrapper: the inner file's own,
// the writes checked first.
inline const sqlite3_io_methods *methodsFor(const sqlite3_io_methods *innerMethods)
{
    static sqlite3_io_methods methods = [innerMethods] {
        sqlite3_io_methods m{};
        m.iVersion = innerMethods->iVersion;
        m.xClose = [](sqlite3_file *f) { return real(f)->pMethods->xClose(real(f)); };
        m.xRead = [](sqlite3_file *f, void *data, int amount, sqlite3_int64 offset) {
            return real(f)->pMethods->xRead(real(f), data, amount, offset);
        };
        m.xWrite = &write;
        m.xTruncate = &truncate;
        m.xSync = [](sqlite3_file *f, int flags) { return real(f)->pMethods->xSync(real(f), flags); };
        m.xFileSize = [](sqlite3_file *f, sqlite3_int64 *size) {
            return real(f)->pMethods->xFileSize(real(f), size);
        };
        m.xLock = [](sqlite3_file *f, int lock) { return real(f)->pMethods->xLock(real(f), lock); };
        m.xUnlock = [](sqlite3_file *f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); };
        m.xCheckReservedLock = [](sqlite3_file *f, int *out) {
            return real(f)->pMethods->xCheckReservedLock(real(f), out);
        };
        m.xFileControl = [](sqlite3_file *f, int op, void *arg) {
            return real(f)->pMethods->xFileControl(real(f), op, arg);
        };
        m.xSectorSize = [](sqlite3_file *f) { return real(f)->pMethods->xSectorSize(real(f)); };
        m.xDeviceCharacteristics = [](sqlite3_file *f) {
            return real(f)->pMethods->xDeviceCharacteristics(real(f));
        };
        if (m.iVersion >= 2) {
            m.xShmMap = [](sqlite3_file *f, int page, int size, int extend, void volatile **out) {
                return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
            };
            m.xShmLock = [](sqlite3_file *f, int offset, int n, int flags) {
                return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
            };
            m.xShmBarrier = [](sqlite3_file *f) { real(f)->pMethods->xShmBarrier(real(f)); };
            m.xShmUnmap = [](sqlite3_file *f, int deleteFlag) {
                return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
            };
        }
        if (m.iVersion >= 3) {
            m.xFetch = [](sqlite3_file *f, sqlite3_int64 offset, int amount, void **out) {
                return real(f)->pMethods->xFetch(real(f), offset, amount, out);
            };
            m.xUnfetch = [](sqlite3_file *f, sqlite3_int64 offset, void *page) {
                return real(f)->pMethods->xUnfetch(real(f), offset, page);
            };
        }
        return m;
    }();
    return &methods;
}

inline int open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    auto *file = reinterpret_cast<File *>(f);
    file->base.pMethods = nullptr;
    const int rc = inner()->xOpen(inner(), name, file->real(), flags, outFlags);
    if (file->real()->pMethods)
        file->base.pMethods = methodsFor(file->real()->pMethods);
    return rc;
}

// Puts the wrapper in front of the default file layer once per process;
// later connections open their files through it.
inline bool install()
{
    static const bool installed = [] {
        sqlite3_initialize();
        inner() = sqlite3_vfs_find(nullptr);
        static sqlite3_vfs vfs;
        std::memcpy(&vfs, inner(), sizeof vfs);
        vfs.zName = "vellmora-full-disk";
        vfs.szOsFile = int(sizeof(File)) + inner()->szOsFile;
        vfs.pNext = nullptr;
        vfs.xOpen = &open;
        return sqlite3_vfs_register(&vfs, 1) == SQLITE_OK;
    }();
    return installed;
}

// Installed before any test of the including binary opens a database.
inline const bool kInstalled = install();

} // namespace full_disk_detail

// The disk is full from here to the end of the scope.
class FullDisk final {
public:
    FullDisk() { full_disk_detail::full() = true; }
    ~FullDisk() { full_disk_detail::full() = false; }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;
};

} // namespace vm::test
