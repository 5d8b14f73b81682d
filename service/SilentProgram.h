#ifndef TAVIX_SILENTPROGRAM_H
#define TAVIX_SILENTPROGRAM_H

#include <QString>

class QElapsedTimer;
class QProcess;

// A watched helper program that has not said anything for longer than it may: stopped or
// hung, it is logged and killed, so that it ends and its watcher starts another.
class SilentProgram
{
public:
    // True when the program, last heard heard ago, was silent past limitMs and is ended;
    // what names it in the log ("The alarm window", say).
    static bool endIfSilent(QProcess* process, const QElapsedTimer& heard, int limitMs, const QString& what);
};

#endif
