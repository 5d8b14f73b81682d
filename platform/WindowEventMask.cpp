#include "WindowEventMask.h"

#include <QWidget>
#include <QX11Info>

#include <X11/Xlib.h>

namespace Tavix {
namespace Platform {

void WindowEventMask::clear(QWidget* window)
{
    if (!window || !window->testAttribute(Qt::WA_WState_Created) || !QX11Info::isPlatformX11())
        return;
    Display* display = QX11Info::display();
    if (!display)
        return;
    XSelectInput(display, static_cast<Window>(window->winId()), NoEventMask);
    // Sent ahead of the window's destruction, which follows on the same connection.
    XFlush(display);
}

} // namespace Platform
} // namespace Tavix
