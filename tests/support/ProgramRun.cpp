/*
 * Starts a program with its output and errors merged and gathers what it writes in m_log. log() is
 * the one place that drains the process, and the waiting methods go through it, so text once read
 * stays searchable. terminate() builds on signal() and waitForEnd(), while the destructor ends a
 * forgotten run by itself and prints the output after a failed test.
 */
#include "ProgramRun.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

#include <cstdio>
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
    // A failure message holds only the first kilobyte of what it is given: after a failed
    // test the whole output of the run goes to the test's own output.
    if (QTest::currentTestFailed() && !process.program().isEmpty()) {
        const QByteArray name = QFileInfo(process.program()).fileName().toLocal8Bit();
        std::fprintf(stderr, "--- all output of %s\n%s\n--- end of %s\n", name.constData(),
                     log().right(200000).toLocal8Bit().constData(), name.constData());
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
    // The whole log is decoded anew each time, as a multi-byte character may be split between two
    // reads.
    return QString::fromLocal8Bit(m_log);
}

bool ProgramRun::waitFor(const QString& text, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The log is looked at before the state, so a line written just before the program ended still
    // counts. Text from earlier in the run matches at once.
    while (!log().contains(text)) {
        if (process.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        process.waitForReadyRead(int(qBound<qint64>(1, deadline.remainingTime(), 1000)));
    }
    return true;
}

bool ProgramRun::waitForEnd(int timeoutMs)
{
    // waitForFinished() returns false for a process that has already ended, hence the look at the
    // state first.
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
    if (!signal(SIGTERM))
        return -1;
    if (!waitForEnd(timeoutMs)) {
        qWarning("%s did not end within %d ms of SIGTERM", qPrintable(process.program()), timeoutMs);
        return -1;
    }
    // A program that handles the signal and exits passes, whatever its exit code; one that the
    // signal itself kills counts as crashed.
    if (process.exitStatus() != QProcess::NormalExit) {
        qWarning("%s crashed on SIGTERM", qPrintable(process.program()));
        return -1;
    }
    return spent.elapsed();
}
