/*
 * Hands one command to a local socket server and blocks meanwhile; the timeout applies to each
 * wait separately, so a call can last longer than timeoutMs.
 */
#include "LocalCommandClient.h"

#include "TavixLog.h"

#include <QLocalSocket>

bool LocalCommandClient::send(const QString& serverPath, const QByteArray& command, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverPath, QIODevice::WriteOnly);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(command);
    // One wait may write only part of the command, so repeat until nothing is left.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(timeoutMs)) {
            tWarning() << "Could not hand" << command.constData() << "to" << serverPath << ":"
                       << socket.errorString();
            socket.abort();
            return false;
        }
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}
