#include "XServer.h"

#include <QDeadlineTimer>

QString XServer::start(int timeoutMs, const QSize& screen)
{
    const QString size = QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height());
    m_process.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", size, "-nolisten", "tcp"});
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
