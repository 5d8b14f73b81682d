#ifndef TAVIX_SOUNDWRITER_H
#define TAVIX_SOUNDWRITER_H

#include <QByteArray>
#include <QString>

// Synthesises the program's built-in sounds and writes them as 16-bit mono WAV files.
class SoundWriter
{
public:
    // The default alarm ringtone: a bright three-note chime, played twice.
    static QByteArray ringtone();

    static bool write(const QString& path, const QByteArray& wav);

private:
    static QByteArray wavFile(const QByteArray& samples, int sampleRate);
};

#endif
