#ifndef TAVIX_SCREENOPENERS_H
#define TAVIX_SCREENOPENERS_H

// The program puts its screens together here: the shell only knows that a task editor, a
// calendar and attachment editors may be opened, and these register who opens them.
namespace ScreenOpeners {

void install();

} // namespace ScreenOpeners

#endif
