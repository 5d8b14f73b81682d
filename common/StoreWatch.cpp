#include "StoreWatch.h"

#include "FileWatch.h"

#include <QFileInfo>
#include <QTimer>

namespace {

// A write of the store touches the file and its journal a few times within a moment.
const int SettleMs = 50;

} // namespace

StoreWatch::StoreWatch(const QString& storeFile, QObject* parent)
    : QObject(parent)
    , file(storeFile)
    , log(storeFile + QStringLiteral("-wal"))
    , folder(QFileInfo(storeFile).absolutePath())
    , watcher(new FileWatch(this))
    , settle(new QTimer(this))
{
    settle->setSingleShot(true);
    settle->setInterval(SettleMs);
    connect(settle, &QTimer::timeout, this, &StoreWatch::changed);
    connect(watcher, &FileWatch::changed, this, &StoreWatch::touched);
    watch();
}

StoreWatch::~StoreWatch() = default;

bool StoreWatch::isWatching() const
{
    return watcher->watches(folder);
}

void StoreWatch::watch()
{
    if (!watcher->watches(folder) && QFileInfo(folder).isDir())
        watcher->addPath(folder);
    // A store made or put back after the start is a new node: its watch is made again.
    if (!watcher->watches(file) && QFileInfo(file).isFile())
        watcher->addPath(file);
    // The log comes and goes with the connections in WAL mode: its making is seen in the
    // folder, its writes only by a watch of its own. Nothing but the user's plain file there
    // is followed (the store stays closed while anything else stands at that path).
    if (!watcher->watches(log) && isPlainFile(log))
        watcher->addPath(log);
}

bool StoreWatch::isPlainFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

void StoreWatch::touched()
{
    // A store put in the place of the followed one is a node of its own: followed again
    // (the same node keeps its one watch).
    if (QFileInfo(file).isFile())
        watcher->addPath(file);
    if (isPlainFile(log))
        watcher->addPath(log);
    watch();
    if (!settle->isActive())
        settle->start();
}
