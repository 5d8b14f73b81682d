// A link at one of the programs' lock files: the installed service and main program, on a
// private X server and bus, find a symbolic or a hard link to a file of the user's at the
// service's lock or at the store's, run and end on SIGTERM. The user's file keeps every
// byte and its mode; the lock that met the link tells so once in each program that took it.
#include "ServiceDesktop.h"
#include "ServiceWorld.h"
#include "StoredAlarm.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace Tavix;

namespace {

const QDateTime Start(QDate(2027, 1, 5), QTime(9, 0), Qt::UTC);
const int StartLimitMs = ServiceWorld::StartTimeoutMs;

// The user's file: 2 KB of text that any lock note would overwrite, readable by others.
QByteArray usersText()
{
    QByteArray text;
    for (int line = 0; text.size() < 2048; ++line)
        text += "line " + QByteArray::number(line) + " of the user's own notes\n";
    return text.left(2048);
}

QString modeOf(const QString& path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("missing");
    return QString::number(info.st_mode & 07777, 8);
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
}

} // namespace

class LockLinkProcessTest : public QObject
{
    Q_OBJECT

private:
    InstalledPrograms m_programs;

private slots:
    void initTestCase() { QVERIFY2(m_programs.install(), qPrintable(m_programs.errorText())); }

    void shouldLeaveTheUsersFileAtTheEndOfALockLinkAsItIs_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::addColumn<bool>("hard");
        for (const char* lock : {"TavixDaemon.lock", "tavix_db.owner.lock"}) {
            QTest::addRow("symbolic link at %s", lock) << QString(lock) << false;
            QTest::addRow("hard link at %s", lock) << QString(lock) << true;
        }
    }

    void shouldLeaveTheUsersFileAtTheEndOfALockLinkAsItIs()
    {
        QFETCH(QString, lock);
        QFETCH(bool, hard);
        ServiceDesktop desk;
        QVERIFY2(desk.start(StartLimitMs), qPrintable(desk.errorText()));
        ProgramUser user;
        StoredAlarm::write(user.store(), Start, {{QStringLiteral("Feed the cat"), Start.addSecs(3600), 300}});
        ServiceWorld world(m_programs, user, desk.display(), Start);
        const QString users = user.filePath("home/notes.txt");
        {
            QFile file(users);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(usersText());
        }
        QCOMPARE(::chmod(QFile::encodeName(users).constData(), 0644), 0);
        const QString at = user.filePath("home/.tavix/" + lock);
        if (hard)
            QCOMPARE(::link(QFile::encodeName(users).constData(), QFile::encodeName(at).constData()), 0);
        else
            QVERIFY(QFile::link(users, at));

        // The service's lock is met by the service, which does not run, and by Tavix's keeper,
        // which starts none; the store's by Tavix, which runs without it.
        const bool serviceLock = lock == "TavixDaemon.lock";
        const QString refusal = serviceLock ? QStringLiteral("TavixDaemon cannot take its lock file %1").arg(at)
                                            : QStringLiteral("Cannot take the store's lock file %1").arg(at);
        const QString tavixRefusal =
            serviceLock ? QStringLiteral("the background service cannot use its lock file %1").arg(at) : refusal;
        ProgramRun* service = world.startService();
        ProgramRun* tavix = world.startTavix();
        QVERIFY2(tavix->waitFor("Home shown with ", StartLimitMs), qPrintable(world.logs()));
        QVERIFY2(QTest::qWaitFor([&] { return service->log().contains("TavixDaemon is running.")
                                              || service->log().contains(refusal); },
                                 StartLimitMs),
                 qPrintable(world.logs()));
        const bool told = tavix->waitFor(tavixRefusal, StartLimitMs);

        QVERIFY2(tavix->terminate(StartLimitMs) >= 0, qPrintable(world.logs()));
        QVERIFY2(service->process.state() == QProcess::NotRunning || service->terminate(StartLimitMs) >= 0,
                 qPrintable(world.logs()));
        QCOMPARE(bytesOf(users), usersText());
        QCOMPARE(modeOf(users), QStringLiteral("644"));
        QCOMPARE(QFileInfo(at).isSymLink(), !hard);
        QVERIFY2(told, qPrintable(world.logs()));
        QCOMPARE(tavix->log().count(tavixRefusal), 1);
        // The service meets the store's lock only when it instances recurrences itself.
        if (serviceLock)
            QCOMPARE(service->log().count(refusal), 1);
        else
            QVERIFY2(service->log().count(refusal) <= 1, qPrintable(service->log()));
    }
};

QTEST_GUILESS_MAIN(LockLinkProcessTest)
#include "locklinkprocesstest.moc"
