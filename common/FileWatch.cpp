/*
 * Forwards paths to the shared hub, which records followers and emits their changed().
 */
#include "FileWatch.h"

#include "FileWatchHub.h"

FileWatch::FileWatch(QObject* parent)
    : QObject(parent)
{
}

FileWatch::~FileWatch()
{
    // Also ends system watches that no other follower still needs.
    FileWatchHub::instance()->removeAll(this);
}

bool FileWatch::addPath(const QString& path)
{
    return FileWatchHub::instance()->add(this, path);
}

void FileWatch::removePath(const QString& path)
{
    FileWatchHub::instance()->remove(this, path);
}

bool FileWatch::watches(const QString& path) const
{
    return FileWatchHub::instance()->follows(this, path);
}
