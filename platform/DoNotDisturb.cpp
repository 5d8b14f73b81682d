/*
 * Records the wish on the widget first, then passes it to the X server where there is one, so
 * reading it back works on every platform.
 */
#include "DoNotDisturb.h"

#include <QVariant>
#include <QWidget>
#include <QX11Info>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
const char* const RecordedProperty = "_tavix_do_not_disturb";
}

namespace Tavix {
namespace Platform {

void setDoNotDisturb(QWidget* widget, bool on)
{
    if (!widget)
        return;
    widget->setProperty(RecordedProperty, on);
    if (!QX11Info::isPlatformX11())
        return;
    Display* display = QX11Info::display();
    if (!display)
        return;
    // winId() creates the native window if the widget has none yet.
    const Window window = static_cast<Window>(widget->winId());
    const Atom atom = XInternAtom(display, "_HILDON_DO_NOT_DISTURB", False);
    if (on) {
        // Xlib takes format 32 data as an array of long, even where long has 64 bits.
        const long value = 1;
        XChangeProperty(display, window, atom, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&value), 1);
    } else {
        XDeleteProperty(display, window, atom);
    }
    XFlush(display);
}

bool isDoNotDisturbSet(const QWidget* widget)
{
    return widget && widget->property(RecordedProperty).toBool();
}

} // namespace Platform
} // namespace Tavix
