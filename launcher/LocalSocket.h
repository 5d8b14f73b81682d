#ifndef TAVIX_LOCALSOCKET_H
#define TAVIX_LOCALSOCKET_H

#include <QObject>

class QLocalSocket;
class QProcess;

// The launcher's work: one pass shows the running main program ("SHOW_MAIN_WINDOW" on
// "TavixLocalService", which counts once the program has read it) or starts it (also beside
// one that does not answer: the new one says on screen that it waits for it), then, when the background service is enabled,
// probes "TavixDaemonService" (saying ServiceProbe::HelloLine, so that the service has no
// silent client to report) and starts the service when nobody answers and no live
// service holds its lock file (a service too busy to answer is running all the same).
// After starting the service a second pass follows 2000 ms later; there is never a third.
//
// finished() tells the launcher to end: when the main program it started ends, or, when
// it started none, once its passes are over.
class LocalSocket : public QObject
{
    Q_OBJECT

public:
    static constexpr int GuiConnectTimeoutMs = 2000;
    static constexpr int SecondPassDelayMs = 2000;
    static constexpr int DaemonConnectTimeoutMs = 3000;

    explicit LocalSocket(QObject* parent = nullptr);
    ~LocalSocket() override;

    // Whether the launcher started the main program and it has not ended yet.
    bool guiRunning() const;

public slots:
    void sendMagicPacket();

signals:
    void finished();

private:
    void dealWithGui();
    // Whether a second pass was armed.
    bool dealWithDaemon();
    void startGui();
    void guiFailed();
    // Emits finished() when no pass runs or waits and no started program runs.
    void endIfIdle();
    static bool daemonEnabled();

    QLocalSocket* daemonSocket;
    QProcess* guiProcess = nullptr;
    bool daemonStarted = false;
    bool guiStarted = false;
    bool passRunning = false;
    bool passArmed = false;
};

#endif
