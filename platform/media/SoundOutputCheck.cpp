#include "SoundOutputCheck.h"

#include <QAudioDeviceInfo>
#include <QObject>

QString SoundOutputCheck::problem()
{
    if (qEnvironmentVariable("PHONON_GST_AUDIOSINK") == QLatin1String("fake"))
        return QString();
    if (!QAudioDeviceInfo::defaultOutputDevice().isNull())
        return QString();
    // Without a sound server the list may hold a nameless entry that plays nowhere.
    const QList<QAudioDeviceInfo> outputs = QAudioDeviceInfo::availableDevices(QAudio::AudioOutput);
    for (const QAudioDeviceInfo& output : outputs) {
        if (!output.isNull() && !output.deviceName().isEmpty())
            return QString();
    }
    return QObject::tr("this device has no sound output");
}
