#ifndef TAVIX_PATHS_H
#define TAVIX_PATHS_H

#include <QString>

namespace Tavix {

// The one place that knows where installed and per-user files live.
//
// Installed data lies under the share folder, "/usr/share" unless the environment
// variable TAVIX_SHARE_DIR names another (the tests and an uninstalled build do).
// Per-user data lies in ".tavix" under the home directory, which follows HOME.
class Paths
{
public:
    static QString shareDir();
    static QString homeDir();
    static QString userDataDir();       // ~/.tavix
    static QString databaseFile();      // ~/.tavix/tavix_db.sqlite
    // Lock files in ~/.tavix: the one of the process whose pool holds the whole store,
    // and the one of the running background service.
    static QString poolOwnerLockFile();     // ~/.tavix/tavix_db.owner.lock
    static QString daemonLockFile();        // ~/.tavix/TavixDaemon.lock
    static QString daemonStateFile();       // ~/.tavix/TavixDaemon.state
    static QString databaseSetupScript(); // <share>/tavix-backend/db//tavix_lite_db.sql
    static QString pluginDir();         // <share>/tavix/plugins
    static QString addressBookFile();   // ~/.tavix/contacts.vcf, the user's address book
    static QString installedBackgroundsDir(); // <share>/tavix/backgrounds

    // The installed programs, in "/usr/bin" unless the environment variable TAVIX_BIN_DIR
    // names another folder (the tests and an uninstalled build do).
    static QString mainProgram();       // /usr/bin/Tavix
    static QString daemonProgram();     // /usr/bin/TavixDaemon

    // Per-user defaults of the settings store.
    static QString settingsDatabaseFile();  // ~/.tavix/todoDB
    static QString syncCertificateFile();   // ~/.tavix/cert
    static QString alarmSoundFile();        // ~/.tavix/ring-ring.ogg
    // The voice recorder's one recording file.
    static QString recordingFile();         // ~/.tavix/tavix_recording.wav
    // The sound file that speech writes and plays, in the user's runtime folder.
    static QString speechFile();            // $XDG_RUNTIME_DIR/flite.wav

    // A file of the kernel's device tree, given by its absolute path ("/sys/..."). The
    // environment variable TAVIX_SYSFS_ROOT names a folder that stands for "/sys"'s
    // root instead (tests point it at a temporary folder).
    static QString systemFile(const QString& absolutePath);

    // The full path of the local socket of the given name ("TavixLocalService"): in the
    // user's runtime folder ($XDG_RUNTIME_DIR), else in "run" under ~/.tavix (made with
    // mode 0700). A folder must belong to the user: one open to others is made private,
    // one of another user (or a link, for ~/.tavix/run) is refused, logged. Empty when
    // no sound folder is left. Every program that listens or connects asks here.
    static QString socketPath(const QString& name);

    // A file named relative to the home directory; relative starts with a slash.
    static QString homeFile(const QString& relative);

    // Tests may point the share folder elsewhere for one process; empty restores the default.
    static void setShareDirOverride(const QString& dir);
};

} // namespace Tavix

#endif
