// TavixLoader: the program the user starts. It shows Tavix, or starts it, and brings up
// the background service when that is enabled.
#include "LocalSocket.h"
#include "Paths.h"
#include "UnixSignalWatcher.h"

#include <QCoreApplication>
#include <QDebug>

#include <csignal>

namespace {

// The handler itself only notes the signal (UnixSignalWatcher); this runs on the main thread.
void shutDownOnSignal(int signalNumber)
{
    const char* name = signalNumber == SIGINT ? "INT" : "TERM";
    qDebug().noquote() << QStringLiteral("Caught %1 signal (%2). Shutting down...")
                              .arg(QLatin1String(name))
                              .arg(signalNumber);
    QCoreApplication::exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    UnixSignalWatcher signalWatcher({SIGTERM, SIGINT});
    QObject::connect(&signalWatcher, &UnixSignalWatcher::received, &app, &shutDownOnSignal);
    qDebug() << "Tavix Tablet GUI Loader is starting...";
    Tavix::Paths::keepUserFilesPrivate();

    LocalSocket launcher;
    QObject::connect(&launcher, &LocalSocket::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    launcher.sendMagicPacket();
    return QCoreApplication::exec();
}
