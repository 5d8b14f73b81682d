/*
 * Checks file access that accepts only regular files of the current user, reached directly or
 * through a link, against real files, folders, links and pipes in a temporary folder. The tests
 * set up one kind of thing at a path, run the operations on it and compare status, bytes and log
 * lines. Where access is refused, a fingerprint taken before and after proves that nothing on disk
 * changed. The log is captured only after the set-up, and a repeated refusal is expected to be
 * logged just once. It needs a POSIX system for pipes, owners and modes.
 */
#include "LogCapture.h"
#include "UserFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using Tavix::UserFile;

namespace {

// Small enough that one byte more is cheap to write. Old and New are 10 bytes each, so both fit
// together, and a mix-up shows in the bytes and not in the size.
const qint64 Limit = 64;
const QByteArray Old("old bytes\n");
const QByteArray New("new bytes\n");
// A user that owns no file of the test's.
const uid_t OtherUser = 65534;

// What a path holds as the system sees it: kind, owner, mode and bytes, both of the path
// itself and of what it leads to.
QString fingerprint(const QString& path)
{
    // lstat describes the path itself and stat what it leads to. For a link to a missing file stat
    // fails, and the text ends after the link's own part.
    struct stat link = {};
    struct stat end = {};
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &link) != 0)
        return QStringLiteral("missing");
    // The inode number is included so that a file replaced by another with the same bytes still
    // shows as a change.
    QString text = QStringLiteral("%1 %2 %3").arg(link.st_mode, 0, 8).arg(link.st_uid).arg(link.st_ino);
    if (::stat(name.constData(), &end) == 0) {
        text += QStringLiteral(" -> %1 %2 %3").arg(end.st_mode, 0, 8).arg(end.st_uid).arg(end.st_ino);
        // Only regular files are opened, because opening a named pipe for reading would block
        // until a writer came.
        if (S_ISREG(end.st_mode)) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                text += QLatin1Char(' ') + QString::fromLatin1(file.readAll().toHex());
        }
    }
    return text;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    // Replaces what the file held. The data reaches the disk file when the QFile is closed at the
    // end of the function, so callers can look at it at once.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// How long the given number of whole roads over the user's own regular file take: read,
// read in steps, write. Whatever stands at a path, its road costs no more than these.
qint64 ordinaryRoadsMs(const QString& path, int rounds)
{
    QElapsedTimer spent;
    spent.start();
    for (int round = 0; round < rounds; ++round) {
        // A new object for each round, so nothing one object remembers makes the later rounds
        // cheaper. Each round ends by writing Old, which leaves the same bytes for the next.
        UserFile file(path, Limit);
        QByteArray read;
        file.read(&read);
        QFile opened;
        if (file.open(&opened) == UserFile::Status::Ok)
            opened.readAll();
        opened.close();
        file.write(Old);
    }
    return spent.elapsed();
}

} // namespace

class UserFileTest : public QObject
{
    Q_OBJECT

private slots:
    // The kind decides what is built at the path, and logged is the part of the log line that
    // gives the reason. It is empty for usable rows, where no line may appear at all.
    void shouldReadAndWriteOnlyTheUsersRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("logged");
        QTest::newRow("regular file") << "file" << true << "";
        QTest::newRow("link to own file") << "link-own" << true << "";
        QTest::newRow("link to missing file") << "link-missing" << false << "a link to a missing file";
        QTest::newRow("link to another user's file") << "link-other" << false << "a link to a file of another user";
        QTest::newRow("link to pipe") << "link-fifo" << false << "a link to a named pipe";
        QTest::newRow("folder") << "folder" << false << "a folder is in its place";
        QTest::newRow("pipe") << "fifo" << false << "a named pipe is in its place";
        QTest::newRow("above the limit") << "large" << false << "above the limit of 64";
    }

    void shouldReadAndWriteOnlyTheUsersRegularFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, usable);
        QFETCH(QString, logged);
        QTemporaryDir dir;
        const QString path = dir.filePath("state");
        // The target sits in a folder of its own, so that temporary files left beside the link and
        // beside its target can be counted apart.
        const QString elsewhere = dir.filePath("elsewhere/target");
        QVERIFY(QDir().mkpath(dir.filePath("elsewhere")));
        const QByteArray fifoName = QFile::encodeName(kind == "fifo" ? path : elsewhere);
        if (kind == "file") {
            QVERIFY(writeFile(path, Old));
        } else if (kind == "large") {
            // 65 bytes, the smallest size that is over the limit.
            QVERIFY(writeFile(path, QByteArray(Limit + 1, 'x')));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "fifo" || kind == "link-fifo") {
            QCOMPARE(::mkfifo(fifoName.constData(), 0600), 0);
        } else if (kind == "link-own" || kind == "link-other") {
            QVERIFY(writeFile(elsewhere, Old));
            // Changing the owner takes root, so for an ordinary user this row is skipped and not
            // failed.
            if (kind == "link-other" && ::chown(QFile::encodeName(elsewhere).constData(), OtherUser, OtherUser) != 0)
                QSKIP("giving a file to another user takes root");
        }
        // For link-missing nothing was created at the target, so this makes a dangling link.
        if (kind.startsWith("link"))
            QVERIFY(QFile::link(elsewhere, path));
        const QString before = fingerprint(path) + " | " + fingerprint(elsewhere);
        QVERIFY(writeFile(dir.filePath("ordinary"), Old));
        // Measured in the same folder just before, so the bound follows the speed of the machine
        // and disk. The file is removed again to leave only what the row set up.
        const qint64 ordinaryMs = ordinaryRoadsMs(dir.filePath("ordinary"), 20);
        QFile::remove(dir.filePath("ordinary"));

        LogCapture log;
        QElapsedTimer spent;
        spent.start();
        UserFile file(path, Limit);
        QByteArray read;
        const UserFile::Status readStatus = file.read(&read);
        // A reader that goes through the file in steps gets the same file or nothing.
        QFile opened;
        const UserFile::Status openStatus = file.open(&opened);
        const QByteArray streamed = opened.isOpen() ? opened.readAll() : QByteArray();
        opened.close();
        // Comes after both reads, since they expect the old bytes.
        const UserFile::Status writeStatus = file.write(New);
        // One pass over the path may take as long as 20 ordinary ones. The extra millisecond is
        // for timers that count whole milliseconds, where the ordinary rounds may come out as 0.
        // Waiting for the other end of a pipe would break the bound.
        QVERIFY2(spent.elapsed() <= ordinaryMs + 1,
                 qPrintable(QStringLiteral("%1 ms against %2 ms for 20 ordinary roads").arg(spent.elapsed()).arg(ordinaryMs)));

        if (usable) {
            QCOMPARE(readStatus, UserFile::Status::Ok);
            QCOMPARE(read, Old);
            QCOMPARE(openStatus, UserFile::Status::Ok);
            QCOMPARE(streamed, Old);
            QCOMPARE(writeStatus, UserFile::Status::Ok);
            // Written through the link: the link stays, its end holds the new bytes, private.
            const QString written = kind == "link-own" ? elsewhere : path;
            QCOMPARE(QFileInfo(path).isSymLink(), kind == "link-own");
            QFile result(written);
            QVERIFY(result.open(QIODevice::ReadOnly));
            QCOMPARE(result.readAll(), New);
            // In Qt's permission flags 0x0070 covers the group and 0x0007 all others, so the mask
            // must leave nothing.
            QCOMPARE(result.permissions() & 0x0077, QFileDevice::Permissions());
            QVERIFY(log.plainLines().isEmpty());
            // A write through the link must leave just the target in its folder, without a
            // temporary file beside it.
            QCOMPARE(QDir(dir.filePath("elsewhere")).entryList(QDir::Files).size(), kind == "link-own" ? 1 : 0);
        } else {
            // Reading tells a file that is too large from one of the wrong kind. Writing refuses
            // both, so a file above the limit is not replaced even by data that would fit.
            QCOMPARE(readStatus, kind == "large" ? UserFile::Status::TooLarge : UserFile::Status::Refused);
            QVERIFY(read.isEmpty());
            QCOMPARE(openStatus, readStatus);
            QVERIFY(streamed.isEmpty());
            QCOMPARE(writeStatus, UserFile::Status::Refused);
            QCOMPARE(fingerprint(path) + " | " + fingerprint(elsewhere), before);
            const QStringList lines = log.plainLines();
            // read() and open() were both turned down, yet they share one line. The chained
            // filters require the path, the action and the reason in that same line.
            QCOMPARE(lines.filter(path).filter("is not read").filter(logged).size(), 1);
            QCOMPARE(lines.filter(path).filter("is not written").filter(logged).size(), 1);
            // Once while it lasts.
            file.write(New);
            QCOMPARE(log.plainLines().size(), lines.size());
        }
        // System makes the listing include pipes and dangling links. The file itself is named
        // "state" without a dot, so only a leftover such as "state.AbC123" could match.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).filter("state.").size(), 0);
    }

    // The ways in steps (a log's append, a recording's writer) and the removal take the
    // user's own regular file and leave anything else as it is.
    void shouldAppendOpenAndRemoveOnlyTheUsersRegularFiles_data()
    {
        // Here an empty place counts as usable, since append() creates the file.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("usable");
        QTest::newRow("nothing") << "none" << true;
        QTest::newRow("regular file") << "file" << true;
        QTest::newRow("link to own file") << "link-own" << true;
        QTest::newRow("link to missing file") << "link-missing" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("pipe") << "fifo" << false;
    }

    void shouldAppendOpenAndRemoveOnlyTheUsersRegularFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, usable);
        QTemporaryDir dir;
        const QString path = dir.filePath("log");
        const QString elsewhere = dir.filePath("target");
        if (kind == "file")
            QVERIFY(writeFile(path, Old));
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(path));
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        if (kind == "link-own")
            QVERIFY(writeFile(elsewhere, Old));
        if (kind.startsWith("link"))
            QVERIFY(QFile::link(elsewhere, path));
        // What append() has to keep in front of the new bytes: 10 bytes for an existing file, none
        // where it creates one.
        const QByteArray before = kind == "file" || kind == "link-own" ? Old : QByteArray();
        const QString node = fingerprint(path) + " | " + fingerprint(elsewhere);

        LogCapture log;
        UserFile file(path, Limit);
        const UserFile::Status appended = file.append(New);
        if (!usable) {
            QCOMPARE(appended, UserFile::Status::Refused);
            QFile opened;
            QCOMPARE(file.openForWriting(&opened), UserFile::Status::Refused);
            QVERIFY(!opened.isOpen());
            QCOMPARE(file.remove(), UserFile::Status::Refused);
            QCOMPARE(fingerprint(path) + " | " + fingerprint(elsewhere), node);
            const QStringList lines = log.plainLines().filter(path);
            // append() and openForWriting() share one notice, while the removal has its own.
            QCOMPARE(lines.filter("is not written").size(), 1);
            QCOMPARE(lines.filter("is not removed").size(), 1);
            return;
        }
        QCOMPARE(appended, UserFile::Status::Ok);
        QByteArray read;
        QCOMPARE(file.read(&read), UserFile::Status::Ok);
        QCOMPARE(read, before + New);
        // Beyond the limit nothing of the data is added.
        QCOMPARE(file.append(QByteArray(Limit, 'x')), UserFile::Status::Refused);
        QCOMPARE(file.read(&read), UserFile::Status::Ok);
        QCOMPARE(read, before + New);

        QFile opened;
        QCOMPARE(file.openForWriting(&opened), UserFile::Status::Ok);
        // Opening for writing empties the file at once, before the first write.
        QCOMPARE(opened.size(), qint64(0));
        QCOMPARE(opened.write(Old), qint64(Old.size()));
        opened.close();
        QCOMPARE(file.read(&read), UserFile::Status::Ok);
        QCOMPARE(read, Old);
        QCOMPARE(QFileInfo(kind == "link-own" ? elsewhere : path).permissions() & 0x0077, QFileDevice::Permissions());

        QCOMPARE(file.remove(), UserFile::Status::Ok);
        // exists() follows links and is false for a dangling one, so isSymLink() is needed to
        // prove that the link itself is gone.
        QVERIFY(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink());
        QCOMPARE(file.remove(), UserFile::Status::Missing);
        // The one line comes from the append above the limit; removing a file that is already
        // missing logs nothing.
        QCOMPARE(log.plainLines().filter(path).size(), 1);
        QCOMPARE(log.plainLines().filter(path).filter("would grow above the limit").size(), 1);
    }

    void shouldReadNothingAndWriteAFileWhereNoneIs()
    {
        QTemporaryDir dir;
        UserFile file(dir.filePath("state"));
        // Filled beforehand to show that read() clears the buffer when there is no file, so a
        // caller can't take old content for the file's.
        QByteArray read("stale");
        QCOMPARE(file.read(&read), UserFile::Status::Missing);
        QVERIFY(read.isEmpty());
        QCOMPARE(file.write(New), UserFile::Status::Ok);
        QCOMPARE(file.read(&read), UserFile::Status::Ok);
        QCOMPARE(read, New);
    }

    // What a killed writer left beside the file goes; nothing else does.
    void shouldRemoveOnlyTheLeftoversOfCutWrites()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("state");
        QVERIFY(writeFile(path, Old));
        // A leftover is named after the file, with a dot and exactly six letters or digits. These
        // miss that by length ("damaged" and "AbC1234" have seven, "abc" three) or by belonging to
        // another file.
        const QStringList kept = {"state.damaged", "state.abc", "other.AbC123", "state.AbC1234"};
        for (const QString& name : kept)
            QVERIFY(writeFile(dir.filePath(name), Old));
        QVERIFY(writeFile(dir.filePath("state.AbC123"), Old));
        QVERIFY(writeFile(dir.filePath("state.000000"), QByteArray()));
        // The next three have a fitting six-character ending but are a folder, a pipe and a link,
        // so they must stay. The link stays although it leads to a regular file of the user.
        QVERIFY(QDir().mkdir(dir.filePath("state.Folder")));
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("state.Pipe12")).constData(), 0600), 0);
        QVERIFY(QFile::link(path, dir.filePath("state.Link12")));

        LogCapture log;
        // Counts state.AbC123 and the empty state.000000. Both removals are reported in a single
        // log line.
        QCOMPARE(UserFile(path).removeLeftovers(), 2);
        QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        left.sort();
        QStringList expected = kept + QStringList{"state", "state.Folder", "state.Pipe12", "state.Link12"};
        expected.sort();
        QCOMPARE(left, expected);
        QCOMPARE(log.plainLines().filter(path).size(), 1);
    }

    // A file that cannot go aside is told by the name of what stands in its way.
    void shouldNameWhatStandsInTheWayOfMovingAside_data()
    {
        QTest::addColumn<bool>("atAside");
        QTest::newRow("a pipe at the aside name") << true;
        QTest::newRow("a pipe at the file") << false;
    }

    void shouldNameWhatStandsInTheWayOfMovingAside()
    {
        QFETCH(bool, atAside);
        QTemporaryDir dir;
        const QString path = dir.filePath("state");
        const QString aside = dir.filePath("state.damaged");
        if (atAside)
            QVERIFY(writeFile(path, Old));
        // The pipe stands either at the aside name, with a regular file waiting to move, or at the
        // path itself, with the aside name free.
        QCOMPARE(::mkfifo(QFile::encodeName(atAside ? aside : path).constData(), 0600), 0);
        const QString before = fingerprint(path) + " | " + fingerprint(aside);
        LogCapture log;
        UserFile file(path);
        QVERIFY(!file.moveAside(aside));
        // The second attempt fails like the first but must not log again.
        QVERIFY(!file.moveAside(aside));
        // Shows that the pipe at the aside name was not replaced, as a plain POSIX rename would
        // do.
        QCOMPARE(fingerprint(path) + " | " + fingerprint(aside), before);
        const QStringList lines = log.plainLines().filter("is not moved aside");
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains("a named pipe is in its place"), qPrintable(lines.first()));
        // The aside name begins with the path, so the test looks for the whole aside name between
        // "at " and the comma. It may appear only when that is where the pipe stands.
        QCOMPARE(lines.first().contains("at " + aside + ","), atAside);
    }
};

QTEST_GUILESS_MAIN(UserFileTest)
#include "userfiletest.moc"
