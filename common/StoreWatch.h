#ifndef TAVIX_STOREWATCH_H
#define TAVIX_STOREWATCH_H

#include <QObject>
#include <QString>

class FileWatch;
class QTimer;

// Sees the store file change on disk without looking at it in between: the kernel tells of
// every write of the file and of its write-ahead log (in WAL mode a commit writes the log
// only) and of every file made, removed or renamed beside it (a store put in its place;
// each write of the store makes and removes its journal there), but not of writes into
// the other files of its folder. Changes that come together are told once
// by changed(). A sleeping process is not woken while the store is not written.
//
// When the system gives no watch (no folder yet, too many watches), isWatching() is false
// and the owner looks by itself now and then.
class StoreWatch : public QObject
{
    Q_OBJECT

public:
    explicit StoreWatch(const QString& storeFile, QObject* parent = nullptr);
    ~StoreWatch() override;

    // Watches what is there now and not yet watched: a folder or a store made since.
    void watch();
    bool isWatching() const;

signals:
    void changed();

private:
    void touched();
    static bool isPlainFile(const QString& path);

    QString file;
    QString log;
    QString folder;
    FileWatch* watcher;
    QTimer* settle;
};

#endif
