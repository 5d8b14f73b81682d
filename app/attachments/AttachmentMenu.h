#ifndef TAVIX_ATTACHMENTMENU_H
#define TAVIX_ATTACHMENTMENU_H

#include <QString>

class QMenu;
class QMenuBar;
class QWidget;

// The window menu of an attachment editor: a menu bar in the theme's colours holding one
// menu, placed above the screen's layout so that it covers nothing.
namespace AttachmentMenu {

QMenu* install(QWidget* screen, const QString& menuName);

} // namespace AttachmentMenu

#endif
