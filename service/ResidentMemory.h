#ifndef TAVIX_RESIDENTMEMORY_H
#define TAVIX_RESIDENTMEMORY_H

#include <QtGlobal>

// Gives back to the system what a burst of work left resident in the process: the free
// heap (malloc_trim) and the pages of files mapped read-only that the process still holds
// (the code of the libraries, the fonts, the font caches). Those pages stay in the system's
// page cache, shared with every other program; the process maps them again when it next
// runs that code, at the cost of a minor fault. Only a mapping that holds nothing but the
// file's own pages is dropped: a read-only mapping with pages of the process's own (the
// relocations of a library, which the loader wrote before it made them read-only) keeps all
// of them, and so does every writable mapping.
class ResidentMemory
{
public:
    // The pages given back, in KiB, or -1 when the process's map could not be read.
    static qint64 giveBack();
};

#endif
