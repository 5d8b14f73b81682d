#ifndef TAVIX_FILEWATCH_H
#define TAVIX_FILEWATCH_H

#include <QObject>
#include <QString>

// Follows files and folders for one user of them: changed() tells of a change of a path it
// follows (a file written, its attributes changed, it removed or replaced; for a folder,
// an entry made, removed or renamed, never a write into an entry, which only the
// entry's own followers hear of). Once a followed file is removed or replaced, its path
// may no longer be followed: it is added again once it is back.
//
// Every FileWatch of the process shares one system watch (FileWatchHub): a program
// follows all its paths with one inotify instance of the user's few. Where the system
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
