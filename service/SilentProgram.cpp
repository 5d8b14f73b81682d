/*
 * Ends a helper whose last sign of life is too old.
 */
#include "SilentProgram.h"

#include "TavixLog.h"

#include <QElapsedTimer>
#include <QProcess>

bool SilentProgram::endIfSilent(QProcess* process, const QElapsedTimer& heard, int limitMs, const QString& what)
{
    // The limit itself is still in time: with 5000, an age of 5000 ms passes and 5001 ms does not.
    if (heard.elapsed() <= limitMs)
        return false;
    tWarning().noquote() << QStringLiteral("%1 (process %2) did not answer for %3 s; it is ended")
                                .arg(what)
                                .arg(process->processId())
                                .arg(limitMs / 1000);
    process->kill();
    return true;
}
