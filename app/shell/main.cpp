// The main program: a splash, the home window (which loads the settings, starts the
// command server and the task store), the event loop, and a clean end.
#include "AttachmentEditors.h"
#include "CalendarWidget.h"
#include "CrashHandler.h"
#include "FormView.h"
#include "LocalService.h"
#include "NativeWindow.h"
#include "Paths.h"
#include "PoolOwnerLock.h"
#include "ServiceKeeper.h"
#include "Startup.h"
#include "StoreFileCheck.h"
#include "SummaryMainWindow.h"
#include "TavixLog.h"
#include "UnixSignalWatcher.h"

#include <QApplication>
#include <QSplashScreen>
#include <QThreadPool>

#include <csignal>

namespace {

const int ExitStoreUnreadable = 1;
// The longest wait for the background service to finish an instancing run of its own.
const int StoreOwnerWaitMs = 30000;

// A Tavix that runs already is brought to the front instead: two programs on one store
// would each write their own copy and lose the other's edits.
bool handedToRunningTavix()
{
    if (!LocalService::sendCommand(QString::fromLatin1(SummaryMainWindow::LocalServiceName),
                                   QByteArrayLiteral("SHOW_MAIN_WINDOW")))
        return false;
    tInfo() << "Tavix runs already; its window was brought to the front.";
    return true;
}

bool storeFileMayOpen()
{
    const QString path = Tavix::Paths::databaseFile();
    QString reason;
    if (StoreFileCheck::mayOpen(path, &reason))
        return true;
    tError().noquote() << QStringLiteral("The task store %1 cannot be read (%2); it is left as it is.").arg(path, reason);
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    qDebug("TAVIX STARTED");
    CrashHandler::install();
    Startup::keepGtk3ThemeOut();

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tavix"));
    QCoreApplication::addLibraryPath(Tavix::Paths::pluginDir());
    Startup::startEventLogging(QCoreApplication::arguments());

    if (handedToRunningTavix())
        return 0;
    // Held from before the store loads until its last write: the background service instances
    // recurrences through a pool of its own only while nobody holds it, and Tavix waits here
    // for such a run to end instead of loading the store half-way through it.
    Tavix::PoolOwnerLock storeOwner;
    if (!storeOwner.tryLock(StoreOwnerWaitMs))
        tWarning() << "Another program holds the task store's lock; Tavix starts without it.";
    if (!storeFileMayOpen())
        return ExitStoreUnreadable;

    QSplashScreen splash(Startup::splashPixmap(Startup::primaryScreenSize()),
                         Qt::SplashScreen | Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
    QCoreApplication::processEvents();
    splash.setContentsMargins(0, 0, 0, 0);
    splash.showFullScreen();

    Startup::prepareApplication();
    FormView::installAsTaskEditor();
    CalendarWidget::installAsCalendar();
    AttachmentEditors::install();

    auto* home = new SummaryMainWindow;
    if (!home->storeStarted()) {
        tError().noquote() << QStringLiteral("The task store %1 cannot be read; Tavix stops and leaves it as it is.")
                                  .arg(Tavix::Paths::databaseFile());
        home->stopLocalServer();
        return ExitStoreUnreadable;
    }
    home->setSplashScreen(&splash);
    home->connectLocalService(LocalService::instance());
    // Alarms ring only while the background service runs: Tavix keeps it running.
    ServiceKeeper serviceKeeper;
    serviceKeeper.start();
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
    window->setDeleteOnClose();
    QObject::connect(window, &Window::closed, &app, &QApplication::quit);
    QObject::connect(window, &Window::aboutToShow, home, &SummaryMainWindow::reloadBanner);
    window->show();
    splash.finish(window->content());

    const int result = shutDown ? 0 : QApplication::exec();
    // Queries and writes still running on the thread pool finish before the end.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
