#include "TaskEditorEntry.h"

#include "TavixLog.h"

namespace TaskEditorEntry {

namespace {

Opener& registeredOpener()
{
    static Opener opener;
    return opener;
}

} // namespace

void setOpener(const Opener& opener)
{
    registeredOpener() = opener;
}

bool available()
{
    return bool(registeredOpener());
}

Window* open(Tavix::Todo* task, const QList<Tavix::Binary*>& binaries, Window* parent)
{
    if (!available()) {
        // The program installs the editor at start; a caller without it is wired wrong.
        tError() << "No task editor is installed";
        return nullptr;
    }
    return registeredOpener()(task, binaries, parent);
}

} // namespace TaskEditorEntry
