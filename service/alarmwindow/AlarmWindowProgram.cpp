// tavix-alarmwindow: shows the background service's alarm window in a process of its own,
// so that the service never paints and, once the window is gone, is back at its resting
// size. Alarms come on the standard input and answers go to the standard output
// (AlarmWindowProtocol); the program ends when that input closes, also when the service
// is killed, and stops the ringing and the vibration first.
#include "AlarmMainWindow.h"
#include "AlarmWidget.h"
#include "AlarmWindowHost.h"
#include "EndingPrograms.h"
#include "TavixResources.h"
#include "ThemeFont.h"
#include "ThemePalette.h"
#include "UnixSignalWatcher.h"
#include "WindowFrame.h"

#include <QApplication>

#include <csignal>
#include <unistd.h>

namespace {

// The vibration must be off before the program ends; this is the longest wait for it.
const int EndRequestWaitMs = 1000;

} // namespace

int main(int argc, char** argv)
{
    // A service that is gone cannot be told anything: the write fails instead of ending us.
    std::signal(SIGPIPE, SIG_IGN);
    qunsetenv("QT_QPA_PLATFORMTHEME");
    // The window paints on plain raster surfaces: a window that may hold GL children makes
    // the X platform load its GL driver (with a software renderer, its compiler too).
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QApplication app(argc, argv);
    UnixSignalWatcher signalWatcher({SIGTERM, SIGINT});
    QApplication::setApplicationName(QStringLiteral("TavixAlarmWindow"));
    QApplication::setQuitOnLastWindowClosed(false);
    Tavix::initResources();
    // The alarm window speaks in the main program's font and colours.
    ThemeFont::install();
    ThemePalette::install();
    Tavix::Platform::WindowFrame::install();
    auto* window = new AlarmMainWindow();
    AlarmWindowHost host(window, STDIN_FILENO, STDOUT_FILENO);
    // The ringing ends before the program does; the sound's program is let go with the
    // window, and the program ends once that has ended too.
    bool ending = false;
    const auto end = [&app, &ending, window] {
        if (ending)
            return;
        ending = true;
        // Gone from the screen at once: a service started anew may show the alarm again.
        window->hide();
        window->alarmWidget()->stopRinging(EndRequestWaitMs);
        delete window;
        EndingPrograms::whenAllEnded(&app, [] { QCoreApplication::quit(); });
    };
    QObject::connect(&host, &AlarmWindowHost::closed, &app, end);
    QObject::connect(&signalWatcher, &UnixSignalWatcher::received, &app, end);
    return QApplication::exec();
}
