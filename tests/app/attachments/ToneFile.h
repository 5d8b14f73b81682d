#ifndef TAVIX_TEST_TONEFILE_H
#define TAVIX_TEST_TONEFILE_H

#include "WavFileMicrophone.h"

#include <QFile>
#include <QtMath>

// Sound files for the microphone tests: a pure tone as 8000 Hz mono 16-bit samples, and
// the pitch of recorded samples measured by their zero crossings.
namespace ToneFile {

inline QByteArray toneSamples(double hertz, int milliseconds)
{
    const int count = WavFileMicrophone::SampleRate * milliseconds / 1000;
    QByteArray bytes(count * 2, '\0');
    for (int i = 0; i < count; ++i) {
        const auto sample = qint16(12000 * qSin(2 * M_PI * hertz * i / WavFileMicrophone::SampleRate));
        bytes[2 * i] = char(sample & 0xff);
        bytes[2 * i + 1] = char((sample >> 8) & 0xff);
    }
    return bytes;
}

inline bool writeTone(const QString& path, double hertz, int milliseconds)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray samples = toneSamples(hertz, milliseconds);
    file.write(WavFileMicrophone::wavHeader(WavFileMicrophone::SampleRate, 1, quint32(samples.size())));
    file.write(samples);
    return true;
}

// The frequency of 16-bit little-endian samples at the given rate; 0 without a signal.
inline double pitch(const QByteArray& samples, int rate)
{
    const int count = samples.size() / 2;
    auto at = [&](int i) { return qint16(quint8(samples[2 * i]) | quint8(samples[2 * i + 1]) << 8); };
    int crossings = 0;
    for (int i = 1; i < count; ++i)
        if ((at(i - 1) < 0) != (at(i) < 0))
            ++crossings;
    return count > 1 ? crossings / 2.0 * rate / count : 0;
}

} // namespace ToneFile

#endif
