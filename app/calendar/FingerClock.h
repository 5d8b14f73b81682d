#ifndef FINGERCLOCK_H
#define FINGERCLOCK_H

#include <QElapsedTimer>
#include <QObject>

class QMouseEvent;

// The times of a finger's press, moves and release, from which a flick's speed is read:
// the times the display gave them, so that a program that hears a drag late, or all at
// once, still keeps the finger's pace. A list shown in a scene hears the events its proxy
// makes, which carry no time; the time then comes from the event the scene's view heard,
// which the clock notes as it passes through the program. A press that comes without a
// time begins a drag on the clock's own time.
class FingerClock : public QObject
{
    Q_OBJECT

public:
    explicit FingerClock(QObject* parent = nullptr);

    // The time of a press, which begins a drag.
    qint64 press(const QMouseEvent* event);
    // The time of a move or the release of the drag begun by the last press.
    qint64 time(const QMouseEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The display's time of the event in delivery, or 0 if it has none.
    qint64 displayTime(const QMouseEvent* event);

    QElapsedTimer m_clock;
    bool m_displayTimes = false;
    qint64 m_last = 0;
    // The last display time seen passing through the program, not yet taken.
    qint64 m_seen = 0;
    bool m_fresh = false;
};

#endif
