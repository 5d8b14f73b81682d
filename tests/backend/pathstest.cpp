/*
 * Checks where the program puts its local sockets, how it makes the user's files private and which
 * settings file it names. The tests build real folders with chosen modes, owners and links under a
 * temporary home, and point HOME and XDG_RUNTIME_DIR at them before calling Paths. Results are
 * judged by the returned path, by the modes on disk and by the captured log. The environment and
 * the umask belong to the whole process, so a test that changes them has to put them back.
 */
#include "LogCapture.h"
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Tavix;

namespace {

// How a test sets up the runtime folder or the per-user fallback folder.
enum class Folder { Private, OpenToOthers, SharedSticky, OtherUsers, Missing, PlainFile, Link };

// Owner for folders that must not belong to the user running the tests. Giving a folder away takes
// root, so makeFolder fails for this kind under an ordinary account.
const uid_t NobodyId = 65534;

// Makes path into the kind of folder asked for; false when this machine cannot (no root).
bool makeFolder(const QString& path, Folder kind)
{
    const QByteArray bytes = QFile::encodeName(path);
    switch (kind) {
    case Folder::Missing:
        return true;
    case Folder::PlainFile: {
        QFile file(path);
        return file.open(QIODevice::WriteOnly);
    }
    // The target is a private folder of the user's own, so nothing but the link itself can be the
    // reason for a refusal.
    case Folder::Link: {
        const QString target = path + QStringLiteral("-target");
        return QDir().mkpath(target) && ::chmod(QFile::encodeName(target).constData(), 0700) == 0
               && QFile::link(target, path);
    }
    case Folder::Private:
    case Folder::OpenToOthers:
    case Folder::SharedSticky:
    case Folder::OtherUsers:
        break;
    }
    if (!QDir().mkpath(path))
        return false;
    const mode_t mode = kind == Folder::OpenToOthers ? 0777 : kind == Folder::SharedSticky ? 01777 : 0700;
    // Set with chmod after creation, because the mode given to a new folder is cut down by the
    // umask and could not reliably be 0777 or 01777.
    if (::chmod(bytes.constData(), mode) != 0)
        return false;
    return kind != Folder::OtherUsers || ::chown(bytes.constData(), NobodyId, NobodyId) == 0;
}

mode_t modeOf(const QString& path)
{
    // lstat looks at a link itself and not at its target. The mask keeps the sticky bit, so 01777
    // and 0777 stay distinct. A path that does not exist gives 0, which lets a missing folder be
    // compared before and after a call as well.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A home and a runtime folder of the test's own; puts the environment back after.
class SocketFolders
{
public:
    // Must stay the first member: members are initialised in the order of their declaration, and
    // the paths below are built from this folder's path. It also deletes the whole tree at the
    // end.
    QTemporaryDir scratch;
    const QString home = scratch.path() + QStringLiteral("/home");
    // Just a path at this point; a test that needs the runtime folder creates it and sets
    // XDG_RUNTIME_DIR itself.
    const QString runtime = scratch.path() + QStringLiteral("/runtime");
    const QString fallback = home + QStringLiteral("/.tavix/run");

    SocketFolders()
    {
        QDir().mkpath(home);
        qputenv("HOME", QFile::encodeName(home));
    }

    ~SocketFolders()
    {
        qputenv("HOME", savedHome);
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
    }

private:
    // Read by member initialisers, which run before the constructor's body replaces HOME, so the
    // former value is what gets saved.
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
};

} // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template and has to be
// used at global scope.
Q_DECLARE_METATYPE(Folder)

class PathsTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldPutSocketsInAPrivateFolderOfTheUser_data()
    {
        QTest::addColumn<bool>("runtimeSet");
        QTest::addColumn<Folder>("runtimeKind");
        QTest::addColumn<Folder>("fallbackKind");
        QTest::addColumn<QString>("expected"); // "runtime", "fallback" or "" (refused)
        QTest::addColumn<QString>("logged");

        QTest::newRow("private runtime folder") << true << Folder::Private << Folder::Missing << "runtime" << "";
        QTest::newRow("runtime folder open to others is passed over")
            << true << Folder::OpenToOthers << Folder::Missing << "fallback" << "is open to other users (mode 777)";
        QTest::newRow("shared sticky runtime folder is passed over")
            << true << Folder::SharedSticky << Folder::Missing << "fallback" << "is open to other users (mode 1777)";
        QTest::newRow("runtime folder of another user")
            << true << Folder::OtherUsers << Folder::Missing << "fallback" << "belongs to another user";
        QTest::newRow("runtime folder missing") << true << Folder::Missing << Folder::Missing << "fallback"
                                                << "Cannot examine the socket folder";
        QTest::newRow("runtime path is a file") << true << Folder::PlainFile << Folder::Missing << "fallback"
                                                << "is not a folder";
        QTest::newRow("no runtime folder: fallback made") << false << Folder::Missing << Folder::Missing
                                                          << "fallback" << "";
        // The fallback folder is the program's own, so a mode that is too open is repaired and
        // logged, while a runtime folder with the same mode is passed over untouched.
        QTest::newRow("fallback open to others is made private")
            << false << Folder::Missing << Folder::OpenToOthers << "fallback" << "was open to other users";
        // With no runtime folder set and the fallback refused, no place is left, so the expected
        // path is empty.
        QTest::newRow("fallback of another user is refused")
            << false << Folder::Missing << Folder::OtherUsers << "" << "No private folder for local sockets";
        QTest::newRow("fallback that is a link is refused")
            << false << Folder::Missing << Folder::Link << "" << "No private folder for local sockets";
        QTest::newRow("fallback that is a file is refused")
            << false << Folder::Missing << Folder::PlainFile << "" << "No private folder for local sockets";
    }

    void shouldPutSocketsInAPrivateFolderOfTheUser()
    {
        QFETCH(bool, runtimeSet);
        QFETCH(Folder, runtimeKind);
        QFETCH(Folder, fallbackKind);
        QFETCH(QString, expected);
        QFETCH(QString, logged);
        SocketFolders folders;
        // The parent of the fallback folder exists with mode 700 in every row, so the rows differ
        // only in the two folders under test.
        QDir().mkpath(folders.home + QStringLiteral("/.tavix"));
        ::chmod(QFile::encodeName(folders.home + QStringLiteral("/.tavix")).constData(), 0700);
        if (!makeFolder(folders.runtime, runtimeKind) || !makeFolder(folders.fallback, fallbackKind))
            QSKIP("Needs root to give a folder to another user");
        // An empty value stands for a runtime folder that is not set.
        qputenv("XDG_RUNTIME_DIR", runtimeSet ? QFile::encodeName(folders.runtime) : QByteArray());
        const mode_t runtimeMode = modeOf(folders.runtime);
        // Starts capturing after the setup, so the log holds what socketPath itself reports.
        LogCapture log;

        const QString path = Paths::socketPath(QStringLiteral("TavixLocalService"));
        // A runtime folder the program did not make is never changed.
        QCOMPARE(modeOf(folders.runtime), runtimeMode);

        const QString folder = expected == QLatin1String("runtime")    ? folders.runtime
                               : expected == QLatin1String("fallback") ? folders.fallback
                                                                       : QString();
        QCOMPARE(path, folder.isEmpty() ? QString() : folder + QStringLiteral("/TavixLocalService"));
        if (!folder.isEmpty())
            QCOMPARE(modeOf(folder), mode_t(0700));
        // A row without expected text demands complete silence: the normal cases must not log
        // anything.
        if (logged.isEmpty())
            QVERIFY2(log.lines().isEmpty(), qPrintable(log.plainLines().join('\n')));
        else
            QVERIFY2(log.contains(logged), qPrintable(log.plainLines().join('\n')));
    }

    void shouldLeaveAFolderOfAnotherUserAsItIs()
    {
        SocketFolders folders;
        // Only root gets past this point, which is also why the mode can still be changed after
        // the folder has been given away.
        if (!makeFolder(folders.runtime, Folder::OtherUsers))
            QSKIP("Needs root to give a folder to another user");
        ::chmod(QFile::encodeName(folders.runtime).constData(), 0777);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folders.runtime));
        LogCapture log;

        // Neither the fallback folder nor its parent exists yet, so socketPath has to create both.
        QCOMPARE(Paths::socketPath(QStringLiteral("TavixLocalService")),
                 folders.fallback + QStringLiteral("/TavixLocalService"));
        QCOMPARE(modeOf(folders.runtime), mode_t(0777));
    }

    // Under a permissive umask the per-user folder and files are made private, and the
    // existing ones the user owns are tightened once.
    void shouldKeepTheUsersFilesPrivateWhateverTheUmask()
    {
        SocketFolders folders;
        // Under 022 new files come out as 0666 & ~022 = 0644 and new folders as 0755, both
        // readable by others. The former mask is kept to be put back at the end.
        const mode_t saved = ::umask(022);
        const QString data = folders.home + QStringLiteral("/.tavix");
        QVERIFY(QDir().mkpath(data + QStringLiteral("/attachments")));
        ::chmod(QFile::encodeName(data).constData(), 0755);
        QFile old(data + QStringLiteral("/tavix_db.sqlite"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        QCOMPARE(modeOf(old.fileName()), mode_t(0644));
        const QString link = data + QStringLiteral("/shared-link");
        // The link is made before its target exists, which a symbolic link allows; the target
        // folder follows below.
        QVERIFY(QFile::link(folders.runtime, link));
        // A second name of a file of the user's elsewhere.
        QFile notes(folders.home + QStringLiteral("/notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();
        // Both names share one inode, so a chmod through the name in the data folder would also
        // change notes.txt outside it.
        QCOMPARE(::link(QFile::encodeName(notes.fileName()).constData(),
                        QFile::encodeName(data + QStringLiteral("/hard-link")).constData()), 0);
        QVERIFY(QDir().mkpath(folders.runtime));
        ::chmod(QFile::encodeName(folders.runtime).constData(), 01777);
        LogCapture log;

        Paths::keepUserFilesPrivate();

        QCOMPARE(modeOf(data), mode_t(0700));
        QCOMPARE(modeOf(data + QStringLiteral("/attachments")), mode_t(0700));
        QCOMPARE(modeOf(old.fileName()), mode_t(0600));
        QCOMPARE(modeOf(folders.runtime), mode_t(01777)); // reached through a link: not ours
        QCOMPARE(modeOf(notes.fileName()), mode_t(0644)); // its other name is elsewhere
        QVERIFY(log.contains(QStringLiteral("Made %1 private (mode 600, was 644)").arg(old.fileName())));
        // Created after the call, with no chmod: 0666 can only come out as 0600 if the call also
        // left a stricter umask in force for the process. The new folder below shows the same with
        // 0700.
        QFile fresh(data + QStringLiteral("/banner.log"));
        QVERIFY(fresh.open(QIODevice::WriteOnly));
        fresh.close();
        QCOMPARE(modeOf(fresh.fileName()), mode_t(0600));
        QVERIFY(QDir().mkpath(folders.home + QStringLiteral("/.config/Dravmoor")));
        QCOMPARE(modeOf(folders.home + QStringLiteral("/.config/Dravmoor")), mode_t(0700));

        const int lines = log.lines().size();
        Paths::keepUserFilesPrivate();
        QCOMPARE(log.lines().size(), lines); // nothing left to tighten, nothing logged
        ::umask(saved);
    }

    // Named without opening the file (a pipe there would hang the program), where
    // QSettings keeps it.
    void shouldNameTheSettingsFileWhereQSettingsKeepsIt()
    {
        const QString expected = QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Dravmoor"),
                                           QStringLiteral("Tavix"))
                                     .fileName();
        // Both paths are worked out under the same environment, so the test holds wherever the
        // home or configuration folder of the machine lies.
        QCOMPARE(Paths::settingsFile(), expected);
    }
};

QTEST_GUILESS_MAIN(PathsTest)
#include "pathstest.moc"
