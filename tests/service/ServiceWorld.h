#ifndef TAVIX_TEST_SERVICEWORLD_H
#define TAVIX_TEST_SERVICEWORLD_H

#include "InstalledPrograms.h"
#include "ProgramRun.h"
#include "ProgramUser.h"
#include "XDriver.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <csignal>
#include <memory>
#include <vector>

// The installed main program and service of one user on a private X server, on a clock
// that starts at a chosen instant and runs on; a jump moves it forward for every program
// started after it (the programs were off meanwhile). Runs that are killed are reaped, so
// that their locks are free for the next start; what is left goes with the object.
class ServiceWorld
{
public:
    static constexpr int StartTimeoutMs = 60000;

    ServiceWorld(const InstalledPrograms& programs, const ProgramUser& user, const QString& display,
                 const QDateTime& start)
        : m_programs(programs)
        , m_user(user)
        , m_display(display)
        , m_start(start)
        , m_x(display)
    {
        QSettings settings(user.settingsFile(), QSettings::IniFormat);
        settings.setValue("EnableDaemon", true);
        settings.setValue("AlarmSoundType", 2);
        m_elapsed.start();
    }

    QDateTime now() const { return m_start.addMSecs(m_elapsed.elapsed() + m_skipMs); }
    // Moves the clock forward to the instant, when it is not there yet.
    void jumpTo(const QDateTime& instant) { m_skipMs += qMax<qint64>(0, now().msecsTo(instant)); }
    void jump(int seconds) { m_skipMs += qint64(seconds) * 1000; }
    const XDriver& x() const { return m_x; }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = m_user.environment(m_programs);
        environment.insert("TAVIX_CLOCK_START", now().toString(Qt::ISODateWithMs));
        environment.insert("TAVIX_ALARM_PASS_MS", "1000");
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("DISPLAY", m_display);
        return environment;
    }

    ProgramRun* startTavix()
    {
        m_tavix = start("Tavix");
        return m_tavix;
    }
    ProgramRun* startService()
    {
        m_service = start("TavixDaemon");
        return m_service;
    }

    // Whether the last started program of its kind is up (or gave way to another); for the
    // service, whichever started it holds the lock by then.
    bool tavixReady() { return !m_tavix || ready(m_tavix, "Home shown with "); }
    bool serviceReady()
    {
        return !m_service || (ready(m_service, "TavixDaemon is running.") && m_user.servicePid() > 0);
    }

    void killTavix()
    {
        if (m_tavix && m_tavix->process.state() != QProcess::NotRunning) {
            m_tavix->signal(SIGKILL);
            m_tavix->waitForEnd(StartTimeoutMs);
            ++m_kills;
        }
        m_tavix = nullptr;
    }

    // The service that holds the lock, whoever started it.
    bool killService()
    {
        const qint64 pid = m_user.servicePid();
        if (pid <= 0)
            return false;
        ::kill(pid_t(pid), SIGKILL);
        ++m_kills;
        for (const auto& run : m_runs) {
            if (run->process.processId() == pid)
                run->waitForEnd(StartTimeoutMs);
        }
        return QTest::qWaitFor([&] { return !ProgramUser::isAlive(pid); }, StartTimeoutMs);
    }

    int kills() const { return m_kills; }

    // The output of every run so far, for failure messages.
    QString logs()
    {
        QString text;
        for (const auto& run : m_runs)
            text += QStringLiteral("--- %1\n%2\n").arg(run->process.program(), run->log().right(1500));
        return text;
    }

    // The alarm window when it shows, else empty.
    QString alarmWindow() const { return m_x.waitForWindow("Tavix Alarm", 0); }

    // The middle of one of the alarm window's buttons: Later, Disable or Done, from left to
    // right.
    static QPoint buttonMiddle(int button)
    {
        static const QPoint Middles[] = {{145, 250}, {400, 250}, {655, 250}};
        return Middles[button];
    }

    // Brings the alarm window up and taps one of its buttons once; true when a window was
    // there.
    bool tap(const QString& window, int button) const
    {
        const QPoint middle = buttonMiddle(button);
        return !window.isEmpty()
               && !m_x.xdotool({"windowraise", window, "mousemove", "--window", window, QString::number(middle.x()),
                                QString::number(middle.y()), "click", "1"})
                       .contains("failed");
    }

    // Answers the alarm that rings with one of its buttons: taps it until the window goes
    // (its first moment lets taps pass); true when it went.
    bool answer(int button) const { return m_x.tapUntilGone("Tavix Alarm", buttonMiddle(button), StartTimeoutMs); }

private:
    static bool ready(ProgramRun* run, const char* line)
    {
        return run->process.state() == QProcess::NotRunning || run->log().contains(QLatin1String(line));
    }

    ProgramRun* start(const QString& name)
    {
        m_runs.push_back(std::make_unique<ProgramRun>(m_programs.program(name), environment()));
        return m_runs.back().get();
    }

    const InstalledPrograms& m_programs;
    const ProgramUser& m_user;
    QString m_display;
    QDateTime m_start;
    QElapsedTimer m_elapsed;
    qint64 m_skipMs = 0;
    XDriver m_x;
    int m_kills = 0;
    ProgramRun* m_tavix = nullptr;
    ProgramRun* m_service = nullptr;
    std::vector<std::unique_ptr<ProgramRun>> m_runs;
};

#endif
