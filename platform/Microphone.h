#ifndef TAVIX_MICROPHONE_H
#define TAVIX_MICROPHONE_H

#include <QMediaRecorder>
#include <QObject>
#include <QString>
#include <QUrl>

// Records sound from the device's microphone into a file, with the states, errors and
// signals of QMediaRecorder.
//
// create() decides once per process, at its first call: when the environment variable
// TAVIX_MICROPHONE_WAV names a WAV file (8000 Hz, mono, 16-bit) every microphone plays
// that file's samples in real time, so that tests and machines without a sound card
// record something real; otherwise it is the system's QtMultimedia recorder, from the
// media plug-in (without which every recording fails with a resource error).
class Microphone : public QObject
{
    Q_OBJECT

public:
    static Microphone* create(QObject* parent = nullptr);

    explicit Microphone(QObject* parent = nullptr) : QObject(parent) {}

    // The wanted encoding. The names are taken as wishes: a back end that calls the same
    // thing otherwise (PCM in a WAV container) uses its own names.
    virtual void setEncoding(const QString& codec, const QString& container, int sampleRate,
                             int channelCount, int bitRate) = 0;
    virtual void setOutputLocation(const QUrl& location) = 0;

    virtual QMediaRecorder::State state() const = 0;
    virtual QMediaRecorder::Error error() const = 0;
    virtual QString errorString() const = 0;

public slots:
    virtual void record() = 0;
    virtual void stop() = 0;

signals:
    void stateChanged(QMediaRecorder::State state);
    void errorOccurred(QMediaRecorder::Error error);
};

#endif
