/*
 * Installs the frame, then tells it at each shown window whether that window is the home.
 */
#include "ProgramFrame.h"

#include "Window.h"
#include "WindowFrame.h"

#include <QPointer>

namespace ProgramFrame {

void install(Window* home)
{
    using Tavix::Platform::WindowFrame;
    WindowFrame::install();
    QPointer<QWidget> homeScreen = home->topLevelWidget();
    WindowFrame::setHomeWindow(homeScreen);
    QObject::connect(Window::Notifier::instance(), &Window::Notifier::shown, home, [home, homeScreen](Window* shown) {
        // Null once the home's top-level widget is destroyed; later signals then do nothing.
        if (homeScreen)
            WindowFrame::setHomeWindow(homeScreen, shown == home);
    });
}

} // namespace ProgramFrame
