#ifndef TAVIX_SOUNDOUTPUTCHECK_H
#define TAVIX_SOUNDOUTPUTCHECK_H

#include <QString>

// Whether the system has a sound output to play to. Phonon's GStreamer back end plays into
// a silent sink of its own when it finds none, and reports that it plays all the same:
// a player asks here first, so that the user hears of it instead.
class SoundOutputCheck
{
public:
    // Why nothing would be heard, in words for the user; empty when the system lists an
    // output, or when the back end was told to play into its silent sink
    // (PHONON_GST_AUDIOSINK=fake).
    static QString problem();
};

#endif
