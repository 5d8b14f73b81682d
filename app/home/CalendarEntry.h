#ifndef TAVIX_CALENDARENTRY_H
#define TAVIX_CALENDARENTRY_H

#include <functional>

class Window;

// How the home's calendar tile reaches the calendar screen without depending on it: the
// calendar registers a maker of its window once; the home makes the window on the first
// tap and, on every tap, reloads and refreshes its content (the slots "reLoad" and
// "refreshViews") and shows it.
namespace CalendarEntry {

using Maker = std::function<Window*(Window* parent)>;

void setMaker(const Maker& maker);
bool available();
// A new calendar window under parent, or null when no calendar is registered.
Window* make(Window* parent);
// Reloads the window's tasks, applies the settings again and shows it.
void reloadAndShow(Window* window);

} // namespace CalendarEntry

#endif
