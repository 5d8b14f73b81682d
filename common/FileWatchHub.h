#ifndef TAVIX_FILEWATCHHUB_H
#define TAVIX_FILEWATCHHUB_H

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

class FileWatch;
class QSocketNotifier;

// The process's one inotify instance, shared by every FileWatch: one system watch per
// followed file or folder, whoever follows it. Lives on the main thread from its first
// use until the application ends.
class FileWatchHub : public QObject
{
    Q_OBJECT

public:
    static FileWatchHub* instance();
    ~FileWatchHub() override;

    bool add(FileWatch* watch, const QString& path);
    void remove(FileWatch* watch, const QString& path);
    void removeAll(FileWatch* watch);
    bool follows(const FileWatch* watch, const QString& path) const;

private:
    explicit FileWatchHub(QObject* parent);
    void readEvents();
    // The path is no longer followed by anyone.
    void forget(const QString& path);
    // Ends the system watch once no path uses it.
    void release(int descriptor);

    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    QHash<QString, int> descriptorOf;
    QHash<QString, QVector<QPointer<FileWatch>>> watchesOf;
    bool fullReported = false;
};

#endif
