/*
 * Reads, replaces, appends to, moves and removes the file at one path, and refuses a node that is
 * not a regular file of the effective user. Most operations begin with inspect(), which resolves a
 * link into m_target and leaves the reason for a refusal in m_problem. Because the path can change
 * after that look, openChecked() and openWritable() examine the opened descriptor once more.
 * write() swaps in a finished temporary file, while append() and openForWriting() work in place.
 * Failures come back as a Status and are logged through a per-path log that a later success
 * clears.
 */
#include "UserFile.h"

#include "ForeignNode.h"
#include "PathLog.h"

#include "TavixLog.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <limits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavix {

namespace {

// The problems logged per path, until the path is read or written again.
PathLog& reported()
{
    // One log for the whole process: a new UserFile for the same path shares what earlier ones
    // reported.
    static PathLog log;
    return log;
}

// Why a file of this status is not ours to use, empty when it is.
QString problemOf(const struct stat& info, qint64 limit)
{
    if (!S_ISREG(info.st_mode))
        return specialNodeKind(info);
    if (info.st_uid != ::geteuid())
        return QStringLiteral("a file of another user (uid %1)").arg(info.st_uid);
    // The limit itself still passes: with a limit of 100, a file of 100 bytes is accepted and one
    // of 101 is not.
    if (qint64(info.st_size) > limit)
        return QStringLiteral("a file of %1 bytes, above the limit of %2").arg(qint64(info.st_size)).arg(limit);
    return QString();
}

// Makes the same checks as problemOf(), so it is true just when the size is the sole objection.
// Callers use it to tell TooLarge from Refused, which matters to remove().
bool isTooLarge(const struct stat& info, qint64 limit)
{
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && qint64(info.st_size) > limit;
}

// Repeats write() until all bytes are out, since one call may take fewer: if 5 of 12 bytes go, the
// next call starts at offset 5 with 7 left. Empty data succeeds at once. On false, errno holds the
// reason for fail().
bool writeAll(int fd, const QByteArray& data)
{
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t written = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A result of zero sets no errno, so one is supplied; otherwise the message would show
            // a stale error.
            if (written == 0)
                errno = EIO;
            return false;
        }
        done += written;
    }
    return true;
}

} // namespace

UserFile::UserFile(const QString& path, qint64 limit)
    : m_path(path)
    , m_limit(limit)
    , m_target(path)
{
}

// Refreshes m_target and m_problem on each call; m_problem stays empty for Ok and Missing. Nothing
// is opened or logged here, the callers do that.
UserFile::Status UserFile::inspect()
{
    m_problem.clear();
    m_target = m_path;
    const QByteArray name = QFile::encodeName(m_path);
    struct stat info = {};
    // lstat looks at the link itself, where stat would already describe its target.
    if (::lstat(name.constData(), &info) != 0) {
        // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist
        // either.
        if (errno == ENOENT || errno == ENOTDIR)
            return Status::Missing;
        m_problem = QStringLiteral("it cannot be examined: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return Status::Failed;
    }
    if (!S_ISLNK(info.st_mode)) {
        m_problem = problemOf(info, m_limit);
        if (m_problem.isEmpty())
            return Status::Ok;
        m_problem += QStringLiteral(" is in its place");
        return isTooLarge(info, m_limit) ? Status::TooLarge : Status::Refused;
    }
    char resolved[PATH_MAX];
    if (!::realpath(name.constData(), resolved) || ::stat(resolved, &info) != 0) {
        // Refused rather than Missing: m_target is still the link's own path here, and write()
        // would rename a new file over the link.
        m_problem = QStringLiteral("it is a link to a missing file");
        return Status::Refused;
    }
    const QString problem = problemOf(info, m_limit);
    if (!problem.isEmpty()) {
        m_problem = QStringLiteral("it is a link to %1 (%2)").arg(problem, QFile::decodeName(resolved));
        return isTooLarge(info, m_limit) ? Status::TooLarge : Status::Refused;
    }
    // Later opens use the resolved path, which lets them pass O_NOFOLLOW although m_path is a
    // link.
    m_target = QFile::decodeName(resolved);
    return Status::Ok;
}

UserFile::Status UserFile::read(QByteArray* data)
{
    data->clear();
    // A byte array holds less than 2 GiB.
    const qint64 limit = m_limit;
    // One below the int maximum, because readWithin() may size its buffer to m_limit + 1. The
    // lowered limit applies to the checks in openChecked() too, and is put back afterwards.
    m_limit = qMin<qint64>(m_limit, std::numeric_limits<int>::max() - 1);
    const Status status = readWithin(data);
    m_limit = limit;
    return status;
}

// On Ok the caller owns *fd and must close it; on any other status no descriptor is left open.
UserFile::Status UserFile::openChecked(int* fd, qint64* size)
{
    const Status status = inspect();
    if (status == Status::Missing)
        return status;
    if (status != Status::Ok) {
        reportOnce(QStringLiteral("The file %1 is not read: %2.").arg(m_path, m_problem));
        return status;
    }
    // Without blocking, should a pipe have taken the file's place since the look above.
    *fd = ::open(QFile::encodeName(m_target).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (*fd < 0) {
        // The file vanished after inspect(): treated as an ordinary missing file, with no log
        // line.
        if (errno == ENOENT)
            return Status::Missing;
        return fail("read");
    }
    struct stat info = {};
    if (::fstat(*fd, &info) != 0 || !(m_problem = problemOf(info, m_limit)).isEmpty()) {
        ::close(*fd);
        *fd = -1;
        // Still empty only if fstat failed, since inspect() had cleared it and problemOf() was
        // then not run.
        if (m_problem.isEmpty())
            return fail("read");
        m_problem += QStringLiteral(" is in its place");
        reportOnce(QStringLiteral("The file %1 is not read: %2.").arg(m_path, m_problem));
        return isTooLarge(info, m_limit) ? Status::TooLarge : Status::Refused;
    }
    *size = info.st_size;
    return Status::Ok;
}

// On Ok the QFile owns the descriptor and closes it. The limit is checked at the opening only, not
// while the caller reads.
UserFile::Status UserFile::open(QFile* file)
{
    int fd = -1;
    qint64 size = 0;
    const Status status = openChecked(&fd, &size);
    if (status != Status::Ok)
        return status;
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail("read");
    }
    reportSuccess();
    return Status::Ok;
}

UserFile::Status UserFile::readWithin(QByteArray* data)
{
    int fd = -1;
    qint64 size = 0;
    const Status status = openChecked(&fd, &size);
    if (status != Status::Ok)
        return status;
    data->resize(int(size));
    qint64 done = 0;
    // Never beyond the limit, should the file grow meanwhile.
    while (done <= m_limit) {
        // A full buffer must grow before the end can be seen, as a read into no space also returns
        // 0. A file of 100 bytes fills its buffer, which grows to 4096, and the next read gives 0.
        // The cap of m_limit + 1 leaves room for the one byte that proves the file exceeds the
        // limit.
        if (done == data->size())
            data->resize(int(qMin<qint64>(m_limit + 1, qMax<qint64>(4096, done * 2))));
        const ssize_t got = ::read(fd, data->data() + done, size_t(data->size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            data->clear();
            return fail("read");
        }
        if (got == 0)
            break;
        done += got;
    }
    ::close(fd);
    if (done > m_limit) {
        data->clear();
        m_problem = QStringLiteral("it grew above the limit of %1 bytes").arg(m_limit);
        reportOnce(QStringLiteral("The file %1 is not read: %2.").arg(m_path, m_problem));
        return Status::TooLarge;
    }
    // Cuts off the unused part of the buffer; a file that shrank meanwhile ends up shorter than
    // its first size.
    data->resize(int(done));
    reportSuccess();
    return Status::Ok;
}

// Readers of the path see the old content or the whole new one, never a part. An existing file
// above the limit is refused and not replaced.
UserFile::Status UserFile::write(const QByteArray& data)
{
    const Status status = inspect();
    if (status != Status::Ok && status != Status::Missing) {
        reportOnce(QStringLiteral("The file %1 is not written: %2; it is left as it is.").arg(m_path, m_problem));
        return status == Status::Failed ? status : Status::Refused;
    }
    // Built beside the resolved target, so the rename stays within one folder and a link at m_path
    // survives.
    QByteArray temporary = QFile::encodeName(m_target) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fail("write");
    // fsync comes before the rename, so that the new name does not reach the disk ahead of its
    // data.
    bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    const int writeError = errno;
    // close stands first in the condition so that it runs after a failed write as well.
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.constData(), QFile::encodeName(m_target).constData()) != 0) {
        const int error = written ? errno : writeError;
        ::unlink(temporary.constData());
        // unlink may have changed errno, from which fail() takes its text.
        errno = error;
        return fail("write");
    }
    // The rename itself reaches the disk with its folder.
    const int folder = ::open(QFile::encodeName(QFileInfo(m_target).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    m_problem.clear();
    reportSuccess();
    return Status::Ok;
}

// Opens the target for writing, creating it if missing, and gives its descriptor and size to the
// caller, who must close it. With checkLimit false the size is no ground for refusal. m_limit is
// replaced meanwhile, so each return has to restore it first.
UserFile::Status UserFile::openWritable(int flags, int* fd, qint64* size, bool checkLimit)
{
    const qint64 limit = m_limit;
    if (!checkLimit)
        m_limit = std::numeric_limits<qint64>::max();
    Status status = inspect();
    if (status == Status::Ok || status == Status::Missing) {
        // Without blocking and without following a link, should a pipe or a link have taken
        // the file's place since the look above.
        *fd = ::open(QFile::encodeName(m_target).constData(),
                     O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | flags, S_IRUSR | S_IWUSR);
        struct stat info = {};
        if (*fd < 0) {
            // These three mean another kind of node is there: a link (ELOOP), a folder (EISDIR),
            // or a pipe without a reader (ENXIO). They count as a refusal, other errors as a
            // failure.
            if (errno != ELOOP && errno != EISDIR && errno != ENXIO) {
                m_limit = limit;
                return fail("write");
            }
            m_problem = QStringLiteral("something else took its place");
            status = Status::Refused;
        } else if (::fstat(*fd, &info) != 0) {
            ::close(*fd);
            *fd = -1;
            m_limit = limit;
            return fail("write");
        } else if (!(m_problem = problemOf(info, m_limit)).isEmpty()) {
            ::close(*fd);
            *fd = -1;
            m_problem += QStringLiteral(" is in its place");
            status = Status::Refused;
        } else {
            // What is written there is private, as a replaced file is.
            ::fcntl(*fd, F_SETFL, ::fcntl(*fd, F_GETFL) & ~O_NONBLOCK);
            // A file of mode 0644 has bits in common with 0077 and becomes 0600; one that is
            // already 0600 is left alone.
            if ((info.st_mode & 0077) != 0)
                ::fchmod(*fd, S_IRUSR | S_IWUSR);
            *size = info.st_size;
        }
    }
    m_limit = limit;
    // Missing described the state before the open, which has since created the file.
    if (status == Status::Ok || status == Status::Missing)
        return Status::Ok;
    reportOnce(QStringLiteral("The file %1 is not written: %2; it is left as it is.").arg(m_path, m_problem));
    return status == Status::Failed ? status : Status::Refused;
}

UserFile::Status UserFile::append(const QByteArray& data)
{
    int fd = -1;
    qint64 size = 0;
    const Status status = openWritable(O_APPEND, &fd, &size, true);
    if (status != Status::Ok)
        return status;
    // Checked before the first byte, so a refusal changes nothing: with a limit of 100, adding 20
    // bytes to 90 is refused, adding 10 is not.
    if (size + data.size() > m_limit) {
        ::close(fd);
        m_problem = QStringLiteral("it would grow above the limit of %1 bytes").arg(m_limit);
        reportOnce(QStringLiteral("The file %1 is not written: %2; it is left as it is.").arg(m_path, m_problem));
        return Status::Refused;
    }
    if (!writeAll(fd, data)) {
        // A part of the data would leave the file torn: it goes again.
        const int error = errno;
        if (::ftruncate(fd, size) != 0)
            reportOnce(QStringLiteral("The file %1 keeps a torn end: %2.")
                           .arg(m_path, QString::fromLocal8Bit(std::strerror(errno))));
        ::close(fd);
        // ftruncate and close may have replaced the error of the failed write, which is the one to
        // report.
        errno = error;
        return fail("append to");
    }
    ::close(fd);
    m_problem.clear();
    reportSuccess();
    return Status::Ok;
}

// The file is emptied by the open itself and the caller's data goes straight into it, so unlike
// with write() the old content is gone from here on.
UserFile::Status UserFile::openForWriting(QFile* file)
{
    int fd = -1;
    qint64 size = 0;
    const Status status = openWritable(O_TRUNC, &fd, &size, false);
    if (status != Status::Ok)
        return status;
    if (!file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail("write");
    }
    m_problem.clear();
    reportSuccess();
    return Status::Ok;
}

// An oversized file may be removed too, since its size is no reason to keep it. Missing is
// returned as such, so a caller can tell it from a removal.
UserFile::Status UserFile::remove()
{
    const Status status = inspect();
    if (status == Status::Missing)
        return status;
    if (status != Status::Ok && status != Status::TooLarge) {
        reportOnce(QStringLiteral("The file %1 is not removed: %2; it is left as it is.").arg(m_path, m_problem));
        return status;
    }
    // Takes m_path, not m_target: of a link, the link goes and the file behind it stays.
    if (::unlink(QFile::encodeName(m_path).constData()) != 0) {
        if (errno == ENOENT)
            return Status::Missing;
        return fail("remove");
    }
    m_problem.clear();
    reportSuccess();
    return Status::Ok;
}

bool UserFile::vet()
{
    const Status status = inspect();
    if (status == Status::Ok || status == Status::Missing)
        return true;
    reportOnce(QStringLiteral("The file %1 is not used: %2; it is left as it is.").arg(m_path, m_problem));
    return false;
}

// A regular file of the user that already stands at aside is replaced by the rename. A missing
// source passes the first check and fails at the rename.
bool UserFile::moveAside(const QString& aside)
{
    QString problem;
    // The largest limit rules out size as an objection, as nothing is read here.
    if (!isUsable(m_path, &problem, LLONG_MAX)) {
        m_problem = problem;
        reportOnce(QStringLiteral("The file %1 is not moved aside: %2.").arg(m_path, problem));
        return false;
    }
    // The line names the file that stands in the way.
    if (!isUsable(aside, &problem, LLONG_MAX)) {
        m_problem = problem;
        reportOnce(QStringLiteral("The file %1 is not moved aside to %2: at %2, %3; both are left as they are.")
                       .arg(m_path, aside, problem));
        return false;
    }
    if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(aside).constData()) != 0) {
        fail("move aside");
        return false;
    }
    return true;
}

int UserFile::removeLeftovers()
{
    const QFileInfo info(m_path);
    // Matches the names that write() gives its temporaries: for notes.txt, notes.txt.a1B2c3 fits
    // and notes.txt.bak does not. The escape keeps dots in the name literal.
    const QRegularExpression temporary(QStringLiteral("^%1\\.[A-Za-z0-9]{6}$")
                                           .arg(QRegularExpression::escape(info.fileName())));
    QDir folder(info.absolutePath());
    int removed = 0;
    const QStringList names = folder.entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!temporary.match(name).hasMatch())
            continue;
        // Only the user's own regular files: whatever else is there is not ours to remove.
        const QString path = folder.filePath(name);
        struct stat node = {};
        if (::lstat(QFile::encodeName(path).constData(), &node) != 0 || !S_ISREG(node.st_mode)
            || node.st_uid != ::geteuid())
            continue;
        if (::unlink(QFile::encodeName(path).constData()) == 0)
            ++removed;
    }
    if (removed > 0)
        tInfo().noquote() << QStringLiteral("Removed %1 temporary file(s) that an ended run left beside %2.")
                                 .arg(removed)
                                 .arg(m_path);
    return removed;
}

// Works on an object of its own, so the state of a calling UserFile stays untouched. A missing
// file counts as usable; problem may be null.
bool UserFile::isUsable(const QString& path, QString* problem, qint64 limit)
{
    UserFile file(path, limit);
    const Status status = file.inspect();
    if (problem)
        *problem = file.problem();
    return status == Status::Ok || status == Status::Missing;
}

// Must be called before anything else can change errno. The word in what completes the sentence
// "Cannot ... the file" and, for "read", drops the remark about the previous file.
UserFile::Status UserFile::fail(const char* what)
{
    m_problem = QString::fromLocal8Bit(std::strerror(errno));
    const bool reading = qstrcmp(what, "read") == 0;
    reportOnce(QStringLiteral("Cannot %1 the file %2: %3%4")
                   .arg(QLatin1String(what), m_path, m_problem,
                        reading ? QStringLiteral(".") : QStringLiteral("; the previous file is kept.")));
    return Status::Failed;
}

void UserFile::reportOnce(const QString& line) const
{
    if (reported().firstTime(m_path, line))
        tWarning().noquote() << line;
}

// After this, a problem that returns is logged anew instead of being taken for the one already
// reported.
void UserFile::reportSuccess() const
{
    reported().forget(m_path);
}

} // namespace Tavix
