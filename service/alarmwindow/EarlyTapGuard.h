#ifndef TAVIX_EARLYTAPGUARD_H
#define TAVIX_EARLYTAPGUARD_H

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QWindow;

// Keeps a window that opens under the user's finger from taking the tap meant for the
// window below: a press that comes while the window has been on the screen for less than
// QuietMs, and everything of that press up to its release, never reaches the window; nor
// does the rest of a press that began before the window showed. The guard watches the
// native window itself, where each real input event arrives once.
class EarlyTapGuard : public QObject
{
    Q_OBJECT

public:
    static constexpr int QuietMs = 500;

    explicit EarlyTapGuard(QObject* parent = nullptr);

    // Guards this native window (again after it was made anew).
    void watch(QWindow* window);
    // The window shows something new under the finger: its quiet time starts over.
    void restart();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isQuiet() const;

    QPointer<QWindow> window;
    QElapsedTimer shown;
    // Whether the press now held down was let through.
    bool passing = false;
};

#endif
