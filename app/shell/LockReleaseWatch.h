#ifndef TAVIX_LOCKRELEASEWATCH_H
#define TAVIX_LOCKRELEASEWATCH_H

#include <QObject>

#include <memory>

class QSocketNotifier;

// Tells the GUI thread when the holder of a process lock lets it go or ends. A thread of
// its own sleeps on the lock (ProcessLock::waitUntilFree), so nothing in the program wakes
// while the holder lives. The thread is never stopped: it ends with the holder's lock or
// with the program, and a watch that is gone by then is told nothing.
class LockReleaseWatch : public QObject
{
    Q_OBJECT

public:
    explicit LockReleaseWatch(QObject* parent = nullptr);
    ~LockReleaseWatch() override;

    // Starts a wait on the lock at path unless one is under way. released() comes at once
    // when nobody holds it, or when the file cannot be used. False when no wait can be
    // made (the caller looks again by its own means).
    bool watch(const QString& path);
    bool isWatching() const { return watching; }

signals:
    void released();

private:
    void woken();

    struct Wake;
    std::shared_ptr<Wake> wake;
    QSocketNotifier* notifier = nullptr;
    bool watching = false;
};

#endif
