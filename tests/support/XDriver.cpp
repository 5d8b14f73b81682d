/*
 * Drives X windows by starting a command-line tool for each action, with DISPLAY set in the
 * child's environment only. Text queries and input go through run(), mostly by way of xdotool();
 * grab, closeWindow and tapWhenShown start their own process because they need raw bytes, an exit
 * code or a process that keeps running. The waiting methods repeat such queries until a deadline,
 * and QTest::qWait keeps the test's own events running in between. The display name is the only
 * state, so it must be set before the first action.
 */
#include "XDriver.h"

#include <QDeadlineTimer>
#include <QMap>
#include <QProcess>
#include <QTest>

namespace {

// Limits one tool run, separately from a caller's timeoutMs, so a hanging tool can stretch a short
// wait.
const int ToolTimeoutMs = 60000;
// How long a tap may take to close its window before it is tapped again.
const int TapSettleMs = 400;

} // namespace

XDriver::XDriver(const QString& display)
    : m_display(display)
{
}

void XDriver::setDisplay(const QString& display)
{
    m_display = display;
}

// The exit code is not looked at: a search without a match simply gives its empty output. On a
// timeout the QProcess destructor kills the tool.
QString XDriver::run(const QString& program, const QStringList& arguments) const
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(ToolTimeoutMs) || tool.exitStatus() != QProcess::NormalExit)
        return QString();
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

QString XDriver::xdotool(const QStringList& arguments) const
{
    return run(QStringLiteral("xdotool"), arguments);
}

void XDriver::click(const QString& window, const QPoint& point) const
{
    // With --window the coordinates count from the window's top left corner. Move and click share
    // one xdotool run, so they happen in order.
    xdotool({"mousemove", "--window", window, QString::number(point.x()), QString::number(point.y()), "click", "1"});
}

void XDriver::clickScreen(const QPoint& point) const
{
    xdotool({"mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1"});
}

bool XDriver::isMapped(const QString& window) const
{
    return run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}).contains(QLatin1String("Map State: IsViewable"));
}

QStringList XDriver::shownWindows() const
{
    // The pattern "." matches any class name that is not empty. Skipping empty parts turns empty
    // output into an empty list instead of one empty id.
    return xdotool({"search", "--onlyvisible", "--classname", "."}).split('\n', Qt::SkipEmptyParts);
}

QString XDriver::waitForWindow(const QString& title, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // xdotool matches --name as a regular expression anywhere in the title; the anchors keep
        // "Tasks" from finding "Tasks done". Of several matches the first is taken.
        const QString id = xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"}).section('\n', 0, 0);
        // Tested after the search, so a timeout of 0 still looks once, which tapUntilGone relies
        // on.
        if (!id.isEmpty() || deadline.hasExpired())
            return id;
        QTest::qWait(100);
    }
}

bool XDriver::waitForNoWindow(const QString& title, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (!xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"}).isEmpty()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(100);
    }
    return true;
}

bool XDriver::answerBox(const QString& title, int timeoutMs) const
{
    const QString box = waitForWindow(title, timeoutMs);
    if (box.isEmpty())
        return false;
    // The key press goes to whichever window has the focus, so the box must have it first; --sync
    // waits for that.
    xdotool({"windowfocus", "--sync", box});
    xdotool({"key", "Return"});
    // The full time is granted again here, so the whole call can take about twice timeoutMs.
    return waitForNoWindow(title, timeoutMs);
}

// The list must come from shownWindows() before the action that opens the window, or the new
// window counts as old.
bool XDriver::waitForAnotherWindow(const QStringList& before, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        for (const QString& id : shownWindows()) {
            if (!before.contains(id))
                return true;
        }
        QTest::qWait(50);
    }
    return false;
}

QRect XDriver::geometry(const QString& window) const
{
    QMap<QString, int> values;
    const QStringList lines = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window})
                                  .split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const int equals = line.indexOf(QLatin1Char('='));
        // "WIDTH=800" has its sign at 5 and is stored as WIDTH with 800; lines without a key are
        // skipped.
        if (equals > 0)
            values.insert(line.left(equals), line.mid(equals + 1).toInt());
    }
    // Without a size the query failed, and a null rectangle keeps that apart from a window at 0,0.
    if (!values.contains(QStringLiteral("WIDTH")) || !values.contains(QStringLiteral("HEIGHT")))
        return QRect();
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")), values.value(QStringLiteral("WIDTH")),
                 values.value(QStringLiteral("HEIGHT")));
}

// Bypasses run(), whose text decoding and trimming would damage the PNG bytes.
QImage XDriver::grab(const QString& window) const
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("import"), {"-window", window, "png:-"});
    if (!tool.waitForFinished(ToolTimeoutMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return QImage();
    return QImage::fromData(tool.readAllStandardOutput(), "PNG");
}

bool XDriver::waitForPixel(const QString& window, const QPoint& point,
                           const std::function<bool(const QColor&)>& wanted, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const QImage shown = grab(window);
        // valid() is false for a null image and for a point outside it, so a failed grab is
        // retried until the deadline.
        if (shown.valid(point) && wanted(shown.pixelColor(point)))
            return true;
        if (deadline.hasExpired())
            return false;
        QTest::qWait(100);
    }
}

bool XDriver::closeWindow(const QString& id) const
{
    QProcess closer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    closer.setProcessEnvironment(environment);
    closer.start(QStringLiteral(TAVIX_CLOSE_WINDOW), {id});
    // True means the helper ended with 0, not that the window has gone; waitForNoWindow can tell
    // that.
    return closer.waitForFinished(ToolTimeoutMs) && closer.exitStatus() == QProcess::NormalExit
        && closer.exitCode() == 0;
}

bool XDriver::tapUntilGone(const QString& title, const QPoint& point, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const QString window = waitForWindow(title, 0);
        if (window.isEmpty())
            return true;
        // Checked only before a tap, so the last one still gets its settling time: with 1000 ms, a
        // tap at 800 may be watched until about 1200.
        if (deadline.hasExpired())
            return false;
        xdotool({"windowraise", window, "mousemove", "--window", window, QString::number(point.x()),
                 QString::number(point.y()), "click", "1"});
        if (waitForNoWindow(title, TapSettleMs))
            return true;
    }
}

std::unique_ptr<QProcess> XDriver::tapWhenShown(const QString& title, const QPoint& point) const
{
    auto tapper = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    tapper->setProcessEnvironment(environment);
    tapper->start(QStringLiteral(TAVIX_TAP_WHEN_SHOWN), {title, QString::number(point.x()), QString::number(point.y())});
    if (!tapper->waitForStarted(ToolTimeoutMs))
        return nullptr;
    QDeadlineTimer deadline(ToolTimeoutMs);
    // Blocks until the helper's first line, so the caller can open the window after this returns
    // without missing the tap. A helper that ends early makes waitForReadyRead fail.
    while (!tapper->canReadLine()) {
        if (deadline.hasExpired() || !tapper->waitForReadyRead(int(deadline.remainingTime())))
            return nullptr;
    }
    if (!tapper->readLine().startsWith("watching"))
        return nullptr;
    // The caller must keep this object until the tap is done, as destroying a QProcess kills its
    // program.
    return tapper;
}
