#ifndef TAVIX_PROCESSLOCK_H
#define TAVIX_PROCESSLOCK_H

#include <QString>

namespace Tavix {

// A lock on one of the user's files that lasts exactly as long as its holder keeps it
// open: the kernel lets it go when the holder ends, however it ends (killed, crashed, on a
// full disk), so a holder that died never blocks the next one, and nothing needs to be
// written or removed to take its place. Each open of the file is a holder of its own, in
// this process or another.
//
// Only the user's own regular file with no other name is used, opened without following a
// link: a link of either kind, a pipe, a folder, a device or another user's file in its
// place blocks the lock and is left exactly as it is. The file itself is never removed.
// Its holder writes its process id, name and host into it where the disk allows (as Qt's
// lock files do, for a person or a tool that looks), and empties it when it lets go; but
// only into a file the lock made, one that holds nothing or an earlier holder's note. Any
// other file there is locked as it is and never written.
class ProcessLock
{
public:
    enum class State {
        Free,    // nobody holds it (or, after tryLock(), we do)
        Held,    // a live holder keeps it
        Blocked, // the file cannot be used: problem() says why
    };

    explicit ProcessLock(const QString& path);
    ~ProcessLock();

    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

    QString path() const { return m_path; }

    // Tries for up to timeoutMs (0: once, -1: while another holds it); true when held.
    // A blocked file ends the tries at once.
    bool tryLock(int timeoutMs = 0);
    void unlock();
    bool isLocked() const { return m_fd >= 0; }
    // Why the last tryLock() failed: Held or Blocked (Free after success).
    State state() const { return m_state; }
    // What blocks the file, empty unless state() is Blocked.
    QString problem() const { return m_problem; }

    // Whether a live holder keeps the lock at path, without taking it (so that a holder
    // starting meanwhile is never turned away). problem, when given, says what blocks it.
    static State probe(const QString& path, QString* problem = nullptr);
    // Blocks the calling thread while a live holder keeps the lock at path, and returns
    // when it lets go (or ends): Free, or Blocked with problem saying why no wait is
    // possible. Never takes the lock from a holder: it waits for a shared claim that only
    // the holder's lock stands against, and lets that go at once, so a holder starting
    // right then finds the lock free again within its first retry.
    static State waitUntilFree(const QString& path, QString* problem = nullptr);
    // The program name in the note at path, as its holder wrote it; empty without one. The
    // note of a holder that could not write its own may be an earlier holder's.
    static QString holderName(const QString& path);

private:
    bool tryOnce();
    int openFile(bool create);
    void block(const QString& problem);

    QString m_path;
    int m_fd = -1;
    State m_state = State::Free;
    QString m_problem;
    // Whether the held file is the lock's own to write its note into and empty again.
    bool m_ownFile = false;
};

} // namespace Tavix

#endif
