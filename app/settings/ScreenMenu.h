#ifndef TAVIX_SCREENMENU_H
#define TAVIX_SCREENMENU_H

class QAction;
class QMenuBar;
class QWidget;

// The window menu of a settings screen: a menu bar that reads well on the dark
// background, and the shared "Help" entry that starts the screen's help guide.
namespace ScreenMenu {

QMenuBar* createMenuBar(QWidget* parent);
// A menu bar in a strip of its own above the screen's layout, so that it covers nothing.
QMenuBar* createMenuStrip(QWidget* screen);
QAction* addHelpAction(QMenuBar* menuBar, QWidget* owner);

} // namespace ScreenMenu

#endif
