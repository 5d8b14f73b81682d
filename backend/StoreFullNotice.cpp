/*
 * Turns SQLite's disk-full error into a FailureNotice: refused() starts it, written() ends it and
 * isFull() queries it, with no state kept here.
 */
#include "StoreFullNotice.h"

#include "FailureNotice.h"

#include <QObject>
#include <QSqlError>

namespace Tavix {

namespace {

// SQLite's result code for a full disk (the low byte of an extended code).
const int SqliteFull = 13;

} // namespace

const QString StoreFullNotice::Cause = QStringLiteral("store full");

bool StoreFullNotice::refused(const QSqlError& error)
{
    // An extended code such as 269 (256 + 13) masks to 13 and counts as full; text that is no
    // number converts to 0 and does not.
    if (error.type() == QSqlError::NoError || (error.nativeErrorCode().toInt() & 0xff) != SqliteFull)
        return false;
    FailureNotice::failed(Cause,
                          QObject::tr("Tavix cannot save its tasks: the disk is full. Free some space on it; the "
                                      "changes are saved once there is room."),
                          QStringLiteral("The task store cannot be written: the disk is full (%1).").arg(error.text()));
    return true;
}

void StoreFullNotice::written()
{
    // Not guarded by isFull(), so this also runs when no failure was reported.
    FailureNotice::ended(Cause, QObject::tr("Tavix saves its tasks again."));
}

bool StoreFullNotice::isFull()
{
    return FailureNotice::isFailing(Cause);
}

} // namespace Tavix
