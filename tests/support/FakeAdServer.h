#ifndef TAVIX_TEST_FAKEADSERVER_H
#define TAVIX_TEST_FAKEADSERVER_H

#include "TestPki.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QPair>

class QImage;
class QTcpServer;
class QTcpSocket;

// An ad server for tests on free 127.0.0.1 ports: HTTPS that demands a client certificate
// issued by the test CA, and plain HTTP for banner images. It records every request and
// answers each path as told (404 for the rest).
class FakeAdServer : public QObject
{
    Q_OBJECT

public:
    struct Request {
        bool secure = false;
        QByteArray method;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers; // in the order received
        QByteArray body;
        QString clientSubject; // common name of the client certificate

        QByteArray header(const QByteArray& name) const;
    };

    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/xml";
        int delayMs = 0;        // wait before answering
        bool truncated = false; // announce more than is sent, then close
    };

    FakeAdServer(const TestPki& pki, QObject* parent = nullptr);
    ~FakeAdServer() override;

    // Listens (again, on the same ports after stop()); false on failure.
    bool start();
    // Closes both ports and every open connection.
    void stop();

    quint16 port() const;      // HTTPS
    quint16 plainPort() const; // HTTP

    // The certificate and key the HTTPS port presents from the next connection on.
    void setIdentity(const TestPki::Identity& identity);
    void setAnswer(const QByteArray& path, const Answer& answer);
    static Answer body(const QByteArray& body, int status = 200);
    // An image as a PNG answer.
    static Answer png(const QImage& image);

    QList<Request> requests() const;
    QList<Request> requests(const QByteArray& path) const;
    void clearRequests();
    // Waits (running the event loop) until count requests arrived in all.
    bool waitForRequests(int count, int timeoutMs = 10000);

signals:
    void requestReceived();

private:
    class Listener;
    void accept(QTcpSocket* socket, bool secure);
    void readRequest(QTcpSocket* socket, bool secure);
    void respond(QTcpSocket* socket, const Answer& answer);

    QByteArray m_caPem;
    TestPki::Identity m_identity;
    Listener* m_secure;
    Listener* m_plain;
    quint16 m_port = 0;
    quint16 m_plainPort = 0;
    QMap<QByteArray, Answer> m_answers;
    QList<Request> m_requests;
    QMap<QTcpSocket*, QByteArray> m_buffers;
};

Q_DECLARE_METATYPE(FakeAdServer::Answer)

#endif
