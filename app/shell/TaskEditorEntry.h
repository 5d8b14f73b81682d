#ifndef TAVIX_TASKEDITORENTRY_H
#define TAVIX_TASKEDITORENTRY_H

#include <QList>

#include <functional>

class Window;

namespace Tavix {
class Binary;
class Todo;
}

// The one way the task lists and the new-task chooser open the task editor. The editor
// registers its opener once at the program's start; without it open() logs the error
// and opens nothing.
namespace TaskEditorEntry {

// Opens the editor on the task (null: the editor keeps the task it has) with the
// attachments made for it, in a new stacked window under parent, shows that window and
// returns it.
using Opener = std::function<Window*(Tavix::Todo* task, const QList<Tavix::Binary*>& binaries, Window* parent)>;

void setOpener(const Opener& opener);
bool available();

// The editor's window, or null when there is no editor.
Window* open(Tavix::Todo* task, const QList<Tavix::Binary*>& binaries, Window* parent);

} // namespace TaskEditorEntry

#endif
