/*
 * Accepts every call but never leaves the stopped state; the first record() turns its error from
 * none to a resource error.
 */
#include "NoMicrophone.h"

NoMicrophone::NoMicrophone(QObject* parent) : Microphone(parent)
{
}

void NoMicrophone::setEncoding(const QString&, const QString&, int, int, int)
{
}

void NoMicrophone::setOutputLocation(const QUrl&)
{
}

QMediaRecorder::State NoMicrophone::state() const
{
    return QMediaRecorder::StoppedState;
}

QMediaRecorder::Error NoMicrophone::error() const
{
    return failed ? QMediaRecorder::ResourceError : QMediaRecorder::NoError;
}

QString NoMicrophone::errorString() const
{
    return failed ? tr("the media module is not installed") : QString();
}

void NoMicrophone::record()
{
    // Set before the signal, so that slots reading error() or errorString() already see the
    // failure.
    failed = true;
    emit errorOccurred(QMediaRecorder::ResourceError);
}

void NoMicrophone::stop()
{
}
