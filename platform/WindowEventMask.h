#ifndef TAVIX_WINDOWEVENTMASK_H
#define TAVIX_WINDOWEVENTMASK_H

class QWidget;

namespace Tavix {
namespace Platform {

// The events the display sends a program about its own window.
class WindowEventMask
{
public:
    // Asks the display for no more events of the window, before it is destroyed: the
    // display then destroys it without a last word (its destruction, told to whoever
    // listens) that would wake the program after its window has gone. Nothing without X
    // or a native window.
    static void clear(QWidget* window);
};

} // namespace Platform
} // namespace Tavix

#endif
