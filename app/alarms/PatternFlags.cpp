/*
 * Converts between the flag word and its stored text, and changes single flags in place.
 */
#include "PatternFlags.h"

QString PatternFlags::text(quint32 mask, int length)
{
    // Padding to 32 digits keeps bit 31 first: 0xA0000000 with length 7 gives "1010000".
    return QStringLiteral("%1").arg(mask, 32, 2, QLatin1Char('0')).left(length);
}

quint32 PatternFlags::fromText(const QString& text)
{
    quint32 mask = 0;
    const int count = qMin(text.size(), 32);
    for (int i = 0; i < count; ++i) {
        if (text.at(i) == QLatin1Char('1'))
            mask |= bit(31 - i);
    }
    return mask;
}

void PatternFlags::assign(quint32& mask, int index, bool on)
{
    if (on)
        mask |= bit(index);
    else
        mask &= ~bit(index);
}
