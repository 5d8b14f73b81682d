#include "Microphone.h"

#include "AudioRecorderMicrophone.h"
#include "WavFileMicrophone.h"

#include <QDebug>

Microphone::Microphone(QObject* parent)
    : QObject(parent)
{
}

Microphone* Microphone::create(QObject* parent)
{
    static const QString wavSource = [] {
        const QString source = qEnvironmentVariable("TAVIX_MICROPHONE_WAV");
        if (!source.isEmpty())
            qInfo() << "Microphone: playing the samples of" << source;
        return source;
    }();
    if (!wavSource.isEmpty())
        return new WavFileMicrophone(wavSource, parent);
    return new AudioRecorderMicrophone(parent);
}
