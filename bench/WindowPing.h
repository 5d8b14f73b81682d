#ifndef TAVIX_BENCH_WINDOWPING_H
#define TAVIX_BENCH_WINDOWPING_H

#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Asks a program's windows on an X server whether they answer, as a window manager does
// (_NET_WM_PING: Qt's xcb platform answers it from the GUI thread's event loop), every 20 ms
// on a thread of its own, and keeps the longest wait from a ping to its answer. Pings go to a
// shown top-level window of the process once one shows; a ping still unanswered counts until
// it is answered or the probe stops, one sent to a window destroyed meanwhile not at all.
class WindowPing
{
public:
    static constexpr int IntervalMs = 20;

    WindowPing(const QString& display, qint64 pid);
    ~WindowPing();

    // Stops pinging; the figures stay as they are from then on.
    void stop();
    // Milliseconds since the probe started, the clock of sentFromMs.
    double elapsedMs() const;
    // The longest wait of the pings sent from sentFromMs on, and when that ping was sent, in
    // ms; a wait of -1 while no window of the process was pinged then.
    struct Wait
    {
        double ms = -1;
        double sentAtMs = -1;
    };
    Wait longest(double sentFromMs = 0) const;
    // Empty, or why the display could not be used.
    QString errorText() const;

private:
    void run();

    const QString m_display;
    const qint64 m_pid;
    std::atomic<bool> m_stop{false};
    QElapsedTimer m_clock;
    mutable std::mutex m_mutex;
    // Each ping's time sent and its wait, in ns.
    std::vector<std::pair<qint64, qint64>> m_waits;
    QString m_error;
    std::thread m_thread;
};

#endif
