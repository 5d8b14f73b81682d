#ifndef TAVIX_USERFILE_H
#define TAVIX_USERFILE_H

#include <QByteArray>
#include <QString>

class QFile;

namespace Tavix {

// One file the programs keep at a path of the user's (the service's state, the settings
// file and its copies, the store's lock, the banner files, the address book), read and
// written only when it is the user's own regular file.
//
// A link at the path is followed only when it ends at a regular file owned by the user
// the program runs as. A device, a pipe, a folder, a socket, another user's file, a
// dangling link or a file above the limit is left as it is: reading it gives nothing,
// writing it is refused. Nothing here waits on what stands at the path: a file is opened
// without blocking and read only after it shows as a regular file, never beyond the limit.
//
// A write replaces the file whole: a temporary file beside the final one (the link's
// end), flushed to the disk, renamed over it, so a failed write (a full disk) leaves the
// previous file as it was. Each problem is logged once per path while it lasts; a
// successful read or write of the path lets the next problem be logged again.
class UserFile
{
public:
    static const qint64 DefaultLimit = 1024 * 1024;

    enum class Status {
        Ok,         // read or written
        Missing,    // nothing at the path (or its folder)
        Refused,    // something else than the user's regular file
        TooLarge,   // the user's regular file, above the limit (never written over)
        Failed,     // the system refused the read or the write (a full disk, no access)
    };

    explicit UserFile(const QString& path, qint64 limit = DefaultLimit);

    QString path() const { return m_path; }
    qint64 limit() const { return m_limit; }

    // What stands at the path: Ok for the user's regular file within the limit (or a link
    // that ends at one), Missing for nothing; TooLarge or Refused otherwise, with problem()
    // telling what. Logs nothing.
    Status inspect();
    // Reads the whole file into data (emptied first). Missing and problems are not errors of
    // the caller: each problem is logged once.
    Status read(QByteArray* data);
    // Opens the file that read() would read, for a reader that goes through it in steps
    // (a large file need not be held whole). The file's own size was within the limit.
    Status open(QFile* file);
    // Replaces the file with data, made with mode 0600 (the folder must exist). Ok or,
    // logged once, Refused (a file above the limit too) or Failed.
    Status write(const QByteArray& data);
    // Adds data at the file's end (the file made, or kept, with mode 0600), for a log that grows
    // by records. Ok or, logged once, Refused (a file that would pass the limit too) or
    // Failed; a write the disk takes only in part is cut off again, so the file holds its
    // old bytes or all of the new ones.
    Status append(const QByteArray& data);
    // Opens the file for a writer that goes in steps (a recording), emptied, with mode
    // 0600; the same refusals as write(), and the limit is not checked.
    Status openForWriting(QFile* file);
    // Removes the user's regular file at the path (a link to one: the link); anything else
    // is left as it is, logged once. Ok, Missing, Refused or Failed.
    Status remove();
    // Whether the path may be used as one of ours (missing, or the user's regular file
    // within the limit): for a file that another class opens (a lock file). Logged once
    // when it may not.
    bool vet();
    // Moves the file aside to aside (a file there before is replaced when it is the user's
    // regular file); true when it was moved.
    bool moveAside(const QString& aside);

    // Removes the temporary files that a write cut short (a kill between the write and the
    // rename) left beside the path: the user's own regular files named "<name>.XXXXXX".
    // For the one writer of the path, while no write of its runs. Returns how many.
    int removeLeftovers();

    // The last problem, empty after success: "a named pipe is in its place", "…".
    QString problem() const { return m_problem; }

    // Whether the path may be used as one of ours: missing or the user's regular file.
    static bool isUsable(const QString& path, QString* problem = nullptr, qint64 limit = DefaultLimit);

private:
    Status openChecked(int* fd, qint64* size);
    Status openWritable(int flags, int* fd, qint64* size, bool checkLimit);
    Status readWithin(QByteArray* data);
    Status fail(const char* what);
    void reportOnce(const QString& line) const;
    void reportSuccess() const;

    QString m_path;
    qint64 m_limit;
    QString m_target; // where the data is read and written: the path or its link's end
    QString m_problem;
};

} // namespace Tavix

#endif
