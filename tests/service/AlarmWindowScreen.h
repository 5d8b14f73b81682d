#ifndef TAVIX_TEST_ALARMWINDOWSCREEN_H
#define TAVIX_TEST_ALARMWINDOWSCREEN_H

#include "XDriver.h"
#include "XServer.h"

#include <QPoint>
#include <QString>

// A private X server for the alarm window's program that an AlarmWindowProcess of the test
// starts, as the service does, and the user's hands on it. While it lives the programs the
// test starts show there; the test's own widgets stay offscreen.
class AlarmWindowScreen
{
public:
    // The middles of the window's round buttons, from left to right.
    static constexpr QPoint Later{145, 250};
    static constexpr QPoint Done{655, 250};
    static constexpr int Timeout = 60000;

    bool start()
    {
        const QString display = m_xvfb.start();
        if (display.isEmpty())
            return false;
        m_x.setDisplay(display);
        qputenv("DISPLAY", display.toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    }
    ~AlarmWindowScreen() { qputenv("QT_QPA_PLATFORM", "offscreen"); }

    const XDriver& x() const { return m_x; }
    // Waits for the window to show, then taps a button of it until it goes (one just shown
    // lets its first taps pass); true when it went.
    bool answer(const QPoint& button) const
    {
        return !m_x.waitForWindow(QStringLiteral("Tavix Alarm"), Timeout).isEmpty()
               && m_x.tapUntilGone(QStringLiteral("Tavix Alarm"), button, Timeout);
    }

private:
    XServer m_xvfb;
    XDriver m_x;
};

#endif
