#ifndef TAVIX_AUDIORECORDERMICROPHONE_H
#define TAVIX_AUDIORECORDERMICROPHONE_H

#include "Microphone.h"

class QAudioRecorder;

// The system's microphone through QtMultimedia's QAudioRecorder.
class AudioRecorderMicrophone : public Microphone
{
    Q_OBJECT

public:
    explicit AudioRecorderMicrophone(QObject* parent = nullptr);

    void setEncoding(const QString& codec, const QString& container, int sampleRate,
                     int channelCount, int bitRate) override;
    void setOutputLocation(const QUrl& location) override;

    QMediaRecorder::State state() const override;
    QMediaRecorder::Error error() const override;
    QString errorString() const override;

    // The back end's name for a wish: the wish itself when the back end knows it, else
    // its first name that contains one of the alternatives; the wish when none does.
    static QString pickName(const QString& wish, const QStringList& supported,
                            const QStringList& alternatives);

public slots:
    void record() override;
    void stop() override;

private:
    QAudioRecorder* recorder;
};

#endif
