#ifndef TAVIX_SETTINGSLOCK_H
#define TAVIX_SETTINGSLOCK_H

#include <QString>

// The lock QSettings takes beside a settings file ("<file>.lock") each time it writes the
// file. QSettings waits on it with no time limit: on a named pipe, a folder, a device or a
// link there it never returns, and a file that holds no lock keeps it for 30 seconds before
// it is taken for stale. So every write of the settings asks here first.
//
// Nothing at the path: the write goes ahead. A lock file of the user's (one name, small):
// the write waits for its holder at most WaitLimitMs; a lock whose holder is gone, or a
// file that holds no lock and was not written within that time, is stale and cleared, as
// QSettings itself would clear it later. Anything else (a pipe, a folder, a device, a
// socket, a link of any kind, another user's file, a second name of another file, a large
// file) is left as it is and the write is refused: the user is told once while it lasts,
// and once when the settings are saved again (Tavix::FailureNotice). Reading the settings
// takes no lock.
class SettingsLock
{
public:
    static const int WaitLimitMs = 1000;

    explicit SettingsLock(const QString& settingsPath);

    QString path() const { return m_path; }

    // Whether QSettings may write the settings now (and take its lock without waiting on
    // anything but a live writer's lock); see above.
    bool mayWrite();

    // What stands at the lock's path (or at the path of the lock that clears a stale one,
    // "<lock>.rmlock") that no write may wait on, empty when nothing does ("a named pipe is
    // in its place"). Logs nothing, clears nothing.
    QString problem() const;

private:
    QString m_path;
};

#endif
