/*
 * Turns command lines into player calls, and player callbacks into event lines. The channel hands
 * each line to obey(), while the callbacks set in the constructor write through tell().
 * toldPlaying holds the last state told, so a change that leaves it the same writes nothing.
 */
#include "AlarmSoundHost.h"

#include "AlarmPlayer.h"
#include "AlarmSoundProtocol.h"
#include "LineChannel.h"

#include <QDebug>
#include <QUrl>

AlarmSoundHost::AlarmSoundHost(std::unique_ptr<AlarmPlayer> newPlayer, int input, int output, QObject* parent)
    : QObject(parent)
    , player(std::move(newPlayer))
    , channel(new LineChannel(input, output, "Alarm sound command", this))
{
    connect(channel, &LineChannel::lineRead, this, &AlarmSoundHost::obey);
    connect(channel, &LineChannel::closed, this, &AlarmSoundHost::closed);
    player->onFinished = [this] {
        // Finished already says that the sound is over: with the flag cleared, a following change
        // to not playing adds no Stopped.
        toldPlaying = false;
        tell(AlarmSoundProtocol::Finished);
    };
    player->onError = [this] {
        toldPlaying = false;
        // simplified() turns line breaks into spaces; one left in the words would split the event
        // in two.
        tell(QByteArray(AlarmSoundProtocol::Error) + ' '
             + player->errorString().simplified().toUtf8());
    };
    player->onStateChanged = [this] {
        if (player->isPlaying() == toldPlaying)
            return;
        toldPlaying = player->isPlaying();
        tell(toldPlaying ? AlarmSoundProtocol::Playing : AlarmSoundProtocol::Stopped);
    };
    tell(AlarmSoundProtocol::Ready);
}

AlarmSoundHost::~AlarmSoundHost()
{
    // Cleared before stop(), which could otherwise call back into an object that is being
    // destroyed.
    player->onFinished = nullptr;
    player->onError = nullptr;
    player->onStateChanged = nullptr;
    player->stop();
}

void AlarmSoundHost::obey(const QByteArray& line)
{
    const int space = line.indexOf(' ');
    const QByteArray word = space < 0 ? line : line.left(space);
    // "volume 0.5" splits at index 6 into "volume" and "0.5"; "stop" has no space and leaves the
    // value empty.
    const QByteArray value = space < 0 ? QByteArray() : line.mid(space + 1);
    bool ok = true;
    if (word == AlarmSoundProtocol::Transition) {
        const int ms = value.toInt(&ok);
        if (ok)
            player->setTransitionTime(ms);
    } else if (word == AlarmSoundProtocol::Volume) {
        const double volume = value.toDouble(&ok);
        ok = ok && volume >= 0.0 && volume <= 1.0;
        if (ok)
            player->setVolume(volume);
    } else if (word == AlarmSoundProtocol::Ringtone) {
        player->playRingtone();
    } else if (word == AlarmSoundProtocol::File) {
        const QUrl url = QUrl::fromEncoded(value, QUrl::StrictMode);
        ok = url.isValid() && url.isLocalFile();
        if (ok)
            player->play(url);
    } else if (word == AlarmSoundProtocol::Stop) {
        player->stop();
    } else if (word == AlarmSoundProtocol::Ping) {
        tell(AlarmSoundProtocol::Pong);
    } else {
        ok = false;
    }
    if (!ok)
        qWarning() << "Alarm sound command not understood:" << line.left(80);
}

void AlarmSoundHost::tell(const QByteArray& line)
{
    channel->tell(line);
}
