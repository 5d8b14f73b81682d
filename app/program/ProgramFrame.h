#ifndef TAVIX_PROGRAMFRAME_H
#define TAVIX_PROGRAMFRAME_H

class Window;

// The phone's window frame around the program's windows: the title bar with its back
// arrow and window menu over every window. The arrow shows over the home only while a
// popup is open on it, which the arrow then closes.
namespace ProgramFrame {

void install(Window* home);

} // namespace ProgramFrame

#endif
