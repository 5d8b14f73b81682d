#include "BinaryLoader.h"

#include "Binary.h"
#include "StoreLocker.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QThreadPool>
#include <QWaitCondition>

class BinaryLoader::Private
{
public:
    QMutex mutex;
    QWaitCondition changed;
    QList<QPair<Tavix::Binary*, int>> requests;
    bool stopRequested = false;
};

BinaryLoader::BinaryLoader(QObject* parent) : QThread(parent), d(new Private) {}

BinaryLoader::~BinaryLoader()
{
    shutdown();
    wait();
    delete d;
}

void BinaryLoader::loadBinary(Tavix::Binary* binary, int index)
{
    if (!binary)
        return;
    QMutexLocker locker(&d->mutex);
    d->requests.append(qMakePair(binary, index));
    d->changed.wakeAll();
}

void BinaryLoader::shutdown()
{
    // A stop asked of a stopped thread would end its next run at once.
    if (!isRunning())
        return;
    QMutexLocker locker(&d->mutex);
    d->stopRequested = true;
    d->changed.wakeAll();
}

void BinaryLoader::run()
{
    QMutexLocker locker(&d->mutex);
    while (!d->stopRequested) {
        if (d->requests.isEmpty()) {
            d->changed.wait(&d->mutex);
            continue;
        }
        const QPair<Tavix::Binary*, int> request = d->requests.takeFirst();
        bool done = false;
        // The job signals completion as its last act and touches nothing of the loader after.
        QThreadPool::globalInstance()->start(
            [this, request, &done]() {
                {
                    Tavix::StoreLocker store;
                    request.first->loadBinaryData();
                }
                QMutexLocker jobLocker(&d->mutex);
                done = true;
                d->changed.wakeAll();
            },
            0);
        while (!done)
            d->changed.wait(&d->mutex);
        locker.unlock();
        emit binaryLoadFinished(request.second);
        locker.relock();
    }
    d->stopRequested = false;
}
