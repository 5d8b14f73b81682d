#ifndef TAVIX_STOREFULLNOTICE_H
#define TAVIX_STOREFULLNOTICE_H

#include <QString>

class QSqlError;

namespace Tavix {

// The task store's disk is full: one failure the user must act on (FailureNotice), whichever
// program meets it and however many writes fail on it, told once when it starts and once
// when a write goes through again.
class StoreFullNotice
{
public:
    static const QString Cause;

    // Whether the error says the disk is full; when it does, the failure is reported.
    static bool refused(const QSqlError& error);
    // A write reached the store: a full disk is over.
    static void written();
    static bool isFull();
};

} // namespace Tavix

#endif
