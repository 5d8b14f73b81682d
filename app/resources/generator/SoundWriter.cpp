/*
 * Computes a chime as floating-point samples, converts them to 16-bit integers and puts a WAV
 * header in front. ringtone adds overlapping notes into one buffer and hands the bytes to wavFile;
 * write then stores such a finished array on disk.
 */
#include "SoundWriter.h"

#include <QDataStream>
#include <QFile>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {
constexpr int sampleRate = 22050;
constexpr double pi = 3.14159265358979323846;
}

QByteArray SoundWriter::ringtone()
{
    // E major arpeggio with a soft bell timbre: each note starts quickly and rings out.
    const double notes[] = {659.26, 830.61, 987.77, 1318.51};
    const double noteGap = 0.14, ring = 0.9, phrase = 0.95;
    const int phrases = 2;
    // Two phrases of 0.95 s plus 0.9 s of ringing make 2.8 s, about 61740 samples.
    const int length = int(sampleRate * (phrases * phrase + ring));
    QVector<double> mixBuffer(length, 0.0);
    for (int phraseIndex = 0; phraseIndex < phrases; ++phraseIndex) {
        for (int n = 0; n < 4; ++n) {
            const int start = int(sampleRate * (phraseIndex * phrase + n * noteGap));
            for (int i = 0; i < int(sampleRate * ring) && start + i < length; ++i) {
                const double t = double(i) / sampleRate;
                const double attack = std::min(1.0, t / 0.004);
                const double envelope = attack * std::exp(-t * 5.5);
                const double f = notes[n];
                const double tone = std::sin(2 * pi * f * t) + 0.35 * std::sin(2 * pi * 2 * f * t) * std::exp(-t * 9)
                    + 0.12 * std::sin(2 * pi * 3.01 * f * t) * std::exp(-t * 14);
                // Notes are added, not assigned, because one still rings when the next starts 0.14
                // s later.
                mixBuffer[start + i] += 0.32 * envelope * tone;
            }
        }
    }
    QByteArray samples;
    samples.reserve(length * 2);
    for (int i = 0; i < length; ++i) {
        const double fadeOut = std::min(1.0, double(length - i) / (sampleRate * 0.05));
        // Clamping keeps the cast within 16 bits: full scale becomes 32000, below the limit of
        // 32767.
        const qint16 v = qint16(std::clamp(mixBuffer[i] * fadeOut, -1.0, 1.0) * 32000);
        // The low byte goes first, as WAV expects: 258 is stored as 2, 1.
        samples.append(char(v & 0xff));
        samples.append(char((v >> 8) & 0xff));
    }
    return wavFile(samples, sampleRate);
}

QByteArray SoundWriter::wavFile(const QByteArray& samples, int rate)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s.writeRawData("RIFF", 4);
    // This size leaves out the first 8 bytes: 4 + 24 + 8 header bytes remain, hence 36.
    s << quint32(36 + samples.size());
    s.writeRawData("WAVEfmt ", 8);
    s << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2)
      << quint16(2) << quint16(16);
    s.writeRawData("data", 4);
    s << quint32(samples.size());
    s.writeRawData(samples.constData(), samples.size());
    return out;
}

bool SoundWriter::write(const QString& path, const QByteArray& wav)
{
    QFile file(path);
    // An existing file is overwritten, and a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size();
}
