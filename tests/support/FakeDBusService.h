#ifndef TAVIX_TEST_FAKEDBUSSERVICE_H
#define TAVIX_TEST_FAKEDBUSSERVICE_H

#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>

// Runs a stand-in D-Bus service in its own process (see fakedbusservice/main.cpp)
// on the private test bus and collects the calls it receives.
class FakeDBusService : public QObject
{
    Q_OBJECT

public:
    enum class Bus { Session, System };

    struct Call {
        QString interface;
        QString member;
        QStringList arguments;
    };

    FakeDBusService(Bus bus, const QString& service, const QString& path, QObject* parent = nullptr);
    ~FakeDBusService() override;

    // The service never answers, like a hung peer.
    void setSilent(bool silent);
    // The service answers only these members; others get the bus's "unknown method" error.
    void setAnsweredMembers(const QStringList& members);
    // Starts the process and waits until it holds its name; false on failure.
    bool start();
    void stop();

    QList<Call> calls() const;
    // Waits (running the event loop) until at least count calls arrived.
    bool waitForCalls(int count, int timeoutMs = 5000);

    // The system note service that the program speaks to.
    static FakeDBusService* notifications(QObject* parent = nullptr);
    // A desktop's notification service: "Notify" and "CloseNotification" on the session bus,
    // no phone methods.
    static FakeDBusService* desktopNotifications(QObject* parent = nullptr);

private:
    void readOutput();

    QProcess m_process;
    QStringList m_arguments;
    QList<Call> m_calls;
    QByteArray m_pending;
    bool m_ready = false;
};

#endif
