#include "ProgramFrame.h"

#include "WindowFrame.h"

namespace ProgramFrame {

void install(QWidget* home)
{
    Tavix::Platform::WindowFrame::install();
    Tavix::Platform::WindowFrame::setHomeWindow(home);
}

} // namespace ProgramFrame
