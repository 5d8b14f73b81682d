#ifndef TAVIX_TEST_XSERVER_H
#define TAVIX_TEST_XSERVER_H

#include <QProcess>
#include <QSize>
#include <QString>

// A private Xvfb for tests that run real programs, of the phone's 800 × 480 unless a test
// asks for a larger desktop, ended cleanly (its lock and socket files removed) when it
// goes.
class XServer
{
public:
    ~XServer();

    // Its display (":N") once it is ready, else empty.
    QString start(int timeoutMs = 30000, const QSize& screen = QSize(800, 480));

private:
    QProcess m_process;
};

#endif
