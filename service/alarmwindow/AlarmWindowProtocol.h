#ifndef TAVIX_ALARMWINDOWPROTOCOL_H
#define TAVIX_ALARMWINDOWPROTOCOL_H

// The lines between the service (AlarmWindowProcess) and the alarm window's program
// tavix-alarmwindow (AlarmWindowHost): one command or event a line, words parted by single
// spaces. The program reads its standard input and writes its standard output, and ends
// when its input closes.
#include <QByteArray>

#include <initializer_list>

namespace AlarmWindowProtocol {

// A line of these words, without its end.
inline QByteArray line(std::initializer_list<QByteArray> words)
{
    QByteArray text;
    for (const QByteArray& word : words) {
        if (!text.isEmpty())
            text += ' ';
        text += word;
    }
    return text;
}

// To the window.
// "alarm <show> <last 0|1> <snooze interval s> <alarm time, s since the epoch> <title>":
// rings an alarm, numbered by the service; the title is percent-encoded.
inline constexpr char Alarm[] = "alarm";
inline constexpr char Waiting[] = "waiting"; // how many alarms wait behind the one shown
inline constexpr char Stop[] = "stop";       // "stop <ms>": ends sound and vibration at once
inline constexpr char Ping[] = "ping";       // answered with Pong: the window is alive

// From the window.
inline constexpr char Ready[] = "ready";     // once, when it can show alarms
inline constexpr char Shown[] = "shown";     // "shown <show>"
inline constexpr char Answer[] = "answer";   // "answer <show> <AlarmAnswer word>"
inline constexpr char Stopped[] = "stopped"; // after Stop, once the ringing has ended
inline constexpr char Pong[] = "pong";

} // namespace AlarmWindowProtocol

#endif
