#ifndef TAVIX_PATTERNFLAGS_H
#define TAVIX_PATTERNFLAGS_H

#include <QString>

// The recurrence editor's pattern flag word and its text form: character i of a stored
// repeat-on text stands for bit 31 - i.
namespace PatternFlags {

constexpr quint32 bit(int index) { return quint32(1) << index; }

// The word as 32 binary digits, most significant first, cut to length characters.
QString text(quint32 mask, int length);
// Sets bit 31 - i for each "1" at character i (the first 32 characters count).
quint32 fromText(const QString& text);
// Sets or clears one bit.
void assign(quint32& mask, int index, bool on);

} // namespace PatternFlags

#endif
