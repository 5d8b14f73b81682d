/*
 * Runs a sound player on behalf of another process: commands come in as text lines on one
 * descriptor, and events go out as lines on another. readInput() cuts the bytes into lines, obey()
 * turns each line into a player call, and the player's callbacks report through tell().
 * toldPlaying holds the state last reported, so that only changes are sent. The end of the input
 * is announced with closed().
 */
#include "AlarmSoundHost.h"

#include "AlarmPlayer.h"
#include "AlarmSoundProtocol.h"

#include <QDebug>
#include <QSocketNotifier>
#include <QUrl>

#include <cerrno>
#include <unistd.h>

namespace {

// A command longer than this is not one of ours.
const int LongestLine = 64 * 1024;

} // namespace

AlarmSoundHost::AlarmSoundHost(std::unique_ptr<AlarmPlayer> newPlayer, int input, int output, QObject* parent)
    : QObject(parent)
    , player(std::move(newPlayer))
    , notifier(new QSocketNotifier(input, QSocketNotifier::Read, this))
    , output(output)
{
    connect(notifier, &QSocketNotifier::activated, this, &AlarmSoundHost::readInput);
    // The flag is reset along with the message, so a state change to silence that follows says
    // nothing more.
    player->onFinished = [this] {
        toldPlaying = false;
        tell(AlarmSoundProtocol::Finished);
    };
    // simplified() turns line breaks in the text into spaces; a break would split the event into
    // two lines for the reader.
    player->onError = [this] {
        toldPlaying = false;
        tell(QByteArray(AlarmSoundProtocol::Error) + ' '
             + player->errorString().simplified().toUtf8());
    };
    player->onStateChanged = [this] {
        if (player->isPlaying() == toldPlaying)
            return;
        toldPlaying = player->isPlaying();
        tell(toldPlaying ? AlarmSoundProtocol::Playing : AlarmSoundProtocol::Stopped);
    };
    // Sent last, when the callbacks and the notifier are connected and commands can be obeyed.
    tell(AlarmSoundProtocol::Ready);
}

AlarmSoundHost::~AlarmSoundHost()
{
    // Detached first, so that stopping the player sends no more events.
    player->onFinished = nullptr;
    player->onError = nullptr;
    player->onStateChanged = nullptr;
    player->stop();
}

void AlarmSoundHost::readInput()
{
    char buffer[4096];
    const ssize_t count = ::read(int(notifier->socket()), buffer, sizeof buffer);
    // Nothing was lost: the notifier fires again when there is something to read.
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (count <= 0) {
        // A descriptor at its end stays readable, so the notifier would otherwise fire again and
        // again.
        notifier->setEnabled(false);
        emit closed();
        return;
    }
    pending.append(buffer, int(count));
    // One read may bring several commands or part of one. From "a\nb\nc" the lines a and b are
    // obeyed, and c waits for its line break.
    for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
        const QByteArray line = pending.left(end);
        pending.remove(0, end + 1);
        obey(line);
    }
    if (pending.size() > LongestLine) {
        qWarning() << "Alarm sound command too long; dropped";
        pending.clear();
    }
}

void AlarmSoundHost::obey(const QByteArray& line)
{
    // Only the first space divides the line, so a value may itself contain spaces.
    const int space = line.indexOf(' ');
    const QByteArray word = space < 0 ? line : line.left(space);
    const QByteArray value = space < 0 ? QByteArray() : line.mid(space + 1);
    bool ok = true;
    if (word == AlarmSoundProtocol::Transition) {
        const int ms = value.toInt(&ok);
        if (ok)
            player->setTransitionTime(ms);
    } else if (word == AlarmSoundProtocol::Volume) {
        const double volume = value.toDouble(&ok);
        // The limits belong to the range: 0.0 and 1.0 are accepted, 1.01 is not. The comparisons
        // also refuse a value that is not a number.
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
        // Answered from the event loop, so a program whose loop hangs stays silent, which is what
        // the ping is there to find out.
        tell(AlarmSoundProtocol::Pong);
    } else {
        ok = false;
    }
    if (!ok)
        qWarning() << "Alarm sound command not understood:" << line.left(80);
}

void AlarmSoundHost::tell(const QByteArray& line)
{
    const QByteArray bytes = line + '\n';
    qint64 written = 0;
    // write() may take only part of the bytes: if 4 of 10 are taken, the next round sends the
    // other 6. An interrupted call is simply repeated.
    while (written < bytes.size()) {
        const ssize_t count = ::write(output, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return; // the service is gone; its input closes next
        written += count;
    }
}
