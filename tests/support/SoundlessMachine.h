#ifndef TAVIX_TEST_SOUNDLESSMACHINE_H
#define TAVIX_TEST_SOUNDLESSMACHINE_H

#include <QTemporaryDir>

// This process as on a machine without a sound output, whatever this machine has: no
// sound server to reach and no ALSA device defined. Players still play into the media back
// end's silent sink (PHONON_GST_AUDIOSINK=fake), as tests of real playback need, until
// removeSilentSink(); restoreSilentSink() puts it back.
class SoundlessMachine
{
public:
    SoundlessMachine();

    // Whether the environment could be set.
    bool ready() const { return m_ready; }
    void removeSilentSink();
    void restoreSilentSink();

private:
    QTemporaryDir m_dir;
    bool m_ready = false;
};

#endif
