#ifndef TAVIX_GESTURESIMULATOR_H
#define TAVIX_GESTURESIMULATOR_H

#include <QEvent>
#include <QObject>

class QWidget;

// Sends timed synthetic taps, long taps and drags to a widget, so that a help page can
// work the screen it explains. Coordinates are in the target widget's pixels; every
// event goes through Qt's normal delivery to the widget under the point (or to the
// widget holding the mouse grab), so the screen reacts as to a finger.
class GestureSimulator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* target READ target WRITE setTarget NOTIFY targetChanged)

public:
    explicit GestureSimulator(QObject* parent = nullptr);
    ~GestureSimulator() override;

    QObject* target() const;
    void setTarget(QObject* target);

    // Queues one mouse event of the given type at (x, y), due after delay ms.
    void scheduleMouseEvent(int delay, QEvent::Type type, int x, int y);

    // True while a simulated press, move or release is being delivered.
    static bool isSimulatedEvent(QEvent* event);

signals:
    void targetChanged(QObject* target);

public slots:
    void tap(int x, int y);
    void longTap(int x, int y);
    void drag(int x1, int y1, int x2, int y2, int duration);
    void drag(int x1, int y1, int x2, int y2);
    void cancel();

private slots:
    void sendNextEvent();

private:
    class Private;
    Private* const d;
};

#endif
