#include "Microphone.h"

#include "MediaKit.h"
#include "MediaModule.h"
#include "NoMicrophone.h"
#include "WavFileMicrophone.h"

#include <QDebug>

Microphone* Microphone::create(QObject* parent)
{
    // Read once, so changing the variable after the first call has no effect.
    static const QString wavSource = [] {
        const QString source = qEnvironmentVariable("TAVIX_MICROPHONE_WAV");
        if (!source.isEmpty())
            qInfo() << "Microphone: playing the samples of" << source;
        return source;
    }();
    if (!wavSource.isEmpty())
        return new WavFileMicrophone(wavSource, parent);
    // Without the media plug-in (logged) every recording fails and says why.
    if (MediaKit* media = MediaModule::kit())
        return media->createMicrophone(parent);
    return new NoMicrophone(parent);
}
