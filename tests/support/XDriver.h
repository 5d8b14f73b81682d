#ifndef TAVIX_TEST_XDRIVER_H
#define TAVIX_TEST_XDRIVER_H

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QProcess;

// A user's hands on the windows of a private X server: clicks and keys through xdotool,
// windows found by their exact title, and a window asked to close the way a window
// manager's close button does.
class XDriver
{
public:
    explicit XDriver(const QString& display = QString());
    void setDisplay(const QString& display);

    // Runs xdotool with the arguments; its output without the last line break.
    QString xdotool(const QStringList& arguments) const;
    // Clicks the left button at a point of a window.
    void click(const QString& window, const QPoint& point) const;
    // Clicks the left button at a point of the screen.
    void clickScreen(const QPoint& point) const;
    // Runs an X tool (xwininfo, xprop ...) on this display: its output, trimmed; empty when
    // it does not end normally in time.
    QString run(const QString& program, const QStringList& arguments) const;
    // Whether the X server shows the window (xwininfo's "IsViewable").
    bool isMapped(const QString& window) const;

    QStringList shownWindows() const;
    // The id of the shown window with this exact title once it shows, or empty when it
    // does not within the time.
    QString waitForWindow(const QString& title, int timeoutMs) const;
    bool waitForNoWindow(const QString& title, int timeoutMs) const;
    // Waits until a window shows that was not among the given ones (a menu, a dialog).
    bool waitForAnotherWindow(const QStringList& before, int timeoutMs) const;
    bool closeWindow(const QString& id) const;
    // Raises the shown window with this exact title and taps a point of it, again while it
    // stays (a window that has just shown lets its first taps pass), until it has gone; true
    // when it went within the time.
    bool tapUntilGone(const QString& title, const QPoint& point, int timeoutMs) const;
    // Taps a point of the window with this exact title the moment it is mapped, as a finger
    // already on its way does; the tap's process, watching once this returns (null when it
    // could not start). For a desktop without a window manager.
    std::unique_ptr<QProcess> tapWhenShown(const QString& title, const QPoint& point) const;
    // Answers the message box with this title with its default button once it shows, and
    // waits until it has gone.
    bool answerBox(const QString& title, int timeoutMs) const;

    // Where a window stands on the screen, as the X server has it; null when unknown.
    QRect geometry(const QString& window) const;
    // What a window shows now, read from the X server; null when it cannot be read.
    QImage grab(const QString& window) const;
    // Waits until the pixel at a point of a window has a wanted colour (a popup painted
    // over it, a page drawn); false when it does not within the time.
    bool waitForPixel(const QString& window, const QPoint& point, const std::function<bool(const QColor&)>& wanted,
                      int timeoutMs) const;

private:
    QString m_display;
};

#endif
