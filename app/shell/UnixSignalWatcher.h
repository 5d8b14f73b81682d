#ifndef TAVIX_UNIXSIGNALWATCHER_H
#define TAVIX_UNIXSIGNALWATCHER_H

#include <QList>
#include <QObject>

class QSocketNotifier;

// Turns Unix signals (SIGTERM, SIGINT) into a Qt signal on the thread that made the
// watcher. The signal handler only writes the number into a pipe; the event loop reads it
// and emits received(), so the program's shutdown runs as ordinary GUI code. One watcher
// per process; destroying it restores the default actions.
class UnixSignalWatcher : public QObject
{
    Q_OBJECT

public:
    explicit UnixSignalWatcher(const QList<int>& signalNumbers, QObject* parent = nullptr);
    ~UnixSignalWatcher() override;

    // Whether the pipe and the handlers were set up.
    bool isWatching() const;

signals:
    void received(int signalNumber);

private:
    void readPipe();

    QList<int> m_signals;
    QSocketNotifier* m_notifier = nullptr;
};

#endif
