#ifndef TAVIX_BINARYLOADER_H
#define TAVIX_BINARYLOADER_H

#include "PictureDecoder.h"

#include <QSize>
#include <QThread>

namespace Tavix {
class Binary;
}

// Loads the bytes of attachments for the attachment player off the interface thread. The
// requests are worked through one at a time in arrival order: each load runs on Qt's global
// thread pool under the store lock, and its page index is reported back with
// binaryLoadFinished(). A picture is then decoded here, on the loader thread, at the size
// it is shown at, and delivered with pictureDecoded() just before its page is reported;
// a zoom step's new size is decoded here too. Requests made while the thread is stopped
// wait for the next start.
class BinaryLoader : public QThread
{
    Q_OBJECT

public:
    explicit BinaryLoader(QObject* parent = nullptr);
    ~BinaryLoader() override;

    // The size pictures are fitted into: the player's.
    void setPictureBox(const QSize& box);

signals:
    void binaryLoadFinished(int index);
    void pictureDecoded(int index, const DecodedPicture& picture);

public slots:
    void loadBinary(Tavix::Binary* binary, int index);
    // The loaded picture of the page again, at the zoom factor of its height or width.
    void decodePicture(Tavix::Binary* binary, int index, float factor, bool fitHeight);
    void shutdown();

protected:
    void run() override;

private:
    class Private;
    Private* d;
};

#endif
