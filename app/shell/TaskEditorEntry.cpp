#include "TaskEditorEntry.h"

#include "UnavailableScreen.h"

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
        UnavailableScreen::show(QStringLiteral("FormView"));
        return nullptr;
    }
    return registeredOpener()(task, binaries, parent);
}

} // namespace TaskEditorEntry
