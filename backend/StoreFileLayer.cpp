#include "StoreFileLayer.h"

#include "ForeignNode.h"
#include "PathLog.h"
#include "TavixLog.h"

#include <QFile>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavix {

namespace {

// SQLite's own layer, which does the work.
sqlite3_vfs* base = nullptr;
sqlite3_vfs layer;

// The refusals logged per path, until the path opens again.
PathLog& refusals()
{
    static PathLog log;
    return log;
}

// Logs once while it lasts what keeps SQLite from a file (what it would do: "opened" or
// "removed"); an empty problem lets the next one be told again.
void report(const char* path, const QString& problem, const char* what = "opened")
{
    const QString name = QFile::decodeName(path);
    if (problem.isEmpty()) {
        refusals().forget(name);
        return;
    }
    const QString line = QStringLiteral("The task store's file %1 is not %2: %3 is in its place; it is left as it is.")
                             .arg(name, QLatin1String(what), problem);
    if (refusals().firstTime(name, line))
        tError().noquote() << line;
}

// What stands at path where SQLite opens a file of the kind flags name, empty when it may
// open it (nothing there is fine: SQLite makes it). The store itself may be reached through
// a link (SQLite follows it to the file), a side file never.
QString problemAt(const char* path, int flags)
{
    const bool store = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    // A path descriptor opens no file: nothing is read, no pipe waited on, no device woken.
    const int fd = ::open(path, O_PATH | O_CLOEXEC | (store ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return QString(); // nothing there, or no access: SQLite's own open tells
    struct stat info = {};
    const int result = ::fstat(fd, &info);
    ::close(fd);
    if (result != 0)
        return QString();
    if (store)
        return S_ISREG(info.st_mode) ? QString() : specialNodeKind(info);
    return foreignNodeKind(QFile::decodeName(path), info);
}

int openChecked(sqlite3_vfs*, sqlite3_filename path, sqlite3_file* file, int flags, int* outFlags)
{
    if (path) {
        const QString problem = problemAt(path, flags);
        report(path, problem);
        if (!problem.isEmpty()) {
            file->pMethods = nullptr;
            return SQLITE_CANTOPEN;
        }
    }
    return base->xOpen(base, path, file, flags, outFlags);
}

// A side file is removed only when it is SQLite's own: a node that took its place stays.
int vfsDelete(sqlite3_vfs*, const char* path, int syncDir)
{
    const QString problem = problemAt(path, 0);
    if (!problem.isEmpty()) {
        report(path, problem, "removed");
        return SQLITE_IOERR_DELETE;
    }
    return base->xDelete(base, path, syncDir);
}

// The rest goes to SQLite's own layer as it is.
int vfsAccess(sqlite3_vfs*, const char* path, int flags, int* result) { return base->xAccess(base, path, flags, result); }
int vfsFullPathname(sqlite3_vfs*, const char* path, int size, char* out) { return base->xFullPathname(base, path, size, out); }
void* vfsDlOpen(sqlite3_vfs*, const char* path) { return base->xDlOpen(base, path); }
void vfsDlError(sqlite3_vfs*, int size, char* out) { base->xDlError(base, size, out); }
void (*vfsDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return base->xDlSym(base, handle, symbol); }
void vfsDlClose(sqlite3_vfs*, void* handle) { base->xDlClose(base, handle); }
int vfsRandomness(sqlite3_vfs*, int size, char* out) { return base->xRandomness(base, size, out); }
int vfsSleep(sqlite3_vfs*, int microseconds) { return base->xSleep(base, microseconds); }
int vfsCurrentTime(sqlite3_vfs*, double* now) { return base->xCurrentTime(base, now); }
int vfsLastError(sqlite3_vfs*, int size, char* out) { return base->xGetLastError(base, size, out); }
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) { return base->xCurrentTimeInt64(base, now); }
int vfsSetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) { return base->xSetSystemCall(base, name, call); }
sqlite3_syscall_ptr vfsGetSystemCall(sqlite3_vfs*, const char* name) { return base->xGetSystemCall(base, name); }
const char* vfsNextSystemCall(sqlite3_vfs*, const char* name) { return base->xNextSystemCall(base, name); }

bool registerLayer()
{
    base = sqlite3_vfs_find(nullptr);
    if (!base)
        return false;
    layer = *base;
    layer.iVersion = qMin(base->iVersion, 3);
    layer.pNext = nullptr;
    layer.zName = StoreFileLayer::name();
    layer.pAppData = nullptr;
    layer.xOpen = openChecked;
    layer.xDelete = vfsDelete;
    layer.xAccess = vfsAccess;
    layer.xFullPathname = vfsFullPathname;
    layer.xDlOpen = base->xDlOpen ? vfsDlOpen : nullptr;
    layer.xDlError = base->xDlError ? vfsDlError : nullptr;
    layer.xDlSym = base->xDlSym ? vfsDlSym : nullptr;
    layer.xDlClose = base->xDlClose ? vfsDlClose : nullptr;
    layer.xRandomness = vfsRandomness;
    layer.xSleep = vfsSleep;
    layer.xCurrentTime = vfsCurrentTime;
    layer.xGetLastError = base->xGetLastError ? vfsLastError : nullptr;
    if (layer.iVersion >= 2)
        layer.xCurrentTimeInt64 = base->xCurrentTimeInt64 ? vfsCurrentTimeInt64 : nullptr;
    if (layer.iVersion >= 3) {
        layer.xSetSystemCall = base->xSetSystemCall ? vfsSetSystemCall : nullptr;
        layer.xGetSystemCall = base->xGetSystemCall ? vfsGetSystemCall : nullptr;
        layer.xNextSystemCall = base->xNextSystemCall ? vfsNextSystemCall : nullptr;
    }
    return sqlite3_vfs_register(&layer, 1) == SQLITE_OK;
}

} // namespace

const char* StoreFileLayer::name()
{
    return "tavix-store";
}

void StoreFileLayer::tell(const QString& path, const QString& kind)
{
    report(QFile::encodeName(path).constData(), kind);
}

bool StoreFileLayer::install()
{
    static std::once_flag once;
    static bool installed = false;
    std::call_once(once, [] { installed = registerLayer(); });
    return installed;
}

} // namespace Tavix
