/*
 * Serves HTTP and HTTPS from inside the test process. Two listeners pass each new socket to
 * accept(), which gives it a buffer in m_buffers; readRequest() fills that buffer until a request
 * is whole, records it and has respond() answer at once or after a delay. A socket's entry in
 * m_buffers marks its connection as live, so late reads and delayed answers check it first.
 * Everything runs on the event loop, so nothing is served while a test blocks it.
 */
#include "FakeAdServer.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <QTest>

// Overrides incomingConnection() because QTcpServer would make a plain QTcpSocket, while the HTTPS
// port needs a QSslSocket that accept() can set up.
class FakeAdServer::Listener : public QTcpServer
{
public:
    Listener(FakeAdServer* server, bool secure)
        : QTcpServer(server)
        , m_server(server)
        , m_secure(secure)
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        QTcpSocket* socket = m_secure ? new QSslSocket(m_server) : new QTcpSocket(m_server);
        // A socket that fails here has no buffer and no connected signals yet, so it can be
        // deleted directly.
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        m_server->accept(socket, m_secure);
    }

private:
    FakeAdServer* m_server;
    bool m_secure;
};

// HTTP header names ignore case. The first match wins, and an absent header reads the same as an
// empty one.
QByteArray FakeAdServer::Request::header(const QByteArray& name) const
{
    for (const auto& pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return QByteArray();
}

FakeAdServer::FakeAdServer(const TestPki& pki, QObject* parent)
    : QObject(parent)
    , m_caPem(pki.caCertificatePem())
    , m_identity(pki.server())
    , m_secure(new Listener(this, true))
    , m_plain(new Listener(this, false))
{
}

FakeAdServer::~FakeAdServer()
{
    stop();
}

bool FakeAdServer::start()
{
    if (m_secure->isListening())
        return true;
    // Both numbers are 0 at first, which lets the system pick free ports; they are kept below so
    // that a later start() asks for the same ones.
    if (!m_secure->listen(QHostAddress::LocalHost, m_port) || !m_plain->listen(QHostAddress::LocalHost, m_plainPort))
        return false;
    m_port = m_secure->serverPort();
    m_plainPort = m_plain->serverPort();
    return true;
}

void FakeAdServer::stop()
{
    m_secure->close();
    m_plain->close();
    // Works on a copy of the keys: abort() can emit disconnected at once, and its handler removes
    // entries from m_buffers.
    const QList<QTcpSocket*> sockets = m_buffers.keys();
    m_buffers.clear();
    for (QTcpSocket* socket : sockets) {
        socket->abort();
        socket->deleteLater();
    }
}

quint16 FakeAdServer::port() const
{
    return m_port;
}

quint16 FakeAdServer::plainPort() const
{
    return m_plainPort;
}

void FakeAdServer::setIdentity(const TestPki::Identity& identity)
{
    m_identity = identity;
}

void FakeAdServer::setAnswer(const QByteArray& path, const Answer& answer)
{
    m_answers.insert(path, answer);
}

FakeAdServer::Answer FakeAdServer::body(const QByteArray& body, int status)
{
    Answer answer;
    answer.body = body;
    answer.status = status;
    return answer;
}

FakeAdServer::Answer FakeAdServer::png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    Answer answer = body(bytes);
    answer.contentType = "image/png";
    return answer;
}

QList<FakeAdServer::Request> FakeAdServer::requests() const
{
    return m_requests;
}

QList<FakeAdServer::Request> FakeAdServer::requests(const QByteArray& path) const
{
    QList<Request> matching;
    for (const Request& request : m_requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

void FakeAdServer::clearRequests()
{
    m_requests.clear();
}

bool FakeAdServer::waitForRequests(int count, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (m_requests.size() < count && clock.elapsed() < timeoutMs) {
        // No events run between the check of the count and the making of the spy, so no request
        // slips by unnoticed. The wait is at least 1 ms even if the time has just run out.
        QSignalSpy spy(this, &FakeAdServer::requestReceived);
        spy.wait(int(qMax<qint64>(1, timeoutMs - clock.elapsed())));
    }
    return m_requests.size() >= count;
}

void FakeAdServer::accept(QTcpSocket* socket, bool secure)
{
    m_buffers.insert(socket, QByteArray());
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, secure] { readRequest(socket, secure); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        // An unfinished request is dropped with its connection and is never recorded.
        m_buffers.remove(socket);
        socket->deleteLater();
    });
    if (!secure)
        return;
    auto* tls = static_cast<QSslSocket*>(socket);
    QSslConfiguration configuration = tls->sslConfiguration();
    configuration.setLocalCertificate(QSslCertificate(m_identity.certificatePem, QSsl::Pem));
    configuration.setPrivateKey(QSslKey(m_identity.keyPem, QSsl::Rsa, QSsl::Pem));
    configuration.setCaCertificates({QSslCertificate(m_caPem, QSsl::Pem)});
    // In server mode Qt does not insist on a client certificate by default; with VerifyPeer the
    // handshake fails unless the client shows one that the CA set above vouches for.
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls->setSslConfiguration(configuration);
    // Comes last, since the handshake uses the configuration set before it.
    tls->startServerEncryption();
}

void FakeAdServer::readRequest(QTcpSocket* socket, bool secure)
{
    // Without this check, operator[] below would add a closed socket to the map again.
    if (!m_buffers.contains(socket))
        return;
    // A reference into the map, so a partial request stays there until the next readyRead.
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() takes off.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    Request request;
    request.secure = secure;
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request.headers.append({lines.at(i).left(colon).trimmed(), lines.at(i).mid(colon + 1).trimmed()});
    }
    // Without a Content-Length this is 0, and the request is complete at the blank line.
    const int length = request.header("Content-Length").toInt();
    // With the headers ending at 100 and a length of 20, the request is whole at 124 bytes: 4 are
    // the blank line's separator.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.clear();
    if (secure)
        request.clientSubject = static_cast<QSslSocket*>(socket)->peerCertificate().subjectInfo(QSslCertificate::CommonName).value(0);
    m_requests.append(request);

    // The answer is copied before the signal, so a slot that calls setAnswer() changes the next
    // request's answer, not this one.
    Answer answer = m_answers.value(request.path, body("Not found", 404));
    if (!m_answers.contains(request.path))
        answer.contentType = "text/plain";
    emit requestReceived();
    if (answer.delayMs > 0) {
        // The client may leave or stop() may run during the delay. The guarded pointer covers a
        // deleted socket, the look into m_buffers one that is closed but not yet deleted.
        QPointer<QTcpSocket> guarded(socket);
        QTimer::singleShot(answer.delayMs, this, [this, guarded, answer] {
            if (guarded && m_buffers.contains(guarded))
                respond(guarded, answer);
        });
    } else {
        respond(socket, answer);
    }
}

void FakeAdServer::respond(QTcpSocket* socket, const Answer& answer)
{
    const QByteArray reason = answer.status == 200 ? "OK" : "Status";
    // A truncated body of 40 bytes is announced as 1040, so the client sees the connection end too
    // early.
    const qint64 announced = answer.body.size() + (answer.truncated ? 1000 : 0);
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason + "\r\n";
    head += "Content-Type: " + answer.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(announced) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    socket->write(answer.body);
    // Closes only after the pending bytes are written; the disconnected handler then frees the
    // socket.
    socket->disconnectFromHost();
}
