// The main program: a splash, the home window (which loads the settings, starts the
// command server and the task store), the event loop, and a clean end.
#include "CrashHandler.h"
#include "Dialogs.h"
#include "FailureNotice.h"
#include "LocalService.h"
#include "NativeWindow.h"
#include "Paths.h"
#include "Pool.h"
#include "PoolOwnerLock.h"
#include "ProcessLock.h"
#include "ProgramFrame.h"
#include "ScreenOpeners.h"
#include "ServiceKeeper.h"
#include "ServiceNotice.h"
#include "Startup.h"
#include "StoreBusyWait.h"
#include "StoreFileCheck.h"
#include "StoreHeldNotice.h"
#include "StoreSideFiles.h"
#include "SummaryMainWindow.h"
#include "TavixLog.h"
#include "ThemeFont.h"
#include "ThemePalette.h"
#include "UiUtilities.h"
#include "UnixSignalWatcher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSplashScreen>
#include <QThreadPool>

#include <csignal>
#include <functional>
#include <memory>

namespace {

const int ExitStoreUnreadable = 1;
const int ExitStoreHeld = 2;
// The name the background service writes into the lock notes of the files it holds.
const char* const ServiceProgram = "TavixDaemon";
// How long Tavix keeps trying to reach the program that holds the store (a Tavix too busy
// to answer, or the background service writing an instancing run of its own) before it tells
// the user, and how long it waits for the lock between two tries.
const int StoreOwnerWaitMs = 20000;
const int StoreOwnerRetryMs = 500;
// How long the message that it gives up stays on screen: started with nobody at the screen
// (by the launcher, say), Tavix still ends on its own.
const int StoreHeldNoticeMs = 30000;

// How long a running Tavix has to read the command that brings it to the front; at the
// first try only a short while, so that one that is slow is waited for with a word on screen.
const int ShowCommandTimeoutMs = 2000;
const int FirstShowCommandTimeoutMs = 500;

// A Tavix that runs already is brought to the front instead: two programs on one store
// would each write their own copy and lose the other's edits. Only a Tavix that read the
// command counts; a stopped one is connected by the system all the same, and never shows.
bool handedToRunningTavix(int timeoutMs)
{
    if (!LocalService::deliverCommand(QString::fromLatin1(SummaryMainWindow::LocalServiceName),
                                      QByteArrayLiteral("SHOW_MAIN_WINDOW"), timeoutMs))
        return false;
    tInfo() << "Tavix runs already; its window was brought to the front.";
    return true;
}

// The store's lock decides who opens the store: while a live process holds it, this Tavix
// never does. It keeps trying to take the lock and to hand over to a Tavix that holds it,
// with a note on screen that it waits; Held (logged, and the user told) when neither works
// within StoreOwnerWaitMs.
enum class StoreOwner { Taken, HandedOver, Held };

StoreOwner takeStoreOwner(Tavix::PoolOwnerLock& storeOwner, const std::function<void()>& showSplash)
{
    QElapsedTimer waited;
    waited.start();
    bool reported = false;
    std::unique_ptr<QMessageBox> waitingNote;
    // The first look at once: the note shows as soon as the lock is found held.
    int tryMs = 0;
    while (!storeOwner.tryLock(tryMs)) {
        tryMs = StoreOwnerRetryMs;
        if (!storeOwner.heldByAnother()) {
            // Nobody holds it: the lock file itself cannot be had (logged by the lock).
            tWarning() << "The task store's lock file cannot be taken; Tavix starts without it.";
            return StoreOwner::Taken;
        }
        if (!reported) {
            tInfo() << "Another program holds the task store; Tavix waits for it.";
            reported = true;
        }
        // The background service holds the store for a short write of its own (the day's
        // recurrences, instanced): Tavix waits behind its splash. Any other holder is a Tavix
        // that does not answer, and the user is told that Tavix waits for it.
        if (Tavix::ProcessLock::holderName(Tavix::Paths::poolOwnerLockFile()) == QLatin1String(ServiceProgram))
            showSplash();
        else if (!waitingNote)
            waitingNote = StoreHeldNotice::showWaiting();
        if (handedToRunningTavix(ShowCommandTimeoutMs))
            return StoreOwner::HandedOver;
        if (waited.elapsed() >= StoreOwnerWaitMs) {
            waitingNote.reset();
            tError() << "Another program holds the task store and does not answer; Tavix does not open the store.";
            StoreHeldNotice::show(StoreHeldNoticeMs);
            return StoreOwner::Held;
        }
    }
    return StoreOwner::Taken;
}

// Tells the user why Tavix stops without its tasks. The box closes itself after
// StoreHeldNoticeMs, and SIGTERM closes it at once.
void showStoreClosedNotice(const QString& text)
{
    ThemeFont::install();
    ThemePalette::install();
    UnixSignalWatcher unixSignals({SIGTERM, SIGINT});
    QObject::connect(&unixSignals, &UnixSignalWatcher::received, [] { QCoreApplication::exit(ExitStoreUnreadable); });
    Dialogs::Request notice;
    notice.kind = Dialogs::Critical;
    notice.title = QStringLiteral("Tavix");
    notice.text = text;
    notice.closeAfterMs = StoreHeldNoticeMs;
    tInfo().noquote() << QStringLiteral("Told on screen: %1").arg(text);
    Dialogs::messageBox(nullptr, notice);
}

void showUnreadableStoreNotice(const QString& path)
{
    showStoreClosedNotice(QObject::tr("Tavix cannot open its tasks: the task store %1 cannot be read. It is left "
                                      "as it is; the log says why.")
                              .arg(path));
}

bool storeFileMayOpen(Tavix::PoolOwnerLock& storeOwner)
{
    const QString path = Tavix::Paths::databaseFile();
    QString reason;
    if (!StoreFileCheck::mayOpen(path, &reason)) {
        tError().noquote()
            << QStringLiteral("The task store %1 cannot be read (%2); it is left as it is.").arg(path, reason);
        storeOwner.unlock();
        showUnreadableStoreNotice(path);
        return false;
    }
    // SQLite would wait for ever on a pipe at its journal's path, or write through a link
    // there (logged once by the check).
    if (!Tavix::StoreSideFiles::vet(path, &reason)) {
        // A Tavix started meanwhile refuses the store too, instead of waiting for this one.
        storeOwner.unlock();
        showStoreClosedNotice(QObject::tr("Tavix cannot open its tasks: %1, beside the task store. "
                                          "Remove it and start Tavix again.")
                                  .arg(reason));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qDebug("TAVIX STARTED");
    CrashHandler::install();
    Startup::keepGtk3ThemeOut();
    Startup::paintWithoutGl();

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tavix"));
    // A failure the user must act on (settings or tasks that cannot be saved) shows once as
    // a note over the window. Told before the home is on screen (settings set aside as they
    // load), a note would go with the splash: it waits for the home's box instead.
    static QStringList toldAtStart;
    Tavix::FailureNotice::setTeller([](const QString& text) { toldAtStart.append(text); });
    Tavix::Paths::keepUserFilesPrivate();
    QCoreApplication::addLibraryPath(Tavix::Paths::pluginDir());
    Startup::startEventLogging(QCoreApplication::arguments());

    if (handedToRunningTavix(FirstShowCommandTimeoutMs))
        return 0;
    // Held from before the store loads until its last write: the background service writes
    // the recurrences it instanced in a pool of its own only while nobody holds it, and Tavix
    // waits here for such a write to end instead of loading the store half-way through it.
    Tavix::PoolOwnerLock storeOwner;
    // Gone once the home is on screen: its screen-sized picture and backing store would
    // otherwise stay for the program's life. Shown at once when the store is the service's
    // for a moment, else once the store is Tavix's.
    std::unique_ptr<QSplashScreen> splash;
    const auto showSplash = [&splash] {
        if (splash)
            return;
        const QRect splashArea = Startup::splashArea();
        splash = std::make_unique<QSplashScreen>(Startup::splashPixmap(splashArea.size()),
                                                 Qt::SplashScreen | Qt::X11BypassWindowManagerHint
                                                     | Qt::FramelessWindowHint);
        QCoreApplication::processEvents();
        splash->setContentsMargins(0, 0, 0, 0);
        splash->setGeometry(splashArea);
        splash->show();
        QCoreApplication::processEvents();
    };
    switch (takeStoreOwner(storeOwner, showSplash)) {
    case StoreOwner::Taken:
        break;
    case StoreOwner::HandedOver:
        return 0;
    case StoreOwner::Held:
        return ExitStoreHeld;
    }
    if (!storeFileMayOpen(storeOwner))
        return ExitStoreUnreadable;
    // Another program that holds the store's file (a tool, a sync) is waited for with a
    // word on screen, not behind the splash.
    if (!StoreBusyWait::waitUntilFree(Tavix::Paths::databaseFile()))
        return ExitStoreHeld;
    showSplash();

    Startup::prepareApplication();
    ScreenOpeners::install();

    auto* home = new SummaryMainWindow;
    // Taken by another program after the look above: it is waited for again, with the
    // note over the splash.
    while (!home->storeStarted() && StoreBusyWait::isHeld(Tavix::Paths::databaseFile())) {
        splash->hide();
        if (!StoreBusyWait::waitUntilFree(Tavix::Paths::databaseFile())) {
            home->stopLocalServer();
            return ExitStoreHeld;
        }
        splash->show();
        home->restartStore();
    }
    if (!home->storeStarted()) {
        tError().noquote() << QStringLiteral("The task store %1 cannot be read; Tavix stops and leaves it as it is.")
                                  .arg(Tavix::Paths::databaseFile());
        home->stopLocalServer();
        storeOwner.unlock();
        splash.reset();
        showUnreadableStoreNotice(Tavix::Paths::databaseFile());
        return ExitStoreUnreadable;
    }
    home->setSplashScreen(splash.get());
    home->connectLocalService(LocalService::instance());
    // Alarms ring only while the background service runs: Tavix keeps it running.
    ServiceKeeper serviceKeeper;
    serviceKeeper.start();
    // The service sleeps until its next alarm: it hears of every change of the alarms.
    ServiceNotice serviceNotice(Tavix::Pool::instance());
    // From here on SIGTERM and SIGINT end the program through the home, which writes the
    // store first. One may come while start-up still runs events (the splash waits for the
    // home to be on screen), before the event loop that shutdown() ends has begun.
    UnixSignalWatcher unixSignals({SIGTERM, SIGINT});
    bool shutDown = false;
    QObject::connect(&unixSignals, &UnixSignalWatcher::received, home, [home, &shutDown](int number) {
        shutDown = true;
        home->shutdown(number);
    });

    auto* window = new NativeWindow<SummaryMainWindow>(home, nullptr);
    ProgramFrame::install(window);
    window->setDeleteOnClose();
    QObject::connect(window, &Window::closed, &app, &QApplication::quit);
    QObject::connect(window, &Window::aboutToShow, home, &SummaryMainWindow::reloadBanner);
    window->show();
    splash->finish(window->content());
    splash.reset();
    Tavix::FailureNotice::setTeller(&showInfoprint);
    for (const QString& text : qAsConst(toldAtStart))
        home->failureWarning(text);

    const int result = shutDown ? 0 : QApplication::exec();
    // Queries and writes still running on the thread pool finish before the end.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
