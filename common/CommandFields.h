#ifndef TAVIX_COMMANDFIELDS_H
#define TAVIX_COMMANDFIELDS_H

#include <QByteArray>

// What a command line must carry to be taken whole when its sender ended it by closing
// the connection rather than with CR LF: such a line may have been cut anywhere by a
// sender that died or gave up, and a cut command must not act. A word of its own
// (SHOW_MAIN_WINDOW, START_TASK_INSTANCING, SHUTDOWN) is whole as it is; an alarm update
// needs all five values, its time with the ten digits of every time since 2001 (a cut
// time would set the alarm decades back). Any other line is left to the command reader.
class CommandFields
{
public:
    static bool whole(const QByteArray& line);
};

#endif
