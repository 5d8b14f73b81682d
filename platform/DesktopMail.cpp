#include "DesktopMail.h"

#include "BusKit.h"
#include "Paths.h"

#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QPluginLoader>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace DesktopMail {

namespace {

// The bus plug-in, tried once; the program's own notes share the loaded file.
BusKit* bus()
{
    static QObject* const root = [] {
        QPluginLoader loader(QDir(Tavix::Paths::libraryDir()).filePath(QStringLiteral("libtavix-bus.so")));
        QObject* instance = loader.instance();
        if (!instance)
            qWarning().noquote() << QStringLiteral("The plug-in %1 cannot be loaded: %2")
                                        .arg(loader.fileName(), loader.errorString());
        return instance;
    }();
    return qobject_cast<BusKit*>(root);
}

} // namespace

bool serviceAvailable()
{
    BusKit* kit = bus();
    return kit && kit->mailServiceAvailable();
}

bool sendToService(const QString& url, int timeoutMs, QString* errorName, QString* errorMessage)
{
    BusKit* kit = bus();
    if (!kit) {
        *errorName = QStringLiteral("libtavix-bus.so");
        *errorMessage = QStringLiteral("The bus plug-in is missing.");
        return false;
    }
    return kit->sendMailTo(url, timeoutMs, errorName, errorMessage);
}

bool openMailUrl(const QString& url, int timeoutMs, QString* reason)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        *reason = QStringLiteral("xdg-open is not installed");
        return false;
    }
    // Its words go to the program's log. Left running, it is let go: it ends with the mail
    // program, and nothing of it ends with this program. The wait runs the event loop, so
    // the screen keeps painting and the clock keeps ringing while the opener answers.
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                     &QEventLoop::quit);
    QObject::connect(process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    process->start(opener, {url});
    if (process->state() != QProcess::NotRunning) {
        deadline.start(timeoutMs);
        loop.exec();
    }
    QObject::disconnect(process, nullptr, &loop, nullptr);
    if (process->error() == QProcess::FailedToStart) {
        *reason = process->errorString();
        delete process;
        return false;
    }
    if (process->state() != QProcess::NotRunning) {
        qDebug() << "The mail opener still runs: the mail program it started is taken as open";
        QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
                         &QObject::deleteLater);
        return true;
    }
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    if (!opened) {
        *reason = process->exitStatus() == QProcess::NormalExit
            ? QStringLiteral("%1 ended with status %2").arg(opener).arg(process->exitCode())
            : QStringLiteral("%1 crashed").arg(opener);
    }
    delete process;
    return opened;
}

} // namespace DesktopMail
