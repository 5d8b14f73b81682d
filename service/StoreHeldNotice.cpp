/*
 * Maps lock errors of the task store to one failure under a single cause. The state lives in
 * FailureNotice, not here: refused() reports the failure, freed() ends it and isHeld() asks for
 * it.
 */
#include "StoreHeldNotice.h"

#include "FailureNotice.h"
#include "SqliteConnector.h"

#include <QSqlError>

namespace {

const QString Cause = QStringLiteral("store held");

} // namespace

bool StoreHeldNotice::refused(const QSqlError& error)
{
    // Errors other than a lock give false and report nothing, so they stay with the caller.
    if (error.type() == QSqlError::NoError || !Tavix::SqliteConnector::isLockedError(error))
        return false;
    Tavix::FailureNotice::failed(Cause, QString(),
                                 QStringLiteral("Another program holds the task store; the service waits for it "
                                                "(%1). Kept snoozes ring at their time meanwhile.")
                                     .arg(error.text()));
    return true;
}

void StoreHeldNotice::freed()
{
    Tavix::FailureNotice::ended(Cause, QStringLiteral("The task store is free again; the service goes on."));
}

bool StoreHeldNotice::isHeld()
{
    return Tavix::FailureNotice::isFailing(Cause);
}
