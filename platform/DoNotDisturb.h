#ifndef TAVIX_PLATFORM_DONOTDISTURB_H
#define TAVIX_PLATFORM_DONOTDISTURB_H

class QWidget;

// Asks the desktop not to lock the screen or blank it while a window shows something
// the user watches without touching (the animated help guides). On X11 this is the
// window property "_HILDON_DO_NOT_DISTURB" (type INTEGER, format 32, value 1), set and
// deleted on the widget's native window; elsewhere nothing is sent. The wish is also
// recorded on the widget, so that callers and tests can read it back.
namespace Tavix {
namespace Platform {

void setDoNotDisturb(QWidget* widget, bool on);
bool isDoNotDisturbSet(const QWidget* widget);

} // namespace Platform
} // namespace Tavix

#endif
