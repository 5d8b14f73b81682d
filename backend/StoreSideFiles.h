#ifndef TAVIX_STORESIDEFILES_H
#define TAVIX_STORESIDEFILES_H

#include <QString>
#include <QStringList>

namespace Tavix {

// The files SQLite opens beside a store file of its own accord: the rollback journal
// ("-journal"), the write-ahead log ("-wal") and its index ("-shm"). SQLite opens a file at
// those paths without asking what it is: it waits for ever on a named pipe, fails on a
// folder or a device at every statement, and changes whatever file a link or a second name
// there leads to. So before a store is opened each of them is looked at (never opened):
// nothing there, or the user's own regular file with no other name, may stay; anything else
// (a pipe, a folder, a device, a socket, a link of any kind, another user's file, a hard
// link to another file) keeps the store closed and is left exactly as it is.
class StoreSideFiles
{
public:
    // The paths of the side files of the store at storePath, in the order above.
    static QStringList paths(const QString& storePath);

    // What stands at one side file's path that keeps the store closed ("a named pipe"), empty
    // when nothing does.
    static QString nodeAt(const QString& sidePath);

    // Empty when the store may be opened; else what stands at the first unsound side file,
    // and where ("a named pipe is at /home/me/.tavix/tavix_db.sqlite-journal").
    // Logs nothing.
    static QString problem(const QString& storePath);

    // As problem(), logging an unsound side file once (as an error) while it stays; a
    // store found sound again lets the next problem be logged again. True when sound.
    static bool vet(const QString& storePath, QString* problem = nullptr);

    // What SQLite would read into a file newly opened at storePath of another file's
    // writing: a rollback journal that it would take for the file's own and play back, or a
    // write-ahead log that it would read as the file's newest pages. Such a file belongs to
    // the file that stood at the path before (or to a program still writing it), never to
    // one put there by rename. Empty when neither stands there ("a rollback journal of
    // another file is at /home/me/.tavix/tavix_db.sqlite-journal" otherwise).
    static QString leftover(const QString& storePath);

    // Whether another process keeps the write-ahead log of the store at storePath open: it
    // holds a lock on the log's index ("-shm"), which the system lists. Asked without
    // opening the index, whose closing would drop this process's own locks on it.
    static bool logInUse(const QString& storePath);
    // Moves the write-ahead log that a file renamed over left at storePath aside, beside it
    // with the time in its name, and removes its index: SQLite writes a log back only into
    // a file still at its path, so the former file's log stays there for good. Returns
    // where it went, empty when it could not be moved.
    static QString setAsideLog(const QString& storePath);
};

} // namespace Tavix

#endif
