/*
 * Turns lines from the service into calls on the alarm window and sends back what came of them. A
 * line arrives in obey(), which carries out the short commands itself and hands an alarm to
 * ring(). There the words become a task and an alarm, and the number kept in shown goes out again
 * with the user's answer, which ties that answer to its alarm.
 */
#include "AlarmWindowHost.h"

#include "Alarm.h"
#include "AlarmAnswer.h"
#include "AlarmMainWindow.h"
#include "AlarmWidget.h"
#include "AlarmWindowProtocol.h"
#include "LineChannel.h"
#include "Todo.h"

#include <QDateTime>
#include <QDebug>

AlarmWindowHost::AlarmWindowHost(AlarmMainWindow* window, int input, int output, QObject* parent)
    : QObject(parent)
    , window(window)
    , channel(new LineChannel(input, output, "Alarm window line", this))
{
    connect(channel, &LineChannel::lineRead, this, &AlarmWindowHost::obey);
    connect(channel, &LineChannel::closed, this, &AlarmWindowHost::closed);
    connect(window->alarmWidget(), &AlarmWidget::answered, this, [this](int kind) {
        tell(AlarmWindowProtocol::line(
            {AlarmWindowProtocol::Answer, QByteArray::number(shown), AlarmAnswer::word(AlarmAnswer::Kind(kind))}));
    });
    // Told last, when commands and answers are already connected: an alarm sent in reply finds its
    // receiver.
    tell(AlarmWindowProtocol::Ready);
}

AlarmWindowHost::~AlarmWindowHost() = default;

void AlarmWindowHost::obey(const QByteArray& line)
{
    // Even an empty line gives one part, so first() holds. A doubled space gives an empty part and
    // so a wrong count, which refuses the line.
    const QList<QByteArray> parts = line.split(' ');
    const QByteArray& word = parts.first();
    bool ok = true;
    if (word == AlarmWindowProtocol::Alarm && parts.size() == 6) {
        ring(parts);
        return;
    }
    if (word == AlarmWindowProtocol::Waiting && parts.size() == 2) {
        const int waiting = parts.at(1).toInt(&ok);
        ok = ok && waiting >= 0;
        if (ok)
            window->waitingChanged(waiting);
    } else if (word == AlarmWindowProtocol::Stop && parts.size() == 2) {
        const int waitMs = parts.at(1).toInt(&ok);
        ok = ok && waitMs >= 0;
        if (ok) {
            window->alarmWidget()->stopRinging(waitMs);
            tell(AlarmWindowProtocol::Stopped);
        }
    } else if (word == AlarmWindowProtocol::Ping && parts.size() == 1) {
        tell(AlarmWindowProtocol::Pong);
    } else {
        ok = false;
    }
    if (!ok)
        qWarning() << "Alarm window line not understood:" << line.left(80);
}

void AlarmWindowHost::ring(const QList<QByteArray>& parts)
{
    bool numbered = false;
    bool snoozeRead = false;
    bool timeRead = false;
    const int number = parts.at(1).toInt(&numbered);
    const int snooze = parts.at(3).toInt(&snoozeRead);
    const qint64 due = parts.at(4).toLongLong(&timeRead);
    // Checked before anything is made or changed: a bad line leaves the alarm on show and its
    // number as they were.
    if (!numbered || !snoozeRead || !timeRead || (parts.at(2) != "0" && parts.at(2) != "1")) {
        qWarning() << "Alarm window line not understood:" << parts.mid(0, 5);
        return;
    }
    // The task as far as the window needs it: the title the service worked out (fitted
    // already, so the window fits it no further) and the alarm's snooze interval and time.
    auto shownTodo = std::make_unique<Tavix::Todo>(nullptr);
    // Percent-decoding comes first, since it yields the UTF-8 bytes: "%C3%A9" becomes two bytes,
    // then one "é".
    shownTodo->note = QString::fromUtf8(QByteArray::fromPercentEncoding(parts.at(5)));
    auto* shownAlarm = new Tavix::Alarm(nullptr);
    shownAlarm->is_active = true;
    shownAlarm->snooze_interval = snooze;
    shownAlarm->alarm_time = QDateTime::fromSecsSinceEpoch(due, Qt::UTC);
    // Set before the window gets the alarm, so an answer given from within that call already
    // carries the new number.
    shown = number;
    window->alarmSignalReceived(shownTodo.get(), shownAlarm, parts.at(2) == "1");
    // The window rings the new task now: the one it rang before may go.
    todo = std::move(shownTodo);
    tell(AlarmWindowProtocol::line({AlarmWindowProtocol::Shown, QByteArray::number(number)}));
}

void AlarmWindowHost::tell(const QByteArray& line)
{
    channel->tell(line);
}
