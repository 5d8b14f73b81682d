#ifndef TAVIX_ALARMWINDOWHOST_H
#define TAVIX_ALARMWINDOWHOST_H

#include <QByteArray>
#include <QObject>

#include <memory>

class AlarmMainWindow;
class LineChannel;

namespace Tavix {
class Todo;
} // namespace Tavix

// The window program's side of AlarmWindowProtocol: reads the service's lines from the
// input descriptor, rings each alarm in the alarm window (on a task and an alarm of its
// own, made from the line) and writes the user's answers to the output descriptor. An
// unknown or malformed line is logged and skipped. closed() comes when the input ends:
// the service let go of the window, or is gone.
class AlarmWindowHost : public QObject
{
    Q_OBJECT

public:
    AlarmWindowHost(AlarmMainWindow* window, int input, int output, QObject* parent = nullptr);
    ~AlarmWindowHost() override;

signals:
    void closed();

private:
    void obey(const QByteArray& line);
    void ring(const QList<QByteArray>& parts);
    void tell(const QByteArray& line);

    AlarmMainWindow* window;
    LineChannel* channel;
    int shown = 0;
    std::unique_ptr<Tavix::Todo> todo; // with its alarm, which it owns once linked
};

#endif
