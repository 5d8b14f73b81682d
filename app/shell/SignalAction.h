#ifndef TAVIX_SIGNALACTION_H
#define TAVIX_SIGNALACTION_H

#include <csignal>
#include <cstring>

// Installs handler for the Unix signal with sigaction, no signals masked, with the given
// SA_ flags. Header-only: the crash handler and the signal watcher share it.
inline void setSignalAction(int signalNumber, void (*handler)(int), int flags)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signalNumber, &action, nullptr);
}

#endif
