/*
 * Points the sound libraries' environment variables at a socket path and an empty configuration
 * file in a temporary folder that lives as long as the object.
 */
#include "SoundlessMachine.h"

#include <QFile>

SoundlessMachine::SoundlessMachine()
{
    QFile emptyAlsa(m_dir.filePath(QStringLiteral("asound.conf")));
    // Opening it for writing is what creates the file.
    m_ready = m_dir.isValid() && emptyAlsa.open(QIODevice::WriteOnly);
    qputenv("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("no-sound-server"))));
    qputenv("ALSA_CONFIG_PATH", QFile::encodeName(emptyAlsa.fileName()));
    restoreSilentSink();
}

void SoundlessMachine::removeSilentSink()
{
    qunsetenv("PHONON_GST_AUDIOSINK");
}

void SoundlessMachine::restoreSilentSink()
{
    qputenv("PHONON_GST_AUDIOSINK", "fake");
}
