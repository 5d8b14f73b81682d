#ifndef BANNERADFRAMEWORK_NETWORKSTATUS_H
#define BANNERADFRAMEWORK_NETWORKSTATUS_H

#include <QAbstractSocket>
#include <QObject>

class QTcpSocket;
class QTimer;

namespace BannerAdFramework {

// Probes whether the ad server can be reached: one TCP connection to its port, closed
// again at once. Probes never overlap; each one ends, at the latest after the configured
// probe time-out.
class NetworkStatus : public QObject
{
    Q_OBJECT

public:
    // What a probe found.
    enum Result { Reachable = 0, Unreachable = 7 };

    explicit NetworkStatus(QObject* parent = nullptr);
    ~NetworkStatus() override;

    // Starts one probe; does nothing while one is under way. The result always arrives
    // through the event loop; without a device network it is Unreachable on the next turn.
    void checkConnection();
    bool isProbing() const;

    // Whether the device has a network at all.
    static bool isDeviceOnline();

signals:
    void pingCheckFinished(int result);

private slots:
    void socketStateChanged(QAbstractSocket::SocketState newState);
    void probeTimedOut();
    void reportNoNetwork();

private:
    void finishProbe(int result);

    QTcpSocket* socket = nullptr;
    int probeState = 0;
    QTimer* probeTimer = nullptr;
};

} // namespace BannerAdFramework

#endif
