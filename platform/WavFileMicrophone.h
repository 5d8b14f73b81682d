#ifndef TAVIX_WAVFILEMICROPHONE_H
#define TAVIX_WAVFILEMICROPHONE_H

#include "Microphone.h"

#include <QByteArray>
#include <QElapsedTimer>

class QFile;
class QIODevice;
class QTimer;

// A microphone that "hears" the samples of a WAV file (8000 Hz, mono, 16-bit PCM): while
// it records it copies them to the output file at real-time pace, from the start again
// when they run out, and stop() completes the file's WAV header. A source of another
// format, or an output that cannot be written, is reported as an error like the
// system's recorder does.
class WavFileMicrophone : public Microphone
{
    Q_OBJECT

public:
    static constexpr int SampleRate = 8000;

    explicit WavFileMicrophone(const QString& sourceFile, QObject* parent = nullptr);
    ~WavFileMicrophone() override;

    void setEncoding(const QString& codec, const QString& container, int sampleRate,
                     int channelCount, int bitRate) override;
    void setOutputLocation(const QUrl& location) override;

    QMediaRecorder::State state() const override;
    QMediaRecorder::Error error() const override;
    QString errorString() const override;

    // The 44-byte header of a PCM WAV file holding dataBytes of 16-bit samples.
    static QByteArray wavHeader(int sampleRate, int channels, quint32 dataBytes);
    // Where the samples of a WAV file of this microphone's format lie in it: length 0
    // (with the reason in *why) when the file is not one. A chunk that claims more bytes
    // than are left ends the search, logged; a data chunk cut short gives what is there.
    struct SampleSpan
    {
        qint64 offset = 0;
        qint64 length = 0;
    };
    static SampleSpan findSamples(QIODevice& in, const QString& name, QString* why);
    // The sample bytes of a WAV file of this microphone's format, read whole (at most
    // MaximumReadBytes); empty (with the reason in *why) when the file is not one.
    static constexpr qint64 MaximumReadBytes = 256 * 1024 * 1024;
    static QByteArray readSamples(const QString& path, QString* why);

public slots:
    void record() override;
    void stop() override;

private slots:
    void copyDueSamples();

private:
    void fail(QMediaRecorder::Error code, const QString& text);
    void setState(QMediaRecorder::State next);

    QString source;
    QUrl output;
    SampleSpan samples;
    QFile* sourceFile = nullptr; // the source, read as the samples fall due
    QFile* file = nullptr;
    QTimer* pump;
    QElapsedTimer clock;
    qint64 written = 0; // bytes of samples written to the output
    QMediaRecorder::State current = QMediaRecorder::StoppedState;
    QMediaRecorder::Error lastError = QMediaRecorder::NoError;
    QString lastErrorText;
};

#endif
