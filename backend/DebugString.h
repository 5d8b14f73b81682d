#ifndef TAVIX_DEBUGSTRING_H
#define TAVIX_DEBUGSTRING_H

#include <QByteArray>
#include <QDebug>

// Raw bytes written into a debug stream without quotes or spacing: the coloured level tags.
class DebugString
{
public:
    DebugString() = default;
    DebugString(const char* text);
    DebugString(const QByteArray& bytes);

    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Visible length of a string: bytes outside ANSI escape sequences, up to the first zero byte.
int tdebug_strlen_(const char* text);
int tdebug_strlen_(const QByteArray& text);

QDebug operator<<(QDebug stream, const DebugString& text);

#endif
