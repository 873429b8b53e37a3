#pragma once

#include <sqlite3.h>

// Where no small file system can be mounted for a test (not root), the next best full disk: while it
// lives, SQLite's files refuse every write and every growth as a full disk does (SQLITE_FULL), while
// reading works as before. It sits between SQLite and the real file layer of the process.
class FullDiskVfs {
public:
    FullDiskVfs() {
        base() = sqlite3_vfs_find(nullptr);
        m_vfs = *base();
        m_vfs.zName = "quelvox-full-disk";
        m_vfs.szOsFile = static_cast<int>(sizeof(File)) + base()->szOsFile;
        m_vfs.xOpen = &open;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~FullDiskVfs() {
        sqlite3_vfs_unregister(&m_vfs);
        sqlite3_vfs_register(base(), 1);
    }
    FullDiskVfs(const FullDiskVfs&) = delete;
    FullDiskVfs& operator=(const FullDiskVfs&) = delete;

private:
    struct File {
        sqlite3_file file;
        sqlite3_file* real;
    };

    static sqlite3_vfs*& base() {
        static sqlite3_vfs* vfs = nullptr;
        return vfs;
    }
    static sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        auto* wrapped = reinterpret_cast<File*>(file);
        wrapped->real = reinterpret_cast<sqlite3_file*>(wrapped + 1);
        const int result = base()->xOpen(base(), name, wrapped->real, flags, outFlags);
        wrapped->file.pMethods = wrapped->real->pMethods != nullptr ? &methods() : nullptr;
        return result;
    }

    static const sqlite3_io_methods& methods() {
        static const sqlite3_io_methods io = {
            2,
            [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); },
            [](sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
                return real(f)->pMethods->xRead(real(f), out, amount, offset);
            },
            [](sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_FULL; },
            [](sqlite3_file*, sqlite3_int64) { return SQLITE_FULL; },
            [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); },
            [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); },
            [](sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); },
            [](sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); },
            [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
            [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
            [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
            [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
            // The wal-index cannot grow on a full disk either.
            [](sqlite3_file*, int, int, int, void volatile**) { return SQLITE_FULL; },
            [](sqlite3_file* f, int offset, int n, int flags) {
                return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
            },
            [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); },
            [](sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); },
            nullptr,
            nullptr,
        };
        return io;
    }

    sqlite3_vfs m_vfs{};
};
