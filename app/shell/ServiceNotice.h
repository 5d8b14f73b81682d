#ifndef TAVIX_SERVICENOTICE_H
#define TAVIX_SERVICENOTICE_H

#include <QObject>

class QLocalSocket;

namespace Tavix {
class Pool;
}

// Tells the background service that the store's alarms may have changed, so that it sets
// its alarm timer again instead of waking to look: after each write of the pool that held
// a task or an alarm, the line Command goes to the service's socket. Writes that come
// while a notice is on its way are told by one more notice after it. Nothing blocks: a
// service that does not answer is simply not told (it looks again after its longest sleep).
class ServiceNotice : public QObject
{
    Q_OBJECT

public:
    static const QByteArray Command;
    static constexpr int TimeoutMs = 2000;

    explicit ServiceNotice(Tavix::Pool* pool, QObject* parent = nullptr);
    ~ServiceNotice() override;

public slots:
    void tell();

private:
    void finish();

    QLocalSocket* socket;
    bool again = false;
};

#endif
