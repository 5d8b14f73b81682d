/*
 * Writes raw bytes to a debug stream and measures how wide coloured text appears, with both length
 * functions sharing one scanner.
 */
#include "DebugString.h"

DebugString::DebugString(const char* text)
    : m_bytes(text)
{
}

DebugString::DebugString(const QByteArray& bytes)
    : m_bytes(bytes)
{
}

// Counts bytes, not characters, so a two-byte UTF-8 letter adds 2. An escape sequence runs from
// byte 27 to the next 'm': ESC[31mAB ESC[0m without the space gives 2.
static int visibleLength(const char* text, int size)
{
    if (!text)
        return 0;
    int length = 0;
    bool inSequence = false;
    for (int i = 0; i < size && text[i] != '\0'; ++i) {
        const char c = text[i];
        if (c == 27)
            inSequence = true;
        else if (c == 'm' && inSequence)
            inSequence = false;
        else if (!inSequence)
            ++length;
    }
    return length;
}

int tdebug_strlen_(const char* text)
{
    return visibleLength(text, text ? int(qstrlen(text)) : 0);
}

int tdebug_strlen_(const QByteArray& text)
{
    return visibleLength(text.constData(), text.size());
}

QDebug operator<<(QDebug stream, const DebugString& text)
{
    // A C string stops at the first zero byte and is written without quotes.
    stream.nospace() << text.bytes().constData();
    return stream;
}
