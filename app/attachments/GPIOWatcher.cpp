#include "GPIOWatcher.h"

#include <QFile>
#include <QHash>
#include <QList>

#include <atomic>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A key's switch file changes by a write (IN_MODIFY) on current kernels and was announced
// as an access on older ones.
const uint32_t WatchMask = IN_ACCESS | IN_MODIFY;
const int WaitMs = 2000;
const int StateBytes = 255;

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : fd(fd) {}
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int fd;
};

// What a write changes in a file without the file being read (a read is an event of its own).
struct FileStamp
{
    qint64 size = -1;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;

    static FileStamp of(const QString& file)
    {
        FileStamp stamp;
        struct stat info;
        if (::stat(QFile::encodeName(file).constData(), &info) == 0) {
            stamp.size = info.st_size;
            stamp.modifiedSeconds = info.st_mtim.tv_sec;
            stamp.modifiedNanoseconds = info.st_mtim.tv_nsec;
        }
        return stamp;
    }

    bool operator==(const FileStamp& other) const
    {
        return size == other.size && modifiedSeconds == other.modifiedSeconds
            && modifiedNanoseconds == other.modifiedNanoseconds;
    }
};

} // namespace

struct GPIOWatcher::Private
{
    std::atomic<bool> stopRequested{false};
    int wakeFd = -1; // an eventfd that requestStop() writes to end a wait at once
    QList<QString> files;
    QHash<int, QString> watches;
    QHash<QString, bool> lastStates;
};

// Reads a key's state file and reports a change of its state; false when it cannot be read.
bool GPIOWatcher::readState(const QString& file)
{
    QFile state(file);
    if (!state.open(QIODevice::ReadOnly))
        return false;
    const QByteArray contents = state.read(StateBytes);
    state.close();
    bool& last = d->lastStates[file];
    if (contents.startsWith("active") && !last) {
        emit gpioModified(true, file);
        last = true;
    } else if (contents.startsWith("inactive") && last) {
        emit gpioModified(false, file);
        last = false;
    }
    return true;
}

GPIOWatcher::GPIOWatcher(QObject* parent)
    : QThread(parent)
    , d(new Private)
{
    d->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

GPIOWatcher::~GPIOWatcher()
{
    requestStop();
    wait();
    if (d->wakeFd >= 0)
        ::close(d->wakeFd);
    delete d;
}

void GPIOWatcher::addFile(const QString& file)
{
    d->files.append(file);
}

void GPIOWatcher::requestStop()
{
    d->stopRequested = true;
    if (d->wakeFd >= 0) {
        const uint64_t one = 1;
        const ssize_t written = ::write(d->wakeFd, &one, sizeof one);
        Q_UNUSED(written)
    }
}

void GPIOWatcher::run()
{
    FileDescriptor inotify(::inotify_init1(IN_CLOEXEC));
    if (inotify.fd < 0)
        return;
    for (const QString& file : d->files) {
        const int watch = ::inotify_add_watch(inotify.fd, file.toUtf8().constData(), WatchMask);
        if (watch < 0)
            return;
        d->watches.insert(watch, file);
        d->lastStates.insert(file, false);
    }

    emit watching();

    alignas(struct inotify_event) char events[4096];
    while (!d->stopRequested) {
        pollfd fds[2] = {{inotify.fd, POLLIN, 0}, {d->wakeFd, POLLIN, 0}};
        const int ready = ::poll(fds, d->wakeFd >= 0 ? 2 : 1, WaitMs);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (ready == 0 || !(fds[0].revents & POLLIN))
            continue;
        const ssize_t length = ::read(inotify.fd, events, sizeof events);
        if (length <= 0)
            continue;

        // Every file touched in this batch, once each, in the order of their events.
        QList<int> touched;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if ((event->mask & WatchMask) && d->watches.contains(event->wd) && !touched.contains(event->wd))
                touched.append(event->wd);
            at += ssize_t(sizeof(inotify_event)) + event->len;
        }

        for (int watch : touched) {
            const QString file = d->watches.take(watch);
            // Reading the file is an access too: no watch while it is read. A write that
            // lands in that gap raises no event, so the file is read again until it has
            // not changed between the read and the new watch.
            ::inotify_rm_watch(inotify.fd, watch);
            FileStamp before = FileStamp::of(file);
            for (;;) {
                if (!readState(file))
                    break;
                const int again = ::inotify_add_watch(inotify.fd, file.toUtf8().constData(), WatchMask);
                if (again < 0)
                    break;
                const FileStamp after = FileStamp::of(file);
                if (after == before) {
                    d->watches.insert(again, file);
                    break;
                }
                ::inotify_rm_watch(inotify.fd, again);
                before = after;
            }
        }
    }
}
