#include "ProcessLock.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Tavix::ProcessLock;

namespace {

// A user that owns no file of the test's.
const uid_t OtherUser = 65534;

// A process of its own that takes the lock at path and tells whether it got it, then waits
// to be killed.
class Holder
{
public:
    explicit Holder(const QString& path)
    {
        int channel[2];
        if (::pipe(channel) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(channel[0]);
            ProcessLock lock(path);
            const char got = lock.tryLock(0) ? '1' : '0';
            if (::write(channel[1], &got, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(channel[1]);
        char got = '0';
        m_locked = m_pid > 0 && ::read(channel[0], &got, 1) == 1 && got == '1';
        ::close(channel[0]);
    }
    ~Holder() { kill(); }

    pid_t pid() const { return m_pid; }
    bool locked() const { return m_locked; }
    void kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_locked = false;
};

QString kindAt(const QString& path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("missing");
    return QString::number(info.st_mode & S_IFMT, 8);
}

} // namespace

class ProcessLockTest : public QObject
{
    Q_OBJECT

private slots:
    // A holder that dies, however, leaves nothing behind that keeps the next one out: not
    // even its note, which nobody can clear on a full disk.
    void shouldBeFreeOnceItsHolderDies_data()
    {
        QTest::addColumn<bool>("fileBefore");
        QTest::newRow("made by the holder") << false;
        QTest::newRow("left by a killed holder") << true;
    }

    void shouldBeFreeOnceItsHolderDies()
    {
        QFETCH(bool, fileBefore);
        QTemporaryDir dir;
        const QString path = dir.filePath("program.lock");
        if (fileBefore) {
            // What Qt's lock file of a process that died looks like.
            QFile stale(path);
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("999999999\nTavixDaemon\nelsewhere\n");
        }
        Holder holder(path);
        QVERIFY(holder.locked());
        QCOMPARE(ProcessLock::probe(path), ProcessLock::State::Held);
        qint64 pid = 0;
        QString host;
        QString application;
        QVERIFY(QLockFile(path).getLockInfo(&pid, &host, &application));
        QCOMPARE(pid, qint64(holder.pid()));

        ProcessLock second(path);
        QVERIFY(!second.tryLock(200));
        QCOMPARE(second.state(), ProcessLock::State::Held);

        holder.kill();
        QCOMPARE(ProcessLock::probe(path), ProcessLock::State::Free);
        QVERIFY(second.tryLock(0));
        QCOMPARE(ProcessLock::probe(path), ProcessLock::State::Held);
        QVERIFY(QLockFile(path).getLockInfo(&pid, &host, &application));
        QCOMPARE(pid, QCoreApplication::applicationPid());
        // Let go: the file stays, empty, and is free.
        second.unlock();
        QCOMPARE(QFileInfo(path).size(), qint64(0));
        QCOMPARE(ProcessLock::probe(path), ProcessLock::State::Free);
    }

    // A program the holder starts (the service's sound helper, the service started by
    // Tavix) holds nothing: the lock ends with its holder, not with the last of its children.
    void shouldNotPassTheLockToStartedPrograms()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("program.lock");
        auto holder = std::make_unique<ProcessLock>(path);
        QVERIFY(holder->tryLock(0));
        QProcess child;
        child.start("sleep", {"60"});
        QVERIFY(child.waitForStarted());
        holder.reset();
        QCOMPARE(ProcessLock::probe(path), ProcessLock::State::Free);
        child.kill();
        child.waitForFinished();
    }

    // Each open is a holder of its own, in the same process too.
    void shouldKeepOneHolderAmongMany()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("program.lock");
        std::vector<std::unique_ptr<Holder>> holders;
        for (int i = 0; i < 20; ++i)
            holders.push_back(std::make_unique<Holder>(path));
        QCOMPARE(std::count_if(holders.cbegin(), holders.cend(), [](const auto& h) { return h->locked(); }), 1L);
        ProcessLock mine(path);
        QVERIFY(!mine.tryLock(0));
        holders.clear();
        QVERIFY(mine.tryLock(0));
        ProcessLock again(path);
        QVERIFY(!again.tryLock(0));
        QCOMPARE(again.state(), ProcessLock::State::Held);
    }

    // Whatever else stands at the path blocks the lock and is left as it is; nothing waits
    // on it.
    void shouldBlockOnWhatIsNotTheUsersFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << "pipe";
        QTest::newRow("folder") << "folder";
        QTest::newRow("dangling link") << "dangling";
        QTest::newRow("link to a device") << "device";
        QTest::newRow("file of another user") << "foreign";
    }

    void shouldBlockOnWhatIsNotTheUsersFile()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("program.lock");
        const QByteArray name = QFile::encodeName(path);
        if (kind == "pipe") {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == "dangling") {
            QVERIFY(QFile::link(dir.filePath("nowhere"), path));
        } else if (kind == "device") {
            QVERIFY(QFile::link("/dev/zero", path));
        } else {
            QFile foreign(path);
            QVERIFY(foreign.open(QIODevice::WriteOnly));
            foreign.close();
            if (::chown(name.constData(), OtherUser, OtherUser) != 0)
                QSKIP("giving a file to another user takes root");
        }
        const QString before = kindAt(path);

        QString problem;
        QCOMPARE(ProcessLock::probe(path, &problem), ProcessLock::State::Blocked);
        QVERIFY(!problem.isEmpty());
        ProcessLock lock(path);
        QVERIFY(!lock.tryLock(-1));
        QCOMPARE(lock.state(), ProcessLock::State::Blocked);
        QVERIFY(!lock.problem().isEmpty());
        QCOMPARE(kindAt(path), before);
        QVERIFY(!QFile::exists(dir.filePath("nowhere")));
    }

    // A link of either kind at the lock's path leads to a file of the user's: the lock is
    // refused, and that file keeps its bytes and its mode.
    void shouldRefuseALinkAndLeaveItsFileAsItIs_data()
    {
        QTest::addColumn<bool>("hard");
        QTest::newRow("symbolic link") << false;
        QTest::newRow("hard link") << true;
    }

    void shouldRefuseALinkAndLeaveItsFileAsItIs()
    {
        QFETCH(bool, hard);
        QTemporaryDir dir;
        const QString path = dir.filePath("program.lock");
        QFile users(dir.filePath("notes.txt"));
        QVERIFY(users.open(QIODevice::WriteOnly));
        const QByteArray bytes(2048, 'n');
        users.write(bytes);
        users.close();
        QCOMPARE(::chmod(QFile::encodeName(users.fileName()).constData(), 0644), 0);
        if (hard)
            QCOMPARE(::link(QFile::encodeName(users.fileName()).constData(), QFile::encodeName(path).constData()), 0);
        else
            QVERIFY(QFile::link(users.fileName(), path));
        const QString before = kindAt(path);

        QString problem;
        QCOMPARE(ProcessLock::probe(path, &problem), ProcessLock::State::Blocked);
        QVERIFY(problem.contains("link"));
        {
            ProcessLock lock(path);
            QVERIFY(!lock.tryLock(-1));
            QCOMPARE(lock.state(), ProcessLock::State::Blocked);
            QVERIFY2(lock.problem().contains("link"), qPrintable(lock.problem()));
        }
        QCOMPARE(kindAt(path), before);
        QVERIFY(users.open(QIODevice::ReadOnly));
        QCOMPARE(users.readAll(), bytes);
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(users.fileName()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0644));
    }

    // A file at the path that the lock did not make and that holds no holder's note is the
    // user's: it is locked as it is, and neither written nor emptied.
    void shouldNotWriteAFileItDidNotMake()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("program.lock");
        QFile users(path);
        QVERIFY(users.open(QIODevice::WriteOnly));
        const QByteArray bytes("shopping list\nmilk\neggs\n");
        users.write(bytes);
        users.close();
        {
            ProcessLock lock(path);
            QVERIFY(lock.tryLock(0));
            QCOMPARE(ProcessLock::probe(path), ProcessLock::State::Held);
            QVERIFY(users.open(QIODevice::ReadOnly));
            QCOMPARE(users.readAll(), bytes);
            users.close();
        }
        QCOMPARE(ProcessLock::probe(path), ProcessLock::State::Free);
        QVERIFY(users.open(QIODevice::ReadOnly));
        QCOMPARE(users.readAll(), bytes);
    }
};

QTEST_GUILESS_MAIN(ProcessLockTest)
#include "processlocktest.moc"
