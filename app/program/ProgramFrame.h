#ifndef TAVIX_PROGRAMFRAME_H
#define TAVIX_PROGRAMFRAME_H

class QWidget;

// The phone's window frame around the program's windows: the title bar with its back
// arrow and window menu over every window, none of which may leave the home.
namespace ProgramFrame {

void install(QWidget* home);

} // namespace ProgramFrame

#endif
