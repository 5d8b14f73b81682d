// Taps a window the moment it shows, as a finger already on its way does: waits for a
// top-level window with the exact title to be mapped, then clicks the left button at a
// point of it through xdotool, which takes this process's place. Prints "watching" once
// it is watching. Usage: tapwhenshown <title> <x> <y>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string title(Display* display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                           AnyPropertyType, &type, &format, &count, &after, &data)
            == Success
        && data) {
        text.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    std::printf("watching\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != MapNotify || title(display, event.xmap.window) != argv[1])
            continue;
        const std::string id = std::to_string(event.xmap.window);
        XCloseDisplay(display);
        execlp("xdotool", "xdotool", "mousemove", "--window", id.c_str(), argv[2], argv[3], "click", "1",
               static_cast<char*>(nullptr));
        return 1;
    }
}
