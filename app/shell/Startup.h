#ifndef TAVIX_STARTUP_H
#define TAVIX_STARTUP_H

#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QStringList>

// The program-wide preparations that main makes around the QApplication, in one place so
// that the GUI tests show every screen as the program does.
class Startup
{
public:
    // Before the QApplication exists: keeps Qt's GTK 3 platform theme out of the process,
    // whatever the desktop or the environment asks for. The contact page of the plug-ins
    // runs GTK 2 in this process, and GTK 2 and GTK 3 in one process abort it.
    static void keepGtk3ThemeOut();

    // Before the QApplication exists: windows paint on plain raster surfaces, so that the
    // X platform never loads a GL driver (with a software renderer, its compiler too) that
    // then stays mapped for the program's life. No screen needs GL: the guides' QML
    // renders in software.
    static void paintWithoutGl();

    // With the QApplication made and before any window exists: the start-up scrolling
    // preset as every scroller's default, the theme's font and the whole palette and
    // style sheet of the dark theme, the theme engine (before the
    // first settings save), the help guides, input unblocking once a new page or popup
    // has painted, and the sweep of the pixmap cache once nothing paints. Safe to call
    // again.
    static void prepareApplication();

    // Which events "-logevents" and "-loginputevents" log: EventWatcher::AllEvents,
    // EventWatcher::InputEvents, or -1 for none. Options match whole and case-sensitive;
    // with both, every event is logged.
    static int eventLoggingOption(const QStringList& arguments);
    // Starts the event logging that the arguments ask for; false when they ask none.
    static bool startEventLogging(const QStringList& arguments);

    // The start-up picture stretched to the given size (the primary screen's), or a null
    // pixmap, logged, when the theme lacks it.
    static QPixmap splashPixmap(const QSize& screenSize);
    // The size of the primary screen, or 800x480 without one.
    static QSize primaryScreenSize();
    // Where the start-up picture shows: the phone's screen within the primary one, where
    // the home then comes up (all of an 800x480 screen, the top left of a larger one).
    static QRect splashArea();

    // The colour of window text (labels, slider captions) on the dark theme.
    static QColor windowTextColor();
};

#endif
