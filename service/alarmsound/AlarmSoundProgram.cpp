// tavix-alarmsound: plays the background service's alarm sound in a process of its own, so
// that the service never maps the sound libraries and, once its alarm window is gone, is
// back at its resting size. Commands come on the standard input (AlarmSoundProtocol); the
// program ends when that input closes, also when the service is killed.
#include "AlarmSoundHost.h"
#include "PhononAlarmPlayer.h"
#include "PluginRegistryPlace.h"
#include "TavixResources.h"

#include <QCoreApplication>

#include <csignal>
#include <memory>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    // A service that is gone cannot be told anything: the write fails instead of ending us.
    std::signal(SIGPIPE, SIG_IGN);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TavixAlarmSound"));
    Tavix::initResources();
    // Before Phonon starts GStreamer: a player on a full disk must not load every plug-in
    // again at each start.
    PluginRegistryPlace::apply();
    AlarmSoundHost host(std::make_unique<PhononAlarmPlayer>(&app), STDIN_FILENO, STDOUT_FILENO);
    QObject::connect(&host, &AlarmSoundHost::closed, &app, &QCoreApplication::quit);
    return QCoreApplication::exec();
}
