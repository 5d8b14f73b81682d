#ifndef TAVIX_GPIOWATCHER_H
#define TAVIX_GPIOWATCHER_H

#include <QThread>

// Watches the camera keys' switch files (contents beginning "active" or "inactive") with
// inotify on a thread of its own and reports each change of a key's state with
// gpioModified(). Add the files before the thread starts.
class GPIOWatcher : public QThread
{
    Q_OBJECT

public:
    explicit GPIOWatcher(QObject* parent = nullptr);
    ~GPIOWatcher() override;

    void addFile(const QString& file);
    // Ends the watch soon (at once when the thread waits); safe from any thread.
    void requestStop();

signals:
    // Emitted on the watcher's thread; the name is the file as added.
    void gpioModified(bool active, const QString& file);
    // Emitted on the watcher's thread once every file is watched.
    void watching();

protected:
    void run() override;

private:
    bool readState(const QString& file);

    struct Private;
    Private* d;
};

#endif
