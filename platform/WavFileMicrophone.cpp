/*
 * Plays a WAV file as a microphone by copying its samples to the output as fast as they would have
 * been spoken. record() finds the samples with findSamples(), writes a header that claims no data
 * and starts a clock and a timer. Each timer tick runs copyDueSamples(), which compares the time
 * passed with the bytes written so far and copies the difference. stop() copies the last of it and
 * writes the header again with the final count, so a recording is complete only after stop().
 * readSamples() shares the same search but needs no recording.
 */
#include "WavFileMicrophone.h"

#include "UserFile.h"

#include <QDataStream>
#include <QDebug>
#include <QFile>
#include <QTimer>

#include <cstring>

namespace {

const int PumpIntervalMs = 50;
const int ChunkHeaderBytes = 8;
const int FormatBytes = 16;

// Builds the value byte by byte, so neither the machine's byte order nor the alignment of the
// pointer matters: 40 1F 00 00 gives 0x1F40, which is 8000. The bytes go through uchar because a
// plain char may be signed, and one from 0x80 up would then spread its sign over the higher bytes.
quint32 le32(const char* bytes)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 le16(const char* bytes)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes);
    return quint16(p[0] | p[1] << 8);
}

} // namespace

WavFileMicrophone::WavFileMicrophone(const QString& sourceFile, QObject* parent)
    : Microphone(parent)
    , source(sourceFile)
    , pump(new QTimer(this))
{
    pump->setInterval(PumpIntervalMs);
    connect(pump, &QTimer::timeout, this, &WavFileMicrophone::copyDueSamples);
}

WavFileMicrophone::~WavFileMicrophone()
{
    // A recording still running gets its final header here, and stateChanged is then emitted
    // during destruction.
    stop();
}

void WavFileMicrophone::setEncoding(const QString&, const QString&, int, int, int)
{
    // The output always has the source's format, which is the recorder's.
}

void WavFileMicrophone::setOutputLocation(const QUrl& location)
{
    // Read only by record(), so a change during a recording counts from the next one.
    output = location;
}

QMediaRecorder::State WavFileMicrophone::state() const
{
    return current;
}

QMediaRecorder::Error WavFileMicrophone::error() const
{
    return lastError;
}

QString WavFileMicrophone::errorString() const
{
    return lastErrorText;
}

QByteArray WavFileMicrophone::wavHeader(int sampleRate, int channels, quint32 dataBytes)
{
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint16 blockAlign = quint16(channels * 2);
    // Raw, because the stream's << for a char pointer would put a length before the text.
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes of tag and size: 44 - 8 = 36, plus the samples.
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    // The casts set the width of each field in the file, so a changed type would shift all that
    // follows.
    out << quint32(16) << quint16(1) << quint16(channels) << quint32(sampleRate)
        << quint32(sampleRate * blockAlign) << blockAlign << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    return header;
}

WavFileMicrophone::SampleSpan WavFileMicrophone::findSamples(QIODevice& in, const QString& name, QString* why)
{
    // Only chunk headers and the format are read: the samples stay in the file however
    // large it is, and every size a header claims is checked against the bytes left.
    const quint64 total = quint64(qMax<qint64>(0, in.size()));
    char riff[12];
    if (!in.seek(0) || in.read(riff, 12) != 12 || memcmp(riff, "RIFF", 4) != 0 || memcmp(riff + 8, "WAVE", 4) != 0) {
        *why = QStringLiteral("%1 is not a WAV file").arg(name);
        return {};
    }
    bool formatSeen = false;
    quint64 at = 12;
    while (at + ChunkHeaderBytes <= total) {
        char header[ChunkHeaderBytes];
        if (!in.seek(qint64(at)) || in.read(header, ChunkHeaderBytes) != ChunkHeaderBytes)
            break;
        const QByteArray id(header, 4);
        const quint64 length = le32(header + 4);
        const quint64 body = at + ChunkHeaderBytes;
        // Cannot wrap below zero: the loop condition has made sure that the chunk header fits.
        const quint64 left = total - body;
        // A data chunk ahead of the format is passed over like an unknown one.
        if (id == "data" && formatSeen) {
            // A recording cut short keeps the samples that were written.
            if (length > left)
                qWarning("Microphone: %s: the data chunk at byte %llu claims %llu bytes, %llu are there; using those",
                         qPrintable(name), at, length, left);
            // Rounded down to whole 16-bit samples: 7 bytes count as 6, and a single byte as none.
            const qint64 bytes = qint64(qMin(length, left) & ~quint64(1));
            if (bytes == 0) {
                *why = QStringLiteral("%1 holds no samples").arg(name);
                return {};
            }
            return {qint64(body), bytes};
        }
        if (length > left) {
            qWarning("Microphone: %s: the chunk \"%s\" at byte %llu claims %llu bytes, only %llu are left; reading stops there",
                     qPrintable(name), qPrintable(QString::fromLatin1(id.toPercentEncoding())), at, length, left);
            break;
        }
        if (id == "fmt " && length >= FormatBytes) {
            char format[FormatBytes];
            if (in.read(format, FormatBytes) != FormatBytes)
                break;
            if (le16(format) != 1 || le16(format + 2) != 1 || le32(format + 4) != quint32(SampleRate)
                || le16(format + 14) != 16) {
                *why = QStringLiteral("%1 is not 8000 Hz mono 16-bit PCM").arg(name);
                return {};
            }
            formatSeen = true;
        }
        // Chunks start at even offsets, so an odd length has a padding byte after it: a body at 20
        // with length 5 leads to 26. The 64-bit sum cannot overflow from a 32-bit length.
        at = body + length + (length & 1);
    }
    *why = QStringLiteral("%1 has no sample data in a known format").arg(name);
    return {};
}

QByteArray WavFileMicrophone::readSamples(const QString& path, QString* why)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("cannot open %1: %2").arg(path, in.errorString());
        return QByteArray();
    }
    const SampleSpan span = findSamples(in, path, why);
    // For an empty span findSamples() has already given the reason; only the size limit needs its
    // own.
    if (span.length <= 0 || span.length > MaximumReadBytes) {
        if (span.length > MaximumReadBytes)
            *why = QStringLiteral("%1 holds more samples than can be read at once").arg(path);
        return QByteArray();
    }
    in.seek(span.offset);
    return in.read(span.length);
}

void WavFileMicrophone::fail(QMediaRecorder::Error code, const QString& text)
{
    qWarning() << "Microphone:" << text;
    // Stored before the signal, so that a slot can ask error() and errorString(). The recording
    // state is left as it is.
    lastError = code;
    lastErrorText = text;
    emit errorOccurred(code);
}

void WavFileMicrophone::setState(QMediaRecorder::State next)
{
    if (current == next)
        return;
    current = next;
    emit stateChanged(current);
}

void WavFileMicrophone::record()
{
    if (current == QMediaRecorder::RecordingState)
        return;
    lastError = QMediaRecorder::NoError;
    lastErrorText.clear();
    QString why;
    auto* in = new QFile(source, this);
    if (!in->open(QIODevice::ReadOnly)) {
        fail(QMediaRecorder::FormatError, QStringLiteral("cannot open %1: %2").arg(source, in->errorString()));
        delete in;
        return;
    }
    samples = findSamples(*in, source, &why);
    if (samples.length <= 0) {
        fail(QMediaRecorder::FormatError, why);
        delete in;
        return;
    }
    sourceFile = in;
    file = new QFile(this);
    // Only into the user's own regular file: a pipe, a folder or a link elsewhere at the
    // path is left as it is.
    Tavix::UserFile target(output.toLocalFile());
    if (!output.isLocalFile() || target.openForWriting(file) != Tavix::UserFile::Status::Ok) {
        fail(QMediaRecorder::ResourceError,
             QStringLiteral("cannot write %1: %2")
                 .arg(output.toString(), output.isLocalFile() ? target.problem() : QStringLiteral("not a local file")));
        delete file;
        file = nullptr;
        delete sourceFile;
        sourceFile = nullptr;
        return;
    }
    // Holds the place of the final header, which has the same length.
    file->write(wavHeader(SampleRate, 1, 0));
    written = 0;
    clock.start();
    pump->start();
    // Last, so that a slot which calls stop() at once finds the files and the clock ready.
    setState(QMediaRecorder::RecordingState);
}

void WavFileMicrophone::copyDueSamples()
{
    if (!file)
        return;
    // Taken from the clock, not from a count of ticks, so a late tick catches up. After 50 ms, 50
    // * 8000 / 1000 = 400 samples are due, which is 800 bytes.
    const qint64 due = clock.elapsed() * SampleRate / 1000 * 2;
    const qint64 CopyBytes = 64 * 1024;
    while (written < due) {
        // The place in the source, which starts over at its end: with 1000 bytes of samples and
        // 2400 written, copying goes on at 400 and takes at most 600 before the next round begins
        // at 0.
        const qint64 at = written % samples.length;
        const qint64 chunk = qMin(qMin(due - written, samples.length - at), CopyBytes);
        const QByteArray bytes = sourceFile->seek(samples.offset + at) ? sourceFile->read(chunk) : QByteArray();
        if (bytes.isEmpty()) {
            // The source shrank under us: what was recorded stays, stop() completes it.
            pump->stop();
            fail(QMediaRecorder::ResourceError, QStringLiteral("cannot read %1").arg(source));
            return;
        }
        file->write(bytes);
        written += bytes.size();
    }
}

void WavFileMicrophone::stop()
{
    if (current != QMediaRecorder::RecordingState || !file)
        return;
    // Adds what fell due since the last tick; it must come before the header, which needs the
    // final count.
    copyDueSamples();
    pump->stop();
    file->seek(0);
    file->write(wavHeader(SampleRate, 1, quint32(written)));
    file->close();
    delete file;
    file = nullptr;
    delete sourceFile;
    sourceFile = nullptr;
    // Announced once the file is closed, so that a listener can open the finished recording.
    setState(QMediaRecorder::StoppedState);
}
