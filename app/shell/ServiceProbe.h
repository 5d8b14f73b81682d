#ifndef TAVIX_SERVICEPROBE_H
#define TAVIX_SERVICEPROBE_H

#include <QObject>

class QLocalSocket;
class QTimer;

// Asks whether the background service runs (someone answers on its socket
// "TavixDaemonService") and starts it. The launcher asks and waits; the main program asks
// without blocking and hears the answer through answered(). Both start the service the
// same way: detached, as the installed program, with the clock of this process carried
// over when the clock was set at start (TAVIX_CLOCK_START).
class ServiceProbe : public QObject
{
    Q_OBJECT

public:
    static const QString ServiceName;

    explicit ServiceProbe(QObject* parent = nullptr);
    ~ServiceProbe() override;

    // Connects the socket to the service and waits at most timeoutMs; true when it answered.
    // The connection stays open for the caller.
    static bool connectWaiting(QLocalSocket* socket, int timeoutMs);
    // Starts the installed service detached; false, with the reason in why, when it
    // cannot start.
    static bool startService(QString* why = nullptr);

    // Asks without blocking; answered() follows within timeoutMs. A probe still under way
    // is given up for the new one.
    void probe(int timeoutMs);
    bool isProbing() const;

signals:
    void answered(bool running);

private:
    void finish(bool running);

    QLocalSocket* socket;
    QTimer* timeout;
};

#endif
