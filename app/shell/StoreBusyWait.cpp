#include "StoreBusyWait.h"

#include "SqliteConnector.h"
#include "StoreHeldNotice.h"
#include "TavixLog.h"
#include "UnixSignalWatcher.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <csignal>

namespace {

const QString ProbeConnection = QStringLiteral("tavix_store_busy_probe");

// A write lock taken and given back at once, without waiting: refused while another
// connection writes (or holds the file exclusively, which keeps readers out too).
bool writeLockRefused(QSqlDatabase& database)
{
    QSqlQuery query(database);
    if (query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        query.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return Tavix::SqliteConnector::isLockedError(query.lastError());
}

} // namespace

bool StoreBusyWait::isHeld(const QString& path)
{
    // An empty or missing file is set up by the store itself, which makes it.
    if (QFileInfo(path).size() <= 0)
        return false;
    bool held = false;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ProbeConnection);
        database.setDatabaseName(path);
        database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        held = database.open() && writeLockRefused(database);
        database.close();
    }
    QSqlDatabase::removeDatabase(ProbeConnection);
    return held;
}

bool StoreBusyWait::waitUntilFree(const QString& path)
{
    if (!isHeld(path))
        return true;
    // A write of a moment (the background service storing an alarm's answer) is over by
    // the next look: the note shows only for a hold that lasts.
    std::unique_ptr<QMessageBox> note = StoreHeldNotice::newBusyNote();
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&loop, &path, &note] {
        if (!isHeld(path)) {
            loop.exit(1);
        } else if (!note->isVisible()) {
            tInfo() << "Another program holds the task store's file; Tavix waits for it.";
            note->show();
        }
    });
    QObject::connect(note.get(), &QMessageBox::finished, &loop, [&loop] { loop.exit(0); });
    UnixSignalWatcher unixSignals({SIGTERM, SIGINT});
    QObject::connect(&unixSignals, &UnixSignalWatcher::received, &loop, [&loop] { loop.exit(0); });
    look.start(LookIntervalMs);
    const bool free = loop.exec() == 1;
    if (!free)
        tInfo() << "Tavix ends without waiting any longer for the task store.";
    else if (note->isVisible())
        tInfo() << "The task store's file is free again; Tavix opens it.";
    return free;
}
