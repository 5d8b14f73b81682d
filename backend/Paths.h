#ifndef TAVIX_PATHS_H
#define TAVIX_PATHS_H

#include <QString>

namespace Tavix {

// The one place that knows where installed and per-user files live.
//
// Installed data lies under the share folder, "/usr/share" unless the environment
// variable TAVIX_SHARE_DIR names another (the tests and an uninstalled build do). A copy
// installed under another prefix finds its own: a program in <prefix>/bin, or a helper
// program in <prefix>/share/tavix/lib, uses <prefix>/share when it holds tavix/lib.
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
    // The program's own shared libraries and the plug-ins it loads on first use.
    static QString libraryDir();        // <share>/tavix/lib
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
    // user's runtime folder ($XDG_RUNTIME_DIR) when it is the user's own and private,
    // else in "run" under ~/.tavix (made with mode 0700). A runtime folder open to others
    // or of another user is left as it is (logged once); the fallback folder, which is
    // ours, is made private when it is open to others, and refused (logged) when it is a
    // link or another user's. Empty when no sound folder is left. Every program that
    // listens or connects asks here.
    static QString socketPath(const QString& name);

    // The settings file of the main program, the service and the launcher
    // (QSettings, native format, user scope, "Dravmoor", "Tavix").
    static QString settingsFile();

    // Makes folder (and its missing parents) with mode 0700; an existing one of the user
    // that others may enter is made private, logged. False when it cannot be made.
    static bool makePrivateFolder(const QString& folder);
    // Keeps the user's files private whatever the umask: from here on the process makes
    // folders 0700 and files 0600, and the per-user data folder with everything in it,
    // the settings file and its folder lose the access of others where the user owns
    // them (each file logged once, when it is changed). Each program calls it at start.
    static void keepUserFilesPrivate();

    // A file named relative to the home directory; relative starts with a slash.
    static QString homeFile(const QString& relative);

    // Tests may point the share folder elsewhere for one process; empty restores the default.
    static void setShareDirOverride(const QString& dir);
};

} // namespace Tavix

#endif
