// The service follows its files through one system watch: every change of a followed file
// or folder is told to whoever follows it, and all the service's followers together hold
// one inotify instance of the user's few.
#include "AddressBookFile.h"
#include "FileWatch.h"
#include "LocalService.h"
#include "Paths.h"
#include "ServiceSettings.h"
#include "StoreWatch.h"
#include "SystemTimeWatcher.h"
#include "WakeProbe.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// A change is told within this; generous for a loaded machine.
const int TellTimeoutMs = 20000;

bool writeFile(const QString& path, const QByteArray& text, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    return file.open(mode) && file.write(text) == text.size();
}

// The target of each descriptor's link, read as it is ("anon_inode:inotify").
int inotifyLinks()
{
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[256] = {};
        const QByteArray link = QFile::encodeName(fds.filePath(fd));
        if (::readlink(link.constData(), target, sizeof target - 1) > 0 && qstrcmp(target, "anon_inode:inotify") == 0)
            ++count;
    }
    return count;
}

} // namespace

class FileWatchTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldTellOfEveryChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("toldForFolder");
        QTest::addColumn<bool>("toldForFile");
        QTest::addColumn<bool>("fileStillFollowed");
        // A write into a file, or a change of its mode, is the file's own: the folder's
        // followers are not woken for it.
        QTest::newRow("file written in place") << "append" << false << true << true;
        QTest::newRow("file replaced by a rename") << "replace" << true << true << false;
        QTest::newRow("file removed") << "remove" << true << true << false;
        QTest::newRow("file's mode changed") << "mode" << false << true << true;
        QTest::newRow("another file made in the folder") << "other" << true << false << true;
    }

    void shouldTellOfEveryChange()
    {
        QFETCH(QString, change);
        QFETCH(bool, toldForFolder);
        QFETCH(bool, toldForFile);
        QFETCH(bool, fileStillFollowed);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("settings.conf"));
        QVERIFY(writeFile(file, "[General]\n"));
        FileWatch watch;
        // Another follower of the same file, as the service has several.
        FileWatch other;
        QVERIFY(watch.addPath(folder.path()));
        QVERIFY(watch.addPath(file));
        QVERIFY(other.addPath(file));
        QSignalSpy told(&watch, &FileWatch::changed);
        QSignalSpy otherTold(&other, &FileWatch::changed);

        if (change == "append") {
            QVERIFY(writeFile(file, "A=1\n", QIODevice::Append));
        } else if (change == "replace") {
            QSaveFile replacement(file);
            QVERIFY(replacement.open(QIODevice::WriteOnly));
            replacement.write("[General]\nA=2\n");
            QVERIFY(replacement.commit());
        } else if (change == "remove") {
            QVERIFY(QFile::remove(file));
        } else if (change == "mode") {
            QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner));
        } else {
            QVERIFY(writeFile(folder.filePath(QStringLiteral("other")), "x"));
        }
        const QString expected = toldForFolder ? folder.path() : file;
        QTRY_VERIFY_WITH_TIMEOUT(told.contains({expected}), TellTimeoutMs);
        // Whatever else comes of the same change arrives with it.
        QTest::qWait(200);
        QCOMPARE(told.contains({folder.path()}), toldForFolder);
        QCOMPARE(told.contains({file}), toldForFile);
        QCOMPARE(otherTold.contains({file}), toldForFile);
        QCOMPARE(watch.watches(file), fileStillFollowed);
        QCOMPARE(other.watches(file), fileStillFollowed);
        QVERIFY(watch.watches(folder.path()));

        // A file that took the place of the followed one is followed once added again.
        if (!fileStillFollowed && QFile::exists(file)) {
            QVERIFY(watch.addPath(file));
            told.clear();
            QVERIFY(writeFile(file, "B=3\n", QIODevice::Append));
            QTRY_VERIFY_WITH_TIMEOUT(told.contains({file}), TellTimeoutMs);
        }
    }

    void shouldStopTellingOnceRemoved()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("book.vcf"));
        QVERIFY(writeFile(file, "BEGIN:VCARD\r\n"));
        FileWatch watch;
        FileWatch other;
        QVERIFY(watch.addPath(file));
        QVERIFY(other.addPath(file));
        watch.removePath(file);
        QSignalSpy told(&watch, &FileWatch::changed);
        QSignalSpy otherTold(&other, &FileWatch::changed);
        QVERIFY(writeFile(file, "END:VCARD\r\n", QIODevice::Append));
        // The other follower still hears of it.
        QTRY_VERIFY_WITH_TIMEOUT(!otherTold.isEmpty(), TellTimeoutMs);
        QTest::qWait(200);
        QVERIFY(told.isEmpty());
        QVERIFY(!watch.watches(file));
    }

    void shouldFollowEveryFileOfTheServiceWithOneSystemWatch()
    {
        QDir().mkpath(Tavix::Paths::userDataDir());
        QDir().mkpath(QFileInfo(Tavix::Paths::settingsFile()).absolutePath());
        QVERIFY(writeFile(Tavix::Paths::settingsFile(), "[General]\nEnableDaemon=true\n"));
        QVERIFY(writeFile(Tavix::Paths::addressBookFile(), "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna\r\nEND:VCARD\r\n"));
        QVERIFY(writeFile(Tavix::Paths::databaseFile(), QByteArray()));
        const int before = inotifyLinks();
        // The checker's and the alarm window's settings, the address book, the zone's folder,
        // the store and the command socket.
        ServiceSettings checkerSettings;
        ServiceSettings windowSettings;
        AddressBookFile book(Tavix::Paths::addressBookFile());
        SystemTimeWatcher timeWatcher;
        StoreWatch store(Tavix::Paths::databaseFile());
        LocalService commands;
        QVERIFY(commands.start(QStringLiteral("TavixFileWatchTest")));
        QVERIFY(inotifyLinks() - before <= 1);
        // And each of them still hears of its file.
        QSignalSpy settingsChanged(&windowSettings, &ServiceSettings::changed);
        QSignalSpy bookReloaded(&book, &AddressBookFile::reloaded);
        QTRY_VERIFY_WITH_TIMEOUT(!bookReloaded.isEmpty(), TellTimeoutMs);
        bookReloaded.clear();
        QVERIFY(writeFile(Tavix::Paths::settingsFile(), "[General]\nEnableDaemon=false\n"));
        QVERIFY(writeFile(Tavix::Paths::addressBookFile(), "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bert\r\nEND:VCARD\r\n",
                          QIODevice::Append));
        QTRY_VERIFY_WITH_TIMEOUT(!settingsChanged.isEmpty(), TellTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!bookReloaded.isEmpty(), TellTimeoutMs);
        QVERIFY(!windowSettings.flag(ServiceSettings::EnableDaemonKey, true));
    }

    // Beside the service, the main program writes files of its own into the folders the
    // service follows: only the service's own files wake it.
    void shouldWakeTheServiceOnlyForItsOwnFiles_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("wakes");
        QTest::newRow("a log appended beside the store") << "~/.tavix/banner.log" << false;
        QTest::newRow("a file of its own beside the settings") << "settings folder/Other.conf" << false;
        QTest::newRow("the store") << "store" << true;
        QTest::newRow("the settings") << "settings" << true;
        QTest::newRow("the address book") << "address book" << true;
    }

    void shouldWakeTheServiceOnlyForItsOwnFiles()
    {
        QFETCH(QString, written);
        QFETCH(bool, wakes);
        QDir().mkpath(Tavix::Paths::userDataDir());
        QDir().mkpath(QFileInfo(Tavix::Paths::settingsFile()).absolutePath());
        const QString settingsFolder = QFileInfo(Tavix::Paths::settingsFile()).absolutePath();
        const QMap<QString, QString> paths{
            {QStringLiteral("~/.tavix/banner.log"), Tavix::Paths::userDataDir() + QStringLiteral("/banner.log")},
            {QStringLiteral("settings folder/Other.conf"), settingsFolder + QStringLiteral("/Other.conf")},
            {QStringLiteral("store"), Tavix::Paths::databaseFile()},
            {QStringLiteral("settings"), Tavix::Paths::settingsFile()},
            {QStringLiteral("address book"), Tavix::Paths::addressBookFile()},
        };
        // Every file is there before the service starts: each write below is one in place.
        QVERIFY(writeFile(Tavix::Paths::settingsFile(), "[General]\nEnableDaemon=true\n"));
        for (const QString& path : paths)
            QVERIFY(writeFile(path, "\n", QIODevice::Append));
        ServiceSettings settings;
        AddressBookFile book(Tavix::Paths::addressBookFile());
        SystemTimeWatcher timeWatcher;
        StoreWatch store(Tavix::Paths::databaseFile());
        QSignalSpy storeChanged(&store, &StoreWatch::changed);
        QTest::qWait(200);
        QCoreApplication::processEvents();
        QVERIFY(!WakeProbe::fileChangeWaiting());

        QVERIFY(writeFile(paths.value(written), "more\n", QIODevice::Append));
        QCOMPARE(WakeProbe::fileChangeWaiting(), wakes);
        if (written == QLatin1String("store"))
            QTRY_VERIFY_WITH_TIMEOUT(!storeChanged.isEmpty(), TellTimeoutMs);
    }
};

QTEST_GUILESS_MAIN(FileWatchTest)
#include "filewatchtest.moc"
