#ifndef TAVIX_FILEWATCH_H
#define TAVIX_FILEWATCH_H

#include <QObject>
#include <QString>

// Follows files and folders for one user of them: changed() tells of a change of a path it
// follows (a file written, its attributes changed, it removed or replaced; for a folder,
// an entry made, removed, renamed or written). Once a followed file is removed or
// replaced, its path is no longer followed until it is added again.
//
// Every FileWatch of the process shares one system watch (FileWatchHub): the service
// follows several paths with one inotify instance of the user's few. Where the system
// gives none, nothing is followed (addPath() says so) and nothing polls: the owners look
// at their files at their own times.
class FileWatch : public QObject
{
    Q_OBJECT

public:
    explicit FileWatch(QObject* parent = nullptr);
    ~FileWatch() override;

    // Whether the path is followed now.
    bool addPath(const QString& path);
    void removePath(const QString& path);
    bool watches(const QString& path) const;

signals:
    void changed(const QString& path);
};

#endif
