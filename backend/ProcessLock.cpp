#include "ProcessLock.h"

#include "ForeignNode.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavix {

namespace {

// How long a holder waits between two tries while another holds the lock.
const int RetryMs = 50;
// The longest note a holder leaves (process id, program name, host, and a line more for
// Qt's own lock files).
const int NoteLimit = 512;

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Opens the file at path as the user's own regular file with this one name, without
// waiting on whatever stands there and never through a link: a descriptor, or -1 with
// problem telling why (empty when nothing is there and create is false). made tells
// whether this open made the file.
int openVetted(const QString& path, bool create, QString* problem, bool* made = nullptr)
{
    problem->clear();
    if (made)
        *made = false;
    const QByteArray name = QFile::encodeName(path);
    struct stat info = {};
    if (::lstat(name.constData(), &info) == 0) {
        const QString kind = foreignNodeKind(path, info);
        if (!kind.isEmpty()) {
            *problem = kind + QStringLiteral(" is in its place");
            return -1;
        }
    }
    const int flags = (create ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;
    int fd = -1;
    // A file made or removed by another process between two steps is looked at again.
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        fd = ::open(name.constData(), flags);
        if (fd >= 0 || errno != ENOENT)
            break;
        if (!create)
            return -1;
        fd = ::open(name.constData(), flags | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
        if (fd >= 0 && made)
            *made = true;
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        *problem = errno == ELOOP ? QStringLiteral("a link is in its place")
                                  : QStringLiteral("it cannot be opened: %1").arg(systemError());
        return -1;
    }
    if (::fstat(fd, &info) != 0 || !foreignNodeKind(path, info).isEmpty()) {
        ::close(fd);
        *problem = QStringLiteral("something else than the user's own file took its place");
        return -1;
    }
    return fd;
}

// Whether the file holds what a holder writes into it (nothing, or its note of a process
// id, a name and a host), so that it is the lock's own to write again.
// What the file holds from its start, when it is no longer than a note (fits); else
// nothing.
QByteArray readNote(int fd, bool* fits)
{
    char bytes[NoteLimit + 1];
    ssize_t size;
    do
        size = ::pread(fd, bytes, sizeof bytes, 0);
    while (size < 0 && errno == EINTR);
    *fits = size >= 0 && size <= NoteLimit;
    return *fits ? QByteArray(bytes, int(size)) : QByteArray();
}

bool holdsLockNote(int fd)
{
    bool fits = false;
    const QByteArray text = readNote(fd, &fits);
    if (!fits)
        return false;
    if (text.isEmpty())
        return true;
    static const QRegularExpression note(QStringLiteral("^[0-9]+\\n([^\\n]*\\n){1,3}$"));
    return note.match(QString::fromUtf8(text)).hasMatch();
}

struct flock wholeFile(short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    lock.l_pid = 0;
    return lock;
}

} // namespace

ProcessLock::ProcessLock(const QString& path)
    : m_path(path)
{
}

ProcessLock::~ProcessLock()
{
    unlock();
}

bool ProcessLock::tryLock(int timeoutMs)
{
    if (isLocked())
        return true;
    QElapsedTimer waited;
    waited.start();
    while (!tryOnce()) {
        if (m_state == State::Blocked || (timeoutMs >= 0 && waited.elapsed() >= timeoutMs))
            return false;
        QThread::msleep(RetryMs);
    }
    return true;
}

bool ProcessLock::tryOnce()
{
    m_state = State::Free;
    m_problem.clear();
    QString problem;
    bool made = false;
    const int fd = openVetted(m_path, true, &problem, &made);
    if (fd < 0) {
        block(problem);
        return false;
    }
    struct flock lock = wholeFile(F_WRLCK);
    int result;
    do
        result = ::fcntl(fd, F_OFD_SETLK, &lock);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        const bool held = errno == EAGAIN || errno == EACCES;
        const QString error = systemError();
        ::close(fd);
        if (held)
            m_state = State::Held;
        else
            block(QStringLiteral("it cannot be locked: %1").arg(error));
        return false;
    }
    m_fd = fd;
    // A file the lock did not make, holding something else than a holder's note, is the
    // user's: locked as it is, never written.
    m_ownFile = made || holdsLockNote(m_fd);
    if (!m_ownFile)
        return true;
    // For whoever looks: written in place where the disk allows, so a full disk only costs
    // the note, never the lock.
    const QByteArray note = QByteArray::number(QCoreApplication::applicationPid()) + '\n'
                            + QCoreApplication::applicationName().toUtf8() + '\n'
                            + QSysInfo::machineHostName().toUtf8() + '\n';
    if (::pwrite(m_fd, note.constData(), size_t(note.size()), 0) == note.size()) {
        // A longer note of an earlier holder is cut to this one's length.
        if (::ftruncate(m_fd, note.size()) != 0) {
            // Its tail stays behind the lines that are read.
        }
    }
    return true;
}

void ProcessLock::unlock()
{
    if (!isLocked())
        return;
    // The file stays: removing it would let a holder of the removed file and a holder of a
    // new one run side by side.
    if (m_ownFile && ::ftruncate(m_fd, 0) != 0) {
        // Left as it is: the note of a holder that let go misleads nobody who asks the lock.
    }
    ::close(m_fd);
    m_fd = -1;
}

void ProcessLock::block(const QString& problem)
{
    m_state = State::Blocked;
    m_problem = problem;
}

namespace {

// Puts a read lock's question (command: F_OFD_GETLK or F_OFD_SETLKW) to the lock file at
// path, and closes it again, which lets a granted read lock go. Free where no file is
// there (lock then says unlocked), Blocked with problem where the file cannot be asked.
ProcessLock::State askLock(const QString& path, int command, struct flock* lock, QString* problem)
{
    QString why;
    const int fd = openVetted(path, false, &why);
    if (problem)
        *problem = why;
    if (fd < 0) {
        lock->l_type = F_UNLCK;
        return why.isEmpty() ? ProcessLock::State::Free : ProcessLock::State::Blocked;
    }
    int result;
    do
        result = ::fcntl(fd, command, lock);
    while (result != 0 && errno == EINTR);
    const QString error = systemError();
    ::close(fd);
    if (result != 0) {
        if (problem)
            *problem = QStringLiteral("it cannot be locked: %1").arg(error);
        return ProcessLock::State::Blocked;
    }
    return ProcessLock::State::Free;
}

} // namespace

ProcessLock::State ProcessLock::probe(const QString& path, QString* problem)
{
    // Asked, not taken: a read lock would clash with the holder's.
    struct flock lock = wholeFile(F_RDLCK);
    const State state = askLock(path, F_OFD_GETLK, &lock, problem);
    if (state != State::Free)
        return state;
    return lock.l_type == F_UNLCK ? State::Free : State::Held;
}

ProcessLock::State ProcessLock::waitUntilFree(const QString& path, QString* problem)
{
    // A read lock is granted once no write lock, the holder's, stands against it.
    struct flock lock = wholeFile(F_RDLCK);
    return askLock(path, F_OFD_SETLKW, &lock, problem);
}

QString ProcessLock::holderName(const QString& path)
{
    QString why;
    const int fd = openVetted(path, false, &why);
    if (fd < 0)
        return QString();
    bool fits = false;
    const QString text = QString::fromUtf8(readNote(fd, &fits));
    ::close(fd);
    static const QRegularExpression note(QStringLiteral("^[0-9]+\\n([^\\n]*)\\n"));
    const QRegularExpressionMatch match = note.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace Tavix
