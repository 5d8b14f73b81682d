#include "Startup.h"

#include "EventWatcher.h"
#include "GuideModule.h"
#include "PixmapCacheSweep.h"
#include "PopupManager.h"
#include "ScrollerPresets.h"
#include "TavixLog.h"
#include "TavixResources.h"
#include "ThemeEngine.h"
#include "ThemeFont.h"
#include "ThemePalette.h"
#include "Window.h"
#include "WindowFrame.h"

#include <QApplication>
#include <QScreen>
#include <QSemaphore>
#include <QThreadPool>

namespace {

const char* const SplashResource = ":/Theme/SplashScreenLite";
const QSize FallbackScreenSize(800, 480);

// The picture stretched smoothly to the size on one thread of the global pool, as
// QPixmap::scaled() would. Called from any other thread, Qt spreads a smooth stretch of a
// large picture over one new pool thread for every 64 K source pixels (five for the
// start-up picture), and making those threads costs more than the stretch; on a pool
// thread it runs in one piece, and that thread serves the store's first queries next.
QPixmap stretchedOnOnePoolThread(const QImage& source, const QSize& size)
{
    QImage stretched;
    QSemaphore done;
    QThreadPool::globalInstance()->start([&source, &stretched, &done, size]() {
        stretched = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        done.release();
    });
    done.acquire();
    return QPixmap::fromImage(stretched);
}

} // namespace

void Startup::keepGtk3ThemeOut()
{
    // A theme named in the environment is tried first; the desktop's choice (GNOME, Xfce
    // and the like ask for "gtk3") only while the application follows the desktop.
    if (qEnvironmentVariable("QT_QPA_PLATFORMTHEME").contains(QLatin1String("gtk3"), Qt::CaseInsensitive))
        qunsetenv("QT_QPA_PLATFORMTHEME");
    QGuiApplication::setDesktopSettingsAware(false);
}

void Startup::paintWithoutGl()
{
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
}

void Startup::prepareApplication()
{
    installStartupScrollerProperties();

    ThemeFont::install();
    ThemePalette::install();

    // The theme engine reads its themes from the settings and fills in what is missing:
    // it must exist before anything saves them.
    ThemeEngine::instance();
    GuideModule::initialise();

    // Taps are swallowed from a request to open a page until that page first paints.
    QObject::connect(Window::Notifier::instance(), SIGNAL(fullyShown(Window*)), EventWatcher::instance(),
                     SLOT(unblockInputEvents()), Qt::UniqueConnection);
    QObject::connect(PopupManager::instance(), SIGNAL(popupFullyShown(QWidget*)), EventWatcher::instance(),
                     SLOT(unblockInputEvents()), Qt::UniqueConnection);
    // A page or popup that goes again before it ever painted ends its wait too: else the
    // block outlives it, and the next screen's first press (Set Alarm on the editor's
    // options) is swallowed while its release arrives alone and clicks nothing.
    QObject::connect(Window::Notifier::instance(), SIGNAL(hidden(Window*)), EventWatcher::instance(),
                     SLOT(unblockInputEvents()), Qt::UniqueConnection);
    QObject::connect(PopupManager::instance(), SIGNAL(popupClosed(QWidget*)), EventWatcher::instance(),
                     SLOT(unblockInputEvents()), Qt::UniqueConnection);

    // A program at rest sets no timer off for the pixmaps its last paints cached.
    PixmapCacheSweep::instance();
}

int Startup::eventLoggingOption(const QStringList& arguments)
{
    if (arguments.contains(QLatin1String("-logevents")))
        return EventWatcher::AllEvents;
    if (arguments.contains(QLatin1String("-loginputevents")))
        return EventWatcher::InputEvents;
    return -1;
}

bool Startup::startEventLogging(const QStringList& arguments)
{
    const int types = eventLoggingOption(arguments);
    if (types < 0)
        return false;
    EventWatcher::instance();
    EventWatcher::startLogging(EventWatcher::EventTypes(types));
    return true;
}

QPixmap Startup::splashPixmap(const QSize& screenSize)
{
    Tavix::initResources();
    // Read as an image: as a pixmap it would stay in the pixmap cache after the stretch.
    const QImage picture(QString::fromLatin1(SplashResource));
    if (picture.isNull()) {
        tError() << "The start-up picture" << SplashResource << "is missing.";
        return QPixmap();
    }
    return stretchedOnOnePoolThread(picture, screenSize);
}

QSize Startup::primaryScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : FallbackScreenSize;
}

QRect Startup::splashArea()
{
    return Tavix::Platform::WindowFrame::phoneArea(QGuiApplication::primaryScreen());
}

QColor Startup::windowTextColor()
{
    return ThemePalette::textColor();
}
