/*
 * Joins new bytes to the unfinished rest and cuts out the completed lines.
 */
#include "LineBuffer.h"

QList<QByteArray> LineBuffer::take(const QByteArray& bytes, bool* dropped)
{
    pending += bytes;
    QList<QByteArray> lines;
    int start = 0;
    for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n', start)) {
        lines << pending.mid(start, end - start);
        start = end + 1;
    }
    // After "a\nbc", start is 2 and "bc" waits.
    pending.remove(0, start);
    *dropped = pending.size() > LongestLine;
    if (*dropped)
        pending.clear();
    return lines;
}
