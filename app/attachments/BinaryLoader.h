#ifndef TAVIX_BINARYLOADER_H
#define TAVIX_BINARYLOADER_H

#include <QThread>

namespace Tavix {
class Binary;
}

// Loads the bytes of attachments for the attachment player off the interface thread. The
// requests are worked through one at a time in arrival order: each load runs on Qt's global
// thread pool under the store lock, and its page index is reported back with
// binaryLoadFinished(). Requests made while the thread is stopped wait for the next start.
class BinaryLoader : public QThread
{
    Q_OBJECT

public:
    explicit BinaryLoader(QObject* parent = nullptr);
    ~BinaryLoader() override;

signals:
    void binaryLoadFinished(int index);

public slots:
    void loadBinary(Tavix::Binary* binary, int index);
    void shutdown();

protected:
    void run() override;

private:
    class Private;
    Private* d;
};

#endif
