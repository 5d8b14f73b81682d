#include "StoreWatch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace {

// A write of the store touches the file and its journal a few times within a moment.
const int SettleMs = 50;

} // namespace

StoreWatch::StoreWatch(const QString& storeFile, QObject* parent)
    : QObject(parent)
    , file(storeFile)
    , folder(QFileInfo(storeFile).absolutePath())
    , watcher(new QFileSystemWatcher(this))
    , settle(new QTimer(this))
{
    settle->setSingleShot(true);
    settle->setInterval(SettleMs);
    connect(settle, &QTimer::timeout, this, &StoreWatch::changed);
    connect(watcher, &QFileSystemWatcher::fileChanged, this, &StoreWatch::touched);
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, &StoreWatch::touched);
    watch();
}

StoreWatch::~StoreWatch() = default;

bool StoreWatch::isWatching() const
{
    return watcher->directories().contains(folder);
}

void StoreWatch::watch()
{
    if (!watcher->directories().contains(folder) && QFileInfo(folder).isDir())
        watcher->addPath(folder);
    // A store made or put back after the start is a new node: its watch is made again.
    if (!watcher->files().contains(file) && QFileInfo(file).isFile())
        watcher->addPath(file);
}

void StoreWatch::touched()
{
    watch();
    if (!settle->isActive())
        settle->start();
}
