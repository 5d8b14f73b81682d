#ifndef TAVIX_LOCALCOMMANDCLIENT_H
#define TAVIX_LOCALCOMMANDCLIENT_H

#include <QByteArray>
#include <QString>

// The sending side of the local command socket: connect, write one command, disconnect.
// Used to hand a command to a Tavix that already runs (before this one opens the store).
class LocalCommandClient
{
public:
    static const int DefaultTimeoutMs = 1000;

    // Sends command to the server at serverPath (a full socket path). True when a server
    // took the whole command; false, without a log line, when nobody listens there.
    static bool send(const QString& serverPath, const QByteArray& command,
                     int timeoutMs = DefaultTimeoutMs);
};

#endif
