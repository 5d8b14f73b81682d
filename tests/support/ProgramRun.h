#ifndef TAVIX_TEST_PROGRAMRUN_H
#define TAVIX_TEST_PROGRAMRUN_H

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// One run of a program, its output (standard output and errors in one stream) collected
// for waiting on its lines and for failure messages. A run still going when the object
// goes is asked to end, and killed when it does not.
class ProgramRun
{
public:
    ProgramRun() = default;
    ProgramRun(const QString& program, const QProcessEnvironment& environment, const QStringList& arguments = {});
    ~ProgramRun();

    void start(const QString& program, const QProcessEnvironment& environment, const QStringList& arguments = {});

    // Everything the program wrote so far.
    QString log();
    // Waits for a line holding text; false when the program ended or time ran out first.
    bool waitFor(const QString& text, int timeoutMs = 60000);
    bool waitForEnd(int timeoutMs = 60000);
    // Signals the program if it still runs (a pid of 0 would signal the whole group).
    bool signal(int number);
    // Ends the program with SIGTERM: how long it took to end of itself, or -1 when it did
    // not run, did not end within the time or crashed.
    qint64 terminate(int timeoutMs = 60000);

    QProcess process;

private:
    QByteArray m_log;
};

#endif
