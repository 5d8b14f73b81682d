#include "ProgramRun.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <signal.h>

ProgramRun::ProgramRun(const QString& program, const QProcessEnvironment& environment, const QStringList& arguments)
{
    start(program, environment, arguments);
}

ProgramRun::~ProgramRun()
{
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
}

void ProgramRun::start(const QString& program, const QProcessEnvironment& environment, const QStringList& arguments)
{
    m_log.clear();
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
}

QString ProgramRun::log()
{
    m_log += process.readAll();
    return QString::fromLocal8Bit(m_log);
}

bool ProgramRun::waitFor(const QString& text, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!log().contains(text)) {
        if (process.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        process.waitForReadyRead(int(qBound<qint64>(1, deadline.remainingTime(), 1000)));
    }
    return true;
}

bool ProgramRun::waitForEnd(int timeoutMs)
{
    const bool ended = process.state() == QProcess::NotRunning || process.waitForFinished(timeoutMs);
    log();
    return ended;
}

bool ProgramRun::signal(int number)
{
    const qint64 pid = process.processId();
    return pid > 0 && process.state() == QProcess::Running && ::kill(pid_t(pid), number) == 0;
}

qint64 ProgramRun::terminate(int timeoutMs)
{
    QElapsedTimer spent;
    spent.start();
    if (!signal(SIGTERM) || !waitForEnd(timeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return spent.elapsed();
}
