#ifndef TAVIX_LINEBUFFER_H
#define TAVIX_LINEBUFFER_H

#include <QByteArray>
#include <QList>

// Bytes read from a helper program's pipe, handed on as whole lines without their ends.
// What grows past LongestLine without an end is not a line of ours: it is dropped, and
// take() says so.
class LineBuffer
{
public:
    static constexpr int LongestLine = 64 * 1024;

    // Adds the bytes and gives the lines they complete; dropped is set when an overlong
    // rest was thrown away.
    QList<QByteArray> take(const QByteArray& bytes, bool* dropped);
    void clear() { pending.clear(); }

private:
    QByteArray pending;
};

#endif
