#ifndef TAVIX_HELPMENU_H
#define TAVIX_HELPMENU_H

class QMenuBar;
class QWidget;

namespace HelpMenu {

// Gives the screen its menu bar (a direct child, where the window finds it) with the one
// "Help" action that opens the help overlay. Made once: later calls return the same bar.
QMenuBar* install(QWidget* screen);

} // namespace HelpMenu

#endif
