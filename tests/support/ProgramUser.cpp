#include "ProgramUser.h"

#include "InstalledPrograms.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QThread>

#include <csignal>

ProgramUser::ProgramUser()
{
    QDir root(m_dir.path());
    root.mkpath(QStringLiteral("home/.tavix"));
    root.mkpath(QStringLiteral("config/Dravmoor"));
    root.mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("FirstStart"), false);
    settings.setValue(QStringLiteral("EnableDaemon"), false);
}

ProgramUser::~ProgramUser()
{
    // The programs still running in this home would outlive it and run on with default
    // settings: a service started detached (by the launcher or the main program), and a
    // main program that outlived its launcher, whose keeper would start the service again
    // as soon as it is gone.
    if (!endProgramsIn(home()))
        qWarning("programs of the user in %s still run", qPrintable(home()));
}

bool ProgramUser::endProgramsIn(const QString& home)
{
    for (int round = 0; round < 50; ++round) {
        const QList<qint64> running = programsRunningIn(home);
        if (running.isEmpty())
            return true;
        for (const qint64 pid : running)
            ::kill(pid_t(pid), SIGKILL);
        QThread::msleep(20);
    }
    return programsRunningIn(home).isEmpty();
}

QList<qint64> ProgramUser::programsRunningIn(const QString& home)
{
    const QByteArray homeEntry = "HOME=" + QFile::encodeName(home);
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || !isAlive(pid))
            continue;
        const QString program = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName();
        if (!program.startsWith(QLatin1String("tavix"), Qt::CaseInsensitive))
            continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(homeEntry))
            found << pid;
    }
    return found;
}

qint64 ProgramUser::servicePid() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!QLockFile(home() + QStringLiteral("/.tavix/TavixDaemon.lock")).getLockInfo(&pid, &host, &application))
        return 0;
    return isAlive(pid) ? pid : 0;
}

bool ProgramUser::isAlive(qint64 pid)
{
    // A process that ended but was not reaped yet (a zombie) does not count.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const int end = text.lastIndexOf(')');
    return end > 0 && text.mid(end + 2, 1) != "Z";
}

QString ProgramUser::home() const
{
    return m_dir.filePath(QStringLiteral("home"));
}

QString ProgramUser::settingsFile() const
{
    return m_dir.filePath(QStringLiteral("config/Dravmoor/Tavix.conf"));
}

QString ProgramUser::runtime() const
{
    return m_dir.filePath(QStringLiteral("runtime"));
}

QString ProgramUser::store() const
{
    return m_dir.filePath(QStringLiteral("home/.tavix/tavix_db.sqlite"));
}

QString ProgramUser::socket() const
{
    return runtime() + QStringLiteral("/TavixLocalService");
}

QString ProgramUser::filePath(const QString& name) const
{
    return m_dir.filePath(name);
}

QProcessEnvironment ProgramUser::environment(const InstalledPrograms& programs) const
{
    QProcessEnvironment environment = programs.environment();
    environment.insert(QStringLiteral("HOME"), home());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
    // Bare socket names land in the temporary folder: keep them in the runtime one too.
    environment.insert(QStringLiteral("TMPDIR"), runtime());
    return environment;
}
