/*
 * Offers two ways to start a mail: a call to the phone's service through a plug-in, or a child
 * process that runs the desktop's opener. The process can end, fail to start or outlast a timer,
 * and whichever comes first becomes the one answer. That answer travels through the event loop to
 * the caller's context. The blocking overload runs the same path inside a local loop.
 */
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

#include <memory>

namespace DesktopMail {

namespace {

// The bus plug-in, tried once; the program's own notes share the loaded file.
BusKit* bus()
{
    // The static keeps a failed load as well: a null root stays null, and the plug-in is not tried
    // again in this process. The loader may go out of scope, since destroying a QPluginLoader does
    // not unload its library.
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

void openMailUrl(const QString& url, int timeoutMs, QObject* context,
                 std::function<void(bool opened, const QString& reason)> done)
{
    // Told once, from the event loop, and only while the context lives.
    auto tell = [context, done](bool opened, const QString& reason) {
        // Qt drops a queued call when its receiver is destroyed, which is why context is the
        // receiver here.
        QMetaObject::invokeMethod(context, [done, opened, reason] { done(opened, reason); }, Qt::QueuedConnection);
    };
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        tell(false, QStringLiteral("xdg-open is not installed"));
        return;
    }
    // Its words go to the program's log. Left running, it is let go: it ends with the mail
    // program, and nothing of it ends with this program.
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    auto* deadline = new QTimer(process);
    deadline->setSingleShot(true);
    // The first of the three answers counts; the process goes when it has ended.
    auto answered = std::make_shared<bool>(false);
    // The handlers each hold a copy of this lambda, so the flag is shared through a pointer; a
    // plain captured bool would let each copy answer once.
    auto answer = [answered, tell](bool opened, const QString& reason) {
        if (*answered)
            return;
        *answered = true;
        tell(opened, reason);
    };
    QObject::connect(deadline, &QTimer::timeout, process, [answer] {
        qDebug() << "The mail opener still runs: the mail program it started is taken as open";
        answer(true, QString());
    });
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
                     [process, deadline, opener, answer](int code, QProcess::ExitStatus status) {
                         deadline->stop();
                         if (status != QProcess::NormalExit)
                             answer(false, QStringLiteral("%1 crashed").arg(opener));
                         else if (code != 0)
                             answer(false, QStringLiteral("%1 ended with status %2").arg(opener).arg(code));
                         else
                             answer(true, QString());
                         qDebug() << "The mail opener has ended";
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
        // A crash also raises finished, which answers and cleans up there. A failed start raises
        // no finished, so this handler must do both itself.
        if (error != QProcess::FailedToStart)
            return;
        answer(false, process->errorString());
        process->deleteLater();
    });
    process->start(opener, {url});
    // A start can fail within start() itself, and then no deadline is needed. The process object
    // is still valid here because deleteLater waits for the event loop.
    if (process->state() != QProcess::NotRunning)
        deadline->start(timeoutMs);
}

bool openMailUrl(const QString& url, int timeoutMs, QString* reason)
{
    QEventLoop loop;
    bool opened = false;
    // The local loop serves as the context. The answer is always queued, so quit() cannot run
    // before exec() has begun, where it would have no effect and leave the caller waiting.
    openMailUrl(url, timeoutMs, &loop, [&](bool answer, const QString& why) {
        opened = answer;
        *reason = why;
        loop.quit();
    });
    loop.exec();
    return opened;
}

} // namespace DesktopMail
