#ifndef TAVIX_SERVICENOTICE_H
#define TAVIX_SERVICENOTICE_H

#include <QObject>
#include <QPointer>

class QLocalSocket;

namespace Tavix {
class Pool;
}

// Tells the background service that the store's alarms may have changed, so that it sets
// its alarm timer again instead of waking to look: after each write of the pool that held
// a task or an alarm, the line Command goes to the service's socket. Writes that come
// while a notice is on its way are told by one more notice after it. Nothing blocks: a
// service that does not answer is simply not told (it sees the store change by itself).
//
// Each notice has a socket of its own, let go once the notice is over: a socket that once
// failed to connect (no service yet) would carry nothing after its later connects.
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
    // The notice on its way is over, told or not.
    void finish(QLocalSocket* socket);

    QPointer<QLocalSocket> socket;
    bool again = false;
};

#endif
