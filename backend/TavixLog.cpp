/*
 * Builds a coloured, bracketed level tag padded to a common width, and opens a debug stream that
 * starts with it.
 */
#include "TavixLog.h"

#include "DebugString.h"

namespace Tavix {

static const int TagWidth = 15;

QByteArray levelTag(const char* word, LogColour colour)
{
    const QByteArray digit = QByteArray::number(int(colour));
    QByteArray tag;
    tag += "\033[1;3" + digit + "m\033[4" + digit + "m[\033[1;37m";
    tag += word;
    // A word longer than the width gets no padding.
    tag += QByteArray(qMax(0, TagWidth - tdebug_strlen_(word)), ' ');
    tag += "\033[1;3" + digit + "m]\033[0m";
    return tag;
}

QDebug taggedLine(const char* word, LogColour colour)
{
    QDebug stream = qDebug();
    stream << DebugString(levelTag(word, colour));
    stream.space();
    return stream;
}

} // namespace Tavix
