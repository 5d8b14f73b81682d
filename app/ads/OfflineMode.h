#ifndef BANNERADFRAMEWORK_OFFLINEMODE_H
#define BANNERADFRAMEWORK_OFFLINEMODE_H

#include <QObject>

class QTimer;

namespace BannerAdFramework {

class Config;
class NetworkStatus;

// The framework's connectivity watch: undecided at start, then online while the ad
// server can be reached and offline otherwise. It looks at the device's network on every
// tick (1000 ms, 250 ms once a tick found the device offline) and probes the ad server at
// start and on every tenth tick. Every part that touches the network asks isOnline().
// Without a configured ad server the watch stays offline from the start, says nothing and
// neither ticks nor probes.
//
// One watch serves the process (instance(), never deleted). GUI thread only.
class OfflineMode : public QObject
{
    Q_OBJECT

public:
    enum State { Online = 0, Offline = 1, Undecided = 3 };

    static OfflineMode* instance();

    // Starts the first probe at once and the watch timer. Made by instance(); tests make
    // watches of their own.
    explicit OfflineMode(QObject* parent = nullptr);
    ~OfflineMode() override;

    bool isOnline() const;
    // Stops the watch for good (the program is quitting).
    void stop();

signals:
    void onlineModeStarted();
    void offlineModeStarted();
    void guiWarningMessage(const QString& message);

private slots:
    void timerTick();
    void pingCheckFinished(int result);

private:
    NetworkStatus* networkStatus = nullptr;
    QTimer* watchTimer = nullptr;
    int state = Undecided;
    Config* config = nullptr;
    int tickCount = 0;
};

} // namespace BannerAdFramework

#endif
