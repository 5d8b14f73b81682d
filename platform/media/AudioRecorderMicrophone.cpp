/*
 * Records sound by passing each request on to one QAudioRecorder, whose state changes and errors
 * come back as the base class's signals. The one piece of logic of its own is fitting the wished
 * codec and container to the names the back end lists. Encoding and output location belong before
 * record(), which starts with whatever was set last.
 */
#include "AudioRecorderMicrophone.h"

#include <QAudioEncoderSettings>
#include <QAudioRecorder>
#include <QDebug>
#include <QVideoEncoderSettings>

AudioRecorderMicrophone::AudioRecorderMicrophone(QObject* parent)
    : Microphone(parent)
    , recorder(new QAudioRecorder(this))
{
    connect(recorder, &QMediaRecorder::stateChanged, this, &Microphone::stateChanged);
    connect(recorder, QOverload<QMediaRecorder::Error>::of(&QMediaRecorder::error), this,
            &Microphone::errorOccurred);
}

QString AudioRecorderMicrophone::pickName(const QString& wish, const QStringList& supported,
                                          const QStringList& alternatives)
{
    if (supported.contains(wish, Qt::CaseInsensitive))
        return wish;
    // The alternatives form the outer loop, so their order decides, not the back end's. With
    // alternatives x-raw, pcm and supported names "audio/pcm", "audio/x-raw", the result is
    // "audio/x-raw" although "audio/pcm" is listed first.
    for (const QString& alternative : alternatives)
        for (const QString& name : supported)
            if (name.contains(alternative, Qt::CaseInsensitive))
                return name;
    // Also reached when the back end lists no names at all; the recorder then gets the wish
    // unchanged.
    return wish;
}

void AudioRecorderMicrophone::setEncoding(const QString& codec, const QString& container,
                                          int sampleRate, int channelCount, int bitRate)
{
    QAudioEncoderSettings settings;
    settings.setCodec(pickName(codec, recorder->supportedAudioCodecs(),
                               {QStringLiteral("x-raw"), QStringLiteral("pcm")}));
    settings.setBitRate(bitRate);
    settings.setSampleRate(sampleRate);
    settings.setChannelCount(channelCount);
    // Constant bit rate makes the encoder aim at the bit rate set above instead of at a quality
    // level.
    settings.setEncodingMode(QMultimedia::ConstantBitRateEncoding);
    const QString format = pickName(container, recorder->supportedContainers(),
                                    {QStringLiteral("x-wav"), QStringLiteral("wav")});
    qDebug() << "Microphone: codec" << settings.codec() << "in" << format;
    // The video settings stay default-constructed because only sound is recorded; the argument is
    // there to reach the container parameter.
    recorder->setEncodingSettings(settings, QVideoEncoderSettings(), format);
}

void AudioRecorderMicrophone::setOutputLocation(const QUrl& location)
{
    recorder->setOutputLocation(location);
}

QMediaRecorder::State AudioRecorderMicrophone::state() const
{
    return recorder->state();
}

QMediaRecorder::Error AudioRecorderMicrophone::error() const
{
    return recorder->error();
}

QString AudioRecorderMicrophone::errorString() const
{
    return recorder->errorString();
}

void AudioRecorderMicrophone::record()
{
    recorder->record();
}

void AudioRecorderMicrophone::stop()
{
    recorder->stop();
}
