#ifndef TAVIX_TEST_XSERVER_H
#define TAVIX_TEST_XSERVER_H

#include <QProcess>
#include <QString>

// A private Xvfb of 800 × 480 for tests that run real programs, ended cleanly (its lock
// and socket files removed) when it goes.
class XServer
{
public:
    ~XServer();

    // Its display (":N") once it is ready, else empty.
    QString start(int timeoutMs = 30000);

private:
    QProcess m_process;
};

#endif
