#include "XServer.h"

#include <QDeadlineTimer>

QString XServer::start(int timeoutMs, const QSize& screen)
{
    const QString size = QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height());
    // No reset when the last client goes: a client that connects while the server resets
    // (a window manager started right after a probe of the screen) is turned away.
    m_process.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-noreset", "-screen", "0", size, "-nolisten", "tcp"});
    QByteArray output;
    QDeadlineTimer deadline(timeoutMs);
    while (!output.contains('\n') && !deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(1000);
        output += m_process.readAllStandardOutput();
    }
    return output.contains('\n') ? QStringLiteral(":") + QString::fromLatin1(output.trimmed()) : QString();
}

XServer::~XServer()
{
    m_process.terminate();
    if (!m_process.waitForFinished(10000))
        m_process.kill();
}
