#include "BinaryLoader.h"

#include "Binary.h"
#include "StoreLocker.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>
#include <QWaitCondition>

namespace {

struct Request
{
    Tavix::Binary* binary = nullptr;
    int index = 0;
    float zoom = 0.0f; // 0: a page load, its picture fitted into the box
    bool fitHeight = true;
};

} // namespace

class BinaryLoader::Private
{
public:
    QMutex mutex;
    QWaitCondition changed;
    QList<Request> requests;
    bool stopRequested = false;
    QSize box = QSize(800, 424);
};

BinaryLoader::BinaryLoader(QObject* parent) : QThread(parent), d(new Private)
{
    qRegisterMetaType<DecodedPicture>("DecodedPicture");
}

BinaryLoader::~BinaryLoader()
{
    shutdown();
    wait();
    delete d;
}

void BinaryLoader::setPictureBox(const QSize& box)
{
    QMutexLocker locker(&d->mutex);
    d->box = box;
}

void BinaryLoader::loadBinary(Tavix::Binary* binary, int index)
{
    if (!binary)
        return;
    QMutexLocker locker(&d->mutex);
    d->requests.append({binary, index, 0.0f, true});
    d->changed.wakeAll();
}

void BinaryLoader::decodePicture(Tavix::Binary* binary, int index, float factor, bool fitHeight)
{
    if (!binary || factor <= 0.0f)
        return;
    QMutexLocker locker(&d->mutex);
    d->requests.append({binary, index, factor, fitHeight});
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
        const Request request = d->requests.takeFirst();
        const bool pageLoad = request.zoom <= 0.0f;
        const QSize box = d->box;
        bool done = false;
        // What the job read under the store lock: the bytes of a picture.
        bool picture = false;
        QByteArray bytes;
        // The job signals completion as its last act and touches nothing of the loader after.
        QThreadPool::globalInstance()->start(
            [this, request, pageLoad, &done, &picture, &bytes]() {
                bool isPicture = false;
                QByteArray read;
                {
                    Tavix::StoreLocker store;
                    // An attachment not written yet (a photo just taken) holds its
                    // bytes already; the store has none of them to read.
                    if (pageLoad && request.binary->binary_id != Tavix::UnsetId)
                        request.binary->loadBinaryData();
                    isPicture = request.binary->type == Tavix::Picture;
                    if (isPicture && request.binary->data)
                        read = *request.binary->data; // shared, not copied
                }
                QMutexLocker jobLocker(&d->mutex);
                picture = isPicture;
                bytes = read;
                done = true;
                d->changed.wakeAll();
            },
            0);
        while (!done)
            d->changed.wait(&d->mutex);
        if (picture && d->stopRequested) {
            // Decoding can take long: a stop does not wait for it. The request is worked
            // again at the next start.
            d->requests.prepend(request);
            continue;
        }
        locker.unlock();
        if (picture) {
            emit pictureDecoded(request.index, pageLoad ? PictureDecoder::fitted(bytes, box)
                                                        : PictureDecoder::zoomed(bytes, request.zoom, request.fitHeight));
        }
        if (pageLoad)
            emit binaryLoadFinished(request.index);
        locker.relock();
    }
    d->stopRequested = false;
}
