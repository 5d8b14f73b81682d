#ifndef TAVIX_TEST_PROGRAMUSER_H
#define TAVIX_TEST_PROGRAMUSER_H

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

class InstalledPrograms;

// A user of the installed programs: a home of its own with the program's data folder,
// a settings file in which the first-start question is already answered and the
// background service is off (the main program would otherwise start it: a test that
// wants it sets "EnableDaemon" to true), and a private runtime folder (mode 0700) for the
// program's socket. All of it goes with the object, and so do the programs still running in it.
class ProgramUser
{
public:
    ProgramUser();
    ~ProgramUser();

    // The pid of the service that holds the lock in this home, 0 when none.
    qint64 servicePid() const;
    static bool isAlive(qint64 pid);

    // The installed programs running in a home (their HOME), the pids.
    static QList<qint64> programsRunningIn(const QString& home);
    // Ends every program running in a home at once, in rounds: one started in between (a
    // keeper's last start of the service) goes in the next. False when some still run.
    static bool endProgramsIn(const QString& home);

    QString home() const;
    QString settingsFile() const;   // <config>/Dravmoor/Tavix.conf
    QString runtime() const;
    QString store() const;          // ~/.tavix/tavix_db.sqlite
    QString socket() const;         // the main program's command socket
    // A file of the user's own, given relative to the folder that holds home, config and runtime.
    QString filePath(const QString& name) const;

    // The environment in which the installed programs run as this user.
    QProcessEnvironment environment(const InstalledPrograms& programs) const;

private:
    QTemporaryDir m_dir;
};

#endif
