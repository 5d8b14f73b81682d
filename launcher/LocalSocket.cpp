#include "LocalSocket.h"

#include "LocalService.h"
#include "Paths.h"
#include "ReadableSettings.h"
#include "ServiceProbe.h"
#include "SettingsReader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocalSocket>
#include <QProcess>
#include <QTimer>

namespace {

const char* const GuiServerName = "TavixLocalService";
const QByteArray ShowCommand = QByteArrayLiteral("SHOW_MAIN_WINDOW");
const QString EnableDaemonKey = QStringLiteral("EnableDaemon");

} // namespace

LocalSocket::LocalSocket(QObject* parent)
    : QObject(parent)
    , daemonSocket(new QLocalSocket(this))
{
}

LocalSocket::~LocalSocket()
{
    // A main program the launcher started outlives it, as it would have outlived a
    // launcher that was killed: it is not the launcher's to end.
    if (guiProcess) {
        guiProcess->disconnect(this);
        guiProcess->setParent(nullptr);
    }
}

bool LocalSocket::guiRunning() const
{
    return guiProcess && guiProcess->state() != QProcess::NotRunning;
}

void LocalSocket::sendMagicPacket()
{
    passRunning = true;
    passArmed = false;
    dealWithGui();
    passArmed = dealWithDaemon();
    passRunning = false;
    endIfIdle();
}

void LocalSocket::endIfIdle()
{
    // Nothing else will happen: a launcher that only showed a running program is done.
    if (!passRunning && !passArmed && !guiRunning())
        emit finished();
}

void LocalSocket::dealWithGui()
{
    const QString name = QString::fromLatin1(GuiServerName);
    const QString path = Tavix::Paths::socketPath(name);
    // Only a Tavix that read the command counts: the system connects a stopped one, or one
    // too busy to read, all the same (or keeps the launcher waiting on its full backlog),
    // and nothing opens then.
    bool listening = false;
    const bool answered = !path.isEmpty()
        && LocalService::deliverCommand(name, ShowCommand, GuiConnectTimeoutMs, &listening);
    if (answered) {
        // The Tavix this launcher started answers at the second pass: it is shown again,
        // without a word that it ran already.
        if (!guiProcess)
            qDebug() << "Tavix is already running. Opening it...";
        guiStarted = true;
        return;
    }
    if (guiStarted)
        return;
    // A Tavix that does not answer still holds the task store: the one started now says on
    // screen that it waits for it, and hands over once it answers.
    if (listening)
        qDebug() << "Tavix is already running but does not answer. Starting Tavix, which waits for it...";
    else
        qDebug() << "Starting Tavix";
    startGui();
    guiStarted = true;
}

void LocalSocket::startGui()
{
    guiProcess = new QProcess(this);
    // The program's output goes where the launcher's goes: pipes nobody reads fill up and
    // then stop the program at its next log line.
    guiProcess->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(guiProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &LocalSocket::finished, Qt::UniqueConnection);
    connect(guiProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            guiFailed();
    });
    guiProcess->start(Tavix::Paths::mainProgram(), QStringList());
}

void LocalSocket::guiFailed()
{
    qDebug().noquote() << QStringLiteral("Cannot start %1: %2").arg(Tavix::Paths::mainProgram(), guiProcess->errorString());
    endIfIdle();
}

bool LocalSocket::daemonEnabled()
{
    // The file belongs to the main program; a damaged setting is left alone and read as unset.
    const ReadableSettings settings(Tavix::Paths::settingsFile());
    qDebug() << "Settings loaded";
    if (!settings.problem().isEmpty())
        qDebug().noquote() << settings.problem();
    return SettingsReader(settings.settings(), false).flag(EnableDaemonKey, true);
}

bool LocalSocket::dealWithDaemon()
{
    if (!daemonEnabled())
        return false;
    qDebug() << "Daemon detected as enabled";
    qDebug() << "Connecting to Tavix Daemon...";
    if (ServiceProbe::connectWaiting(daemonSocket, DaemonConnectTimeoutMs) || daemonStarted)
        return false;
    QString problem;
    switch (ServiceProbe::lockState(&problem)) {
    case Tavix::ProcessLock::State::Held:
        qDebug() << "TavixDaemon holds its lock but does not answer; it is left running";
        return false;
    case Tavix::ProcessLock::State::Blocked:
        // No service could take it: Tavix tells the user.
        qDebug().noquote() << QStringLiteral("TavixDaemon cannot use its lock file %1 (%2); it is not started")
                                  .arg(Tavix::Paths::daemonLockFile(), problem);
        return false;
    case Tavix::ProcessLock::State::Free:
        break;
    }
    qDebug() << "TavixDaemon is not running. Firing it up...";
    QString why;
    if (!ServiceProbe::startService(&why)) {
        qDebug().noquote() << QStringLiteral("Cannot start %1").arg(why);
        return false;
    }
    qDebug() << "Daemon is up and running";
    daemonStarted = true;
    qDebug() << "Sending magic packet...";
    QTimer::singleShot(SecondPassDelayMs, this, &LocalSocket::sendMagicPacket);
    return true;
}
