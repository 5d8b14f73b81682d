#include "WavFileMicrophone.h"

#include <QDataStream>
#include <QDebug>
#include <QFile>
#include <QTimer>

namespace {

const int PumpIntervalMs = 50;
const int HeaderBytes = 44;

quint32 le32(const QByteArray& bytes, int at)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 le16(const QByteArray& bytes, int at)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + at);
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
    stop();
}

void WavFileMicrophone::setEncoding(const QString&, const QString&, int, int, int)
{
    // The output always has the source's format, which is the recorder's.
}

void WavFileMicrophone::setOutputLocation(const QUrl& location)
{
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
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(channels) << quint32(sampleRate)
        << quint32(sampleRate * blockAlign) << blockAlign << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    return header;
}

QByteArray WavFileMicrophone::readSamples(const QString& path, QString* why)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("cannot open %1: %2").arg(path, in.errorString());
        return QByteArray();
    }
    const QByteArray bytes = in.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        *why = QStringLiteral("%1 is not a WAV file").arg(path);
        return QByteArray();
    }
    bool formatSeen = false;
    for (int at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 length = le32(bytes, at + 4);
        const int body = at + 8;
        if (quint64(body) + length > quint64(bytes.size()) && id != "data")
            break;
        if (id == "fmt " && length >= 16) {
            if (le16(bytes, body) != 1 || le16(bytes, body + 2) != 1
                || le32(bytes, body + 4) != quint32(SampleRate) || le16(bytes, body + 14) != 16) {
                *why = QStringLiteral("%1 is not 8000 Hz mono 16-bit PCM").arg(path);
                return QByteArray();
            }
            formatSeen = true;
        } else if (id == "data" && formatSeen) {
            QByteArray data = bytes.mid(body, int(qMin<quint64>(length, quint64(bytes.size() - body))));
            data.truncate(data.size() & ~1);
            if (data.isEmpty())
                *why = QStringLiteral("%1 holds no samples").arg(path);
            return data;
        }
        at = body + int(length) + int(length & 1);
    }
    *why = QStringLiteral("%1 has no sample data in a known format").arg(path);
    return QByteArray();
}

void WavFileMicrophone::fail(QMediaRecorder::Error code, const QString& text)
{
    qWarning() << "Microphone:" << text;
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
    samples = readSamples(source, &why);
    if (samples.isEmpty()) {
        fail(QMediaRecorder::FormatError, why);
        return;
    }
    file = new QFile(output.toLocalFile(), this);
    if (!output.isLocalFile() || !file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(QMediaRecorder::ResourceError,
             QStringLiteral("cannot write %1: %2").arg(output.toString(), file->errorString()));
        delete file;
        file = nullptr;
        return;
    }
    file->write(wavHeader(SampleRate, 1, 0));
    written = 0;
    clock.start();
    pump->start();
    setState(QMediaRecorder::RecordingState);
}

void WavFileMicrophone::copyDueSamples()
{
    if (!file)
        return;
    const qint64 due = clock.elapsed() * SampleRate / 1000 * 2;
    while (written < due) {
        const int at = int(written % samples.size());
        const int chunk = int(qMin<qint64>(due - written, samples.size() - at));
        file->write(samples.constData() + at, chunk);
        written += chunk;
    }
}

void WavFileMicrophone::stop()
{
    if (current != QMediaRecorder::RecordingState || !file)
        return;
    copyDueSamples();
    pump->stop();
    file->seek(0);
    file->write(wavHeader(SampleRate, 1, quint32(written)));
    file->close();
    delete file;
    file = nullptr;
    setState(QMediaRecorder::StoppedState);
}
