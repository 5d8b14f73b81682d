/*
 * Inspects the process from outside its event loop: inotify descriptors are found through /proc
 * and polled, and timers are read from the calling thread's event dispatcher. Nothing is consumed,
 * so a probe can be repeated.
 */
#include "WakeProbe.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QVector>

#include <poll.h>
#include <unistd.h>

namespace {

QVector<int> inotifyDescriptors()
{
    QVector<int> found;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // QDir::System is needed because these links point at no real path and would otherwise be left
    // out.
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        // readlink adds no terminator; the zeroed last byte supplies it.
        char target[256] = {};
        const QByteArray link = QFile::encodeName(fds.filePath(fd));
        if (::readlink(link.constData(), target, sizeof target - 1) > 0 && qstrcmp(target, "anon_inode:inotify") == 0)
            found.append(fd.toInt());
    }
    return found;
}

int timersUnder(const QObject* object, const QAbstractEventDispatcher* dispatcher)
{
    int count = dispatcher->registeredTimers(const_cast<QObject*>(object)).size();
    for (const QObject* child : object->children())
        count += timersUnder(child, dispatcher);
    return count;
}

} // namespace

int WakeProbe::fileWatchInstances()
{
    return inotifyDescriptors().size();
}

bool WakeProbe::fileChangeWaiting()
{
    QVector<pollfd> watched;
    for (int fd : inotifyDescriptors())
        watched.append(pollfd{fd, POLLIN, 0});
    // A zero timeout makes poll return at once.
    return !watched.isEmpty() && ::poll(watched.data(), nfds_t(watched.size()), 0) > 0;
}

int WakeProbe::timers(const QObject* root)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return 0;
    int count = timersUnder(root, dispatcher);
    // Single-shot timers hang under the dispatcher, not root, so those of unrelated receivers
    // count too. Two timers under root and one pending single shot give 3.
    for (const QObject* child : dispatcher->children()) {
        if (qstrcmp(child->metaObject()->className(), "QSingleShotTimer") == 0)
            count += dispatcher->registeredTimers(const_cast<QObject*>(child)).size();
    }
    return count;
}
