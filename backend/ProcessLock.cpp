#include "ProcessLock.h"

#include "UserFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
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

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Opens the file at path as the user's own regular file, without waiting on whatever
// stands there: a descriptor, or -1 with problem telling why (empty when nothing is there
// and create is false).
int openVetted(const QString& path, bool create, QString* problem)
{
    problem->clear();
    UserFile file(path);
    if (!file.vet()) {
        *problem = file.problem();
        return -1;
    }
    const QByteArray name = QFile::encodeName(path);
    const int flags = (create ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = -1;
    // A file made or removed by another process between two steps is looked at again.
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        fd = ::open(name.constData(), flags);
        if (fd >= 0 || errno != ENOENT)
            break;
        if (!create)
            return -1;
        // Made here and now, never through a link that appeared meanwhile.
        fd = ::open(name.constData(), flags | O_CREAT | O_EXCL | O_NOFOLLOW, S_IRUSR | S_IWUSR);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        *problem = QStringLiteral("it cannot be opened: %1").arg(systemError());
        return -1;
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        *problem = QStringLiteral("something else than the user's own file took its place");
        return -1;
    }
    return fd;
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
    const int fd = openVetted(m_path, true, &problem);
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
    if (::ftruncate(m_fd, 0) != 0) {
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

} // namespace Tavix
