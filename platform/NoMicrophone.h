#ifndef TAVIX_NOMICROPHONE_H
#define TAVIX_NOMICROPHONE_H

#include "Microphone.h"

// The microphone when the media plug-in cannot be loaded: every recording fails at once
// with a resource error that says why.
class NoMicrophone : public Microphone
{
    Q_OBJECT

public:
    explicit NoMicrophone(QObject* parent = nullptr);

    void setEncoding(const QString& codec, const QString& container, int sampleRate,
                     int channelCount, int bitRate) override;
    void setOutputLocation(const QUrl& location) override;

    QMediaRecorder::State state() const override;
    QMediaRecorder::Error error() const override;
    QString errorString() const override;

public slots:
    void record() override;
    void stop() override;

private:
    bool failed = false;
};

#endif
