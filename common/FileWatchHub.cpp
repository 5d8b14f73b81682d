#include "FileWatchHub.h"

#include "FileWatch.h"
#include "TavixLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder: an entry made, removed or renamed, the folder itself removed or renamed. What is
// written into its files, or done to their attributes, wakes only the followers of those
// files: a program appending to its log beside a followed file wakes nobody.
const uint32_t FolderEvents = IN_CREATE | IN_DELETE | IN_MOVE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Any other node: written, its attributes or links changed (a removal), removed or renamed.
const uint32_t NodeEvents = IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
// The system watch of the path has ended.
const uint32_t Ended = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

} // namespace

FileWatchHub* FileWatchHub::instance()
{
    static QPointer<FileWatchHub> hub;
    if (!hub)
        hub = new FileWatchHub(QCoreApplication::instance());
    return hub;
}

FileWatchHub::FileWatchHub(QObject* parent)
    : QObject(parent)
{
    fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        tWarning() << "Changes of files are not followed; they are seen at the program's own checks only:"
                   << strerror(errno);
        return;
    }
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &FileWatchHub::readEvents);
}

FileWatchHub::~FileWatchHub()
{
    if (fd >= 0)
        ::close(fd);
}

bool FileWatchHub::add(FileWatch* watch, const QString& path)
{
    if (fd < 0 || path.isEmpty())
        return false;
    // Again for a known path too: a replaced file is a new node with a watch of its own.
    const QByteArray name = QFile::encodeName(path);
    struct stat node = {};
    const bool folder = ::stat(name.constData(), &node) == 0 && S_ISDIR(node.st_mode);
    const int descriptor = ::inotify_add_watch(fd, name.constData(), folder ? FolderEvents : NodeEvents);
    if (descriptor < 0) {
        if (errno == ENOSPC && !fullReported)
            tWarning() << "The system gives no more file watches; changes of" << path
                       << "are seen at the program's own checks only.";
        fullReported = fullReported || errno == ENOSPC;
        return false;
    }
    const int former = descriptorOf.value(path, -1);
    descriptorOf.insert(path, descriptor);
    if (former >= 0 && former != descriptor) {
        // Another node took the path: a change for its other followers, whose news of the
        // former node (its removal, waiting unread) goes with its watch.
        for (const QPointer<FileWatch>& other : watchesOf.value(path)) {
            if (other && other != watch)
                QMetaObject::invokeMethod(other, [other, path] { emit other->changed(path); }, Qt::QueuedConnection);
        }
        release(former);
    }
    QVector<QPointer<FileWatch>>& watches = watchesOf[path];
    if (!watches.contains(watch))
        watches.append(watch);
    return true;
}

void FileWatchHub::remove(FileWatch* watch, const QString& path)
{
    auto found = watchesOf.find(path);
    if (found == watchesOf.end())
        return;
    found->removeAll(watch);
    if (found->isEmpty()) {
        const int descriptor = descriptorOf.value(path, -1);
        forget(path);
        release(descriptor);
    }
}

void FileWatchHub::removeAll(FileWatch* watch)
{
    const QStringList paths = watchesOf.keys();
    for (const QString& path : paths)
        remove(watch, path);
}

bool FileWatchHub::follows(const FileWatch* watch, const QString& path) const
{
    const auto found = watchesOf.constFind(path);
    return found != watchesOf.constEnd() && found->contains(const_cast<FileWatch*>(watch));
}

void FileWatchHub::forget(const QString& path)
{
    descriptorOf.remove(path);
    watchesOf.remove(path);
}

void FileWatchHub::release(int descriptor)
{
    if (descriptor < 0)
        return;
    for (auto it = descriptorOf.cbegin(); it != descriptorOf.cend(); ++it) {
        if (it.value() == descriptor)
            return;
    }
    ::inotify_rm_watch(fd, descriptor);
}

void FileWatchHub::readEvents()
{
    QSet<int> touched;
    QSet<int> ended;
    bool overflow = false;
    alignas(struct inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = ::read(fd, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & IN_Q_OVERFLOW)
                overflow = true;
            else
                touched.insert(event->wd);
            if (event->mask & Ended)
                ended.insert(event->wd);
            at += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
    // Whom to tell, gathered before anyone is told: a listener may add or remove paths.
    QVector<QPair<QPointer<FileWatch>, QString>> tell;
    const QStringList paths = descriptorOf.keys();
    for (const QString& path : paths) {
        const int descriptor = descriptorOf.value(path);
        if (!overflow && !touched.contains(descriptor))
            continue;
        for (const QPointer<FileWatch>& watch : watchesOf.value(path))
            tell.append({watch, path});
        if (ended.contains(descriptor))
            forget(path);
    }
    for (int descriptor : qAsConst(ended))
        release(descriptor);
    for (const auto& entry : qAsConst(tell)) {
        if (entry.first)
            emit entry.first->changed(entry.second);
    }
}
