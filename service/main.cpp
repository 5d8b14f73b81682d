// TavixDaemon: the background service. It rings alarms, instances recurring tasks at each
// local midnight and runs while the main program is closed or open. One instance per
// user. Between those instants it sleeps.
#include "AddressBookFile.h"
#include "AlarmChecker.h"
#include "AlarmWindowProcess.h"
#include "CallReminder.h"
#include "CallWatcher.h"
#include "EndingPrograms.h"
#include "FailureNotice.h"
#include "InstancingRun.h"
#include "LocalServer.h"
#include "Paths.h"
#include "ServiceSettings.h"
#include "ShowSystemNote.h"
#include "SystemTimeWatcher.h"
#include "TaskInstancer.h"
#include "TavixLog.h"
#include "TavixResources.h"
#include "UnixSignalWatcher.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <csignal>
#include <malloc.h>

namespace {

// The vibration must be off before the process ends; this is the longest wait for it.
const int ShutdownRequestWaitMs = 1000;
// How long the alarm window stays made after it hid: the next waiting alarm comes well
// within it.
const int WindowReleaseDelayMs = 5000;

QPointer<AlarmChecker> runningChecker;
QPointer<AlarmWindowProcess> alarmWindow;
QPointer<CallReminder> callReminder;

void daemonSignalHandler(int signalNumber)
{
    tInfo() << "TavixDaemon stops on signal" << signalNumber;
    if (alarmWindow)
        alarmWindow->stopRinging(ShutdownRequestWaitMs);
    if (runningChecker)
        runningChecker->shutdown();
    if (callReminder)
        callReminder->closeDatabase();
    QCoreApplication::exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    // The service paints nothing: its alarm window is a program of its own.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TavixDaemon"));
    // A run of the recurrences' instancing, started by the service for the length of one
    // run: its exit status is its answer, and only the service tells the user. Any signal
    // ends it as it is: until it writes it holds nothing, and its write is one transaction.
    if (QCoreApplication::arguments().value(1) == QLatin1String(InstancingRun::Argument)) {
        Tavix::initResources();
        Tavix::Paths::keepUserFilesPrivate();
        return InstancingRun::run();
    }
    // Signals are caught before anything else is made: one that arrives during start-up
    // ends the event loop as soon as it runs.
    UnixSignalWatcher signalWatcher({SIGTERM, SIGINT});
    QObject::connect(&signalWatcher, &UnixSignalWatcher::received, &app, &daemonSignalHandler);
    Tavix::initResources();
    // Nobody reads the service's log: a failure the user must act on is a desktop note.
    Tavix::FailureNotice::setCauseTeller(&showFailureNote);
    Tavix::Paths::keepUserFilesPrivate();

    {
        const ServiceSettings settings;
        if (!settings.flag(ServiceSettings::EnableDaemonKey, true)) {
            tInfo() << "The background service is turned off.";
            return 1;
        }
    }

    LocalServer server;
    if (server.isAlreadyRunning())
        return 1;

    auto* checker = new AlarmChecker();
    runningChecker = checker;
    // The alarm window's program is started for an alarm that rings: until then the service
    // runs none, and once the last alarm is answered it lets it go (the sound's player
    // program ends with it).
    QTimer release;
    release.setSingleShot(true);
    release.setInterval(WindowReleaseDelayMs);
    QObject::connect(&release, &QTimer::timeout, &app, [&app] {
        if (!alarmWindow || alarmWindow->isShowing())
            return;
        delete alarmWindow.data();
        // Gone with its sound: once its program has ended, nothing of the alarm is left to
        // wake the service. What the alarm's path took of the heap goes back to the system:
        // the sleeping service is as small again as before the alarm.
        EndingPrograms::whenAllEnded(&app, [] {
            if (alarmWindow)
                return; // the next alarm came meanwhile
            malloc_trim(0);
            tInfo() << "The alarm window is gone.";
        });
    });
    int waiting = 0;
    const auto window = [checker, &waiting, &release]() {
        release.stop();
        if (!alarmWindow) {
            alarmWindow = new AlarmWindowProcess();
            QObject::connect(alarmWindow, &AlarmWindowProcess::updateRequired, checker, &AlarmChecker::updateTodoAlarm);
            QObject::connect(alarmWindow, &AlarmWindowProcess::unanswered, checker, &AlarmChecker::keepUnanswered);
            QObject::connect(alarmWindow, &AlarmWindowProcess::nextAlarm, checker, &AlarmChecker::nextActiveAlarm);
            QObject::connect(alarmWindow, &AlarmWindowProcess::nextAlarm, &release, QOverload<>::of(&QTimer::start));
            alarmWindow->waitingChanged(waiting);
        }
        return alarmWindow.data();
    };
    QObject::connect(checker, &AlarmChecker::openAlarm, &app,
                     [window](Tavix::Todo* todo, Tavix::Alarm* alarm, bool isLast) {
                         window()->alarmSignalReceived(todo, alarm, isLast);
                     });
    QObject::connect(checker, &AlarmChecker::waitingChanged, &app, [&waiting](int count) {
        waiting = count;
        if (alarmWindow)
            alarmWindow->waitingChanged(count);
    });
    checker->start();

    TaskInstancer instancer(QCoreApplication::applicationFilePath());
    // Between alarms the service sleeps: changes of the store, the clock and the zone wake it.
    SystemTimeWatcher timeWatcher;
    QObject::connect(&server, &LocalServer::alarmsChanged, checker, &AlarmChecker::wake);
    QObject::connect(&instancer, &TaskInstancer::instanced, checker, &AlarmChecker::wake);
    QObject::connect(&timeWatcher, &SystemTimeWatcher::changed, checker, &AlarmChecker::wake);
    QObject::connect(&timeWatcher, &SystemTimeWatcher::changed, &instancer, &TaskInstancer::dayCheck);

    // During a call from a known contact the notes of the caller's tasks come up; the
    // contacts are those of the user's address book file, as in the main program.
    AddressBookFile addressBook(Tavix::Paths::addressBookFile());
    auto* reminder = new CallReminder();
    callReminder = reminder;
    auto* watcher = new CallWatcher();
    QObject::connect(watcher, &CallWatcher::callReceived, reminder, &CallReminder::showTasksForContact);
    QObject::connect(watcher, &CallWatcher::callFinished, reminder, &CallReminder::showTasksPageForContact);
    // What the start-up used and freed (the instancing pool above all) goes back to the system.
    malloc_trim(0);
    tInfo() << "TavixDaemon is running.";
    const int result = QCoreApplication::exec();
    // The checker's thread runs only an empty loop; it ends before the process does.
    checker->quit();
    checker->wait();
    if (alarmWindow)
        alarmWindow->stopRinging(ShutdownRequestWaitMs);
    reminder->closeDatabase();
    return result;
}
