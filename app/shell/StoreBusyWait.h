#ifndef TAVIX_STOREBUSYWAIT_H
#define TAVIX_STOREBUSYWAIT_H

#include <QString>

// Another program (a tool with a transaction open, a sync) may hold the task store's file
// locked for as long as it likes; Tavix cannot load its tasks meanwhile. Instead of a splash
// that ends in nothing, it says so on screen (StoreHeldNotice::newBusyNote) and waits, with
// the event loop running, looking every LookIntervalMs, until the file is free or the user
// quits.
class StoreBusyWait
{
public:
    static constexpr int LookIntervalMs = 500;

    // Whether another connection holds the file at path so that a load or a write would
    // have to wait for it now. A missing file, or one that cannot be opened at all, is not
    // held (what is wrong with it is told where it is opened).
    static bool isHeld(const QString& path);
    // Waits while the file is held, with the note on screen from the second look on: true
    // once it is free (at once when it is not held), false when the user chose Quit or
    // SIGTERM or SIGINT came.
    static bool waitUntilFree(const QString& path);
};

#endif
