#ifndef TAVIX_TEST_SIDENODEFIXTURE_H
#define TAVIX_TEST_SIDENODEFIXTURE_H

#include "StoreFileFixture.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Nodes of every kind put where the store's journal, log or index belong, and a watch on a
// pipe there that a statement must never wait on.
namespace SideNodes {

inline const QByteArray Elsewhere("another file's own bytes\n");

// What a path holds as the system sees it: kind, owner, node and link count, and the
// bytes of a regular file.
inline QString fingerprint(const QString& path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("missing");
    QString text = QStringLiteral("%1 %2 %3 %4")
                       .arg(info.st_mode, 0, 8)
                       .arg(info.st_uid)
                       .arg(info.st_ino)
                       .arg(qulonglong(info.st_nlink));
    if (S_ISLNK(info.st_mode))
        text += QStringLiteral(" -> ") + QFile::symLinkTarget(path);
    else if (S_ISREG(info.st_mode))
        text += QLatin1Char(' ') + QString::fromLatin1(StoreFiles::read(path).toHex());
    return text;
}

// Puts a node of the given kind at path; other is a file of the user's elsewhere that a
// link may lead to (its folder exists).
inline bool makeNode(const QString& kind, const QString& path, const QString& other)
{
    const QByteArray name = QFile::encodeName(path);
    if (kind == "none")
        return true;
    if (kind == "file")
        return StoreFiles::write(path, QByteArray());
    if (kind == "pipe")
        return ::mkfifo(name.constData(), 0600) == 0;
    if (kind == "folder")
        return QDir().mkdir(path);
    if (kind == "dangling link")
        return QFile::link(other + QStringLiteral(".missing"), path);
    if (kind == "link to own file")
        return StoreFiles::write(other, Elsewhere) && QFile::link(other, path);
    if (kind == "device link")
        return QFile::link(QStringLiteral("/dev/null"), path);
    if (kind == "hard link")
        return StoreFiles::write(other, Elsewhere) && ::link(QFile::encodeName(other).constData(), name.constData()) == 0;
    return false;
}

// Frees whoever waits to read the pipe at path once the test has waited long enough for a
// statement to fail on it, and from then on for as long as it lives: a statement (or the
// close of the store) that waits there fails the test instead of hanging it.
class PipeWatchdog
{
public:
    explicit PipeWatchdog(const QString& path)
        : m_path(QFile::encodeName(path))
        , m_thread([this] { watch(); })
    {
    }

    ~PipeWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopped = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    // Whether a reader had to be freed.
    bool fired()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_fired;
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_stopped; }))
            return;
        m_fired = true;
        // A writer that comes and goes lets each waiting open return (and read nothing).
        while (!m_changed.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_stopped; })) {
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
    }

    QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopped = false;
    bool m_fired = false;
    std::thread m_thread;
};

} // namespace SideNodes

#endif
