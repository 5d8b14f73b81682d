// The service's alarm window in its program of its own: what the service tells it, how an
// answer changes the alarm, and an alarm kept when that program fails, is killed or is
// missing.
#include "Alarm.h"
#include "AlarmWindowProcess.h"
#include "Clock.h"
#include "EndingPrograms.h"
#include "FakeDBusService.h"
#include "LogCapture.h"
#include "Paths.h"
#include "Todo.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/types.h>

namespace {

// The longest wait for a window program to start, ring and answer on a busy machine.
const int ProgramMs = 60000;
const QDateTime Now(QDate(2026, 12, 14), QTime(9, 0, 0), Qt::UTC);
const QDateTime Due = Now.addSecs(120);

// A stand-in window program: a shell script that keeps what it is told in told.txt and
// counts its starts in starts.txt. Each start runs `onAlarm` for an "alarm" line (with $1
// the alarm's number and $n the start's count); pings are answered.
QByteArray script(const QByteArray& onAlarm)
{
    return "#!/bin/sh\n"
           "cd \"$(dirname \"$0\")\"\n"
           "echo start >> starts.txt\n"
           "n=$(wc -l < starts.txt)\n"
           "echo ready\n"
           "while IFS= read -r line; do\n"
           "  echo \"$line\" >> told.txt\n"
           "  set -- $line\n"
           "  case \"$1\" in\n"
           "    alarm) shift; " + onAlarm + " ;;\n"
           "    ping) echo pong ;;\n"
           "    stop) echo stopped ;;\n"
           "  esac\n"
           "done\n";
}

struct Ringing {
    std::unique_ptr<Tavix::Todo> todo{new Tavix::Todo(nullptr)};
    Tavix::Alarm* alarm{new Tavix::Alarm(nullptr)};

    Ringing(const QString& note, int snoozeInterval)
    {
        todo->todo_id = 7;
        todo->note = note;
        alarm->alarm_id = 70;
        alarm->todo_id = 7;
        alarm->is_active = true;
        alarm->alarm_time = Due;
        alarm->snooze_interval = snoozeInterval;
    }
    ~Ringing()
    {
        if (alarm->todo != todo.get())
            delete alarm;
    }
};

// What the proxy reported: the changes asked for and the calls for the next alarm.
struct Heard {
    int updates = 0;
    int nexts = 0;

    explicit Heard(AlarmWindowProcess* window)
    {
        QObject::connect(window, &AlarmWindowProcess::updateRequired, window, [this] { ++updates; });
        QObject::connect(window, &AlarmWindowProcess::nextAlarm, window, [this](bool drop) {
            QVERIFY(drop);
            ++nexts;
        });
    }
};

bool isGone(qint64 pid)
{
    return ::kill(pid_t(pid), 0) != 0;
}

} // namespace

class AlarmWindowProcessTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir share;

    QString file(const QString& name) const { return share.filePath("tavix/lib/" + name); }

    // Installs the stand-in (or, for an empty text, no program at all).
    bool install(const QByteArray& program)
    {
        QDir(share.filePath("tavix/lib")).removeRecursively();
        if (!QDir().mkpath(share.filePath("tavix/lib")))
            return false;
        Tavix::Paths::setShareDirOverride(share.path());
        if (program.isEmpty())
            return true;
        QFile fake(file("tavix-alarmwindow"));
        return fake.open(QIODevice::WriteOnly) && fake.write(program) == program.size()
               && fake.setPermissions(fake.permissions() | QFileDevice::ExeOwner);
    }

    QStringList told() const
    {
        QFile lines(file("told.txt"));
        return lines.open(QIODevice::ReadOnly) ? QString::fromUtf8(lines.readAll()).split('\n', Qt::SkipEmptyParts)
                                               : QStringList();
    }

    int countStarts() const
    {
        QFile lines(file("starts.txt"));
        return lines.open(QIODevice::ReadOnly) ? lines.readAll().count('\n') : 0;
    }

private slots:
    void initTestCase() { Tavix::Clock::setFixed(Now); }

    void cleanup() { Tavix::Paths::setShareDirOverride(QString()); }

    void cleanupTestCase() { Tavix::Clock::setFixed(QDateTime()); }

    // The window is told the title the service works out, whole on one line, and the
    // answer it gives changes the alarm (and for Done the task) here.
    void shouldChangeTheAlarmAsTheWindowAnswers_data()
    {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("snooze");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("done");
        QTest::addColumn<int>("moved");
        QTest::addColumn<QString>("title");
        QTest::newRow("done") << QByteArray("done") << "Call Ann" << 300 << false << true << 0 << "Call Ann";
        QTest::newRow("disable") << QByteArray("disable") << "Two words\nand a line" << 300 << false << false << 0
                                 << "Two words\nand a line";
        QTest::newRow("later by its own interval")
            << QByteArray("later") << "%NEW TASK%" << 600 << true << false << 600 << "New Task";
        QTest::newRow("later by the settings' shortest") << QByteArray("later") << QString(250, 'x') << 0 << true
                                                          << false << 60 << QString(197, 'x') + "...";
    }

    void shouldChangeTheAlarmAsTheWindowAnswers()
    {
        QFETCH(QByteArray, word);
        QFETCH(QString, note);
        QFETCH(int, snooze);
        QFETCH(bool, active);
        QFETCH(bool, done);
        QFETCH(int, moved);
        QFETCH(QString, title);
        QVERIFY(install(script("echo \"answer $1 " + word + "\"")));
        Ringing ringing(note, snooze);
        AlarmWindowProcess window;
        Heard heard(&window);
        window.waitingChanged(2);
        window.alarmSignalReceived(ringing.todo.get(), ringing.alarm, false);
        QVERIFY(window.isShowing());
        QTRY_COMPARE_WITH_TIMEOUT(heard.nexts, 1, ProgramMs);
        QCOMPARE(heard.updates, 1);
        QVERIFY(!window.isShowing());
        QCOMPARE(ringing.alarm->is_active, active);
        QCOMPARE(ringing.todo->is_done, done);
        QCOMPARE(ringing.alarm->alarmTime(Tavix::Utc), Due.addSecs(moved));
        const QStringList lines = told();
        QCOMPARE(lines.value(0), QString("waiting 2"));
        const QStringList alarm = lines.value(1).split(' ');
        QCOMPARE(alarm.mid(0, 5), (QStringList{"alarm", "1", "0", QString::number(snooze),
                                                QString::number(Due.toSecsSinceEpoch())}));
        QCOMPARE(alarm.size(), 6);
        QCOMPARE(QString::fromUtf8(QByteArray::fromPercentEncoding(alarm.value(5).toUtf8())), title);
    }

    // The alarm is never lost to the window's program: one that ends or stops answering is
    // started anew on the same alarm, a bounded number of times; after that, or when it
    // cannot start at all, the alarm rings without its window and is left as it was, missed
    // (nothing of it is written), said in the log. Lines it does not understand are logged
    // and ignored.
    void shouldKeepTheAlarmWhenTheWindowFails_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<bool>("answered"); // else left missed
        QTest::addColumn<int>("starts");
        QTest::addColumn<QString>("logged");
        QTest::newRow("missing") << QByteArray() << false << 0 << "cannot be started";
        QTest::newRow("not a program") << QByteArray("#!/nowhere/at/all\n") << false << 0 << "cannot be started";
        QTest::newRow("crashing once") << script("[ $n = 1 ] && kill -KILL $$; echo \"answer $1 done\"") << true
                                       << 2 << "it is shown again";
        QTest::newRow("ending at each show")
            << script("exit 3") << false << AlarmWindowProcess::MostRestarts + 1 << "ended with status 3, 4 times";
        QTest::newRow("hanging once") << script("[ $n = 1 ] && kill -STOP $$; echo \"answer $1 done\"") << true << 2
                                      << "did not answer";
        QTest::newRow("talking nonsense")
            << script("echo; echo nonsense; echo 'answer x done'; echo \"answer $1 maybe\"; "
                      "echo \"answer 99 done\"; echo \"answer $1 done\"")
            << true << 1 << "not understood";
    }

    void shouldKeepTheAlarmWhenTheWindowFails()
    {
        QFETCH(QByteArray, program);
        QFETCH(bool, answered);
        QFETCH(int, starts);
        QFETCH(QString, logged);
        QVERIFY(install(program));
        LogCapture log;
        Ringing ringing("Keep me", 600);
        AlarmWindowProcess window;
        Heard heard(&window);
        window.alarmSignalReceived(ringing.todo.get(), ringing.alarm, true);
        int unanswered = 0;
        connect(&window, &AlarmWindowProcess::unanswered, &window, [&unanswered, &heard] {
            QCOMPARE(heard.nexts, 0); // before the next alarm comes
            ++unanswered;
        });
        QTRY_COMPARE_WITH_TIMEOUT(heard.nexts, 1, AlarmWindowProcess::AnswerWithinMs + 2 * ProgramMs);
        QCOMPARE(heard.updates, answered ? 1 : 0);
        QCOMPARE(unanswered, answered ? 0 : 1);
        QVERIFY2(log.contains(logged), qPrintable(log.plainLines().join('\n')));
        if (answered) {
            QVERIFY(ringing.todo->is_done);
            QVERIFY(!ringing.alarm->is_active);
        } else {
            QVERIFY(log.contains("the alarm rings without it and is told as missed"));
            QVERIFY(ringing.alarm->is_active);
            QCOMPARE(ringing.alarm->alarmTime(Tavix::Utc), Due);
        }
        QCOMPARE(countStarts(), starts);
        // Each start was shown the alarm.
        QCOMPARE(told().filter(QRegularExpression("^alarm 1 1 ")).size(), starts);
        // Nothing more comes of it.
        QTest::qWait(100);
        QCOMPARE(heard.nexts, 1);
    }

    // The installed window program, killed while it rings: shown again by a new one, which
    // stops the vibration when the service stops the ringing, and ends with its sound once
    // let go.
    void shouldShowTheAlarmAgainWhenTheWindowIsKilled()
    {
        FakeDBusService mce(FakeDBusService::Bus::System, "com.nokia.mce", "/com/nokia/mce/request");
        QVERIFY(mce.start());
        const auto vibrations = [&mce](const QString& member) {
            int count = 0;
            for (const FakeDBusService::Call& call : mce.calls())
                count += call.member == member ? 1 : 0;
            return count;
        };
        LogCapture log;
        Ringing ringing("Killed while ringing", 600);
        auto* window = new AlarmWindowProcess();
        Heard heard(window);
        window->alarmSignalReceived(ringing.todo.get(), ringing.alarm, true);
        QTRY_COMPARE_WITH_TIMEOUT(vibrations("req_vibrator_pattern_activate"), 1, ProgramMs);
        const qint64 first = window->processId();
        QVERIFY(first > 0);
        QCOMPARE(::kill(pid_t(first), SIGKILL), 0);
        QTRY_COMPARE_WITH_TIMEOUT(vibrations("req_vibrator_pattern_activate"), 2, ProgramMs);
        QVERIFY(log.contains("it is shown again"));
        const qint64 second = window->processId();
        QVERIFY(second > 0 && second != first);
        QVERIFY(window->isShowing());
        QCOMPARE(heard.updates, 0);
        // The shutdown's stop: the vibration is off once the service has waited for it.
        window->stopRinging(ProgramMs);
        QTRY_COMPARE_WITH_TIMEOUT(mce.calls().last().member, QString("req_vibrator_pattern_deactivate"), ProgramMs);
        delete window;
        bool ended = false;
        QObject context;
        EndingPrograms::whenAllEnded(&context, [&ended] { ended = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ended, ProgramMs);
        QVERIFY(isGone(second));
        QCOMPARE(heard.updates, 0);
        // The alarm stays as it was for the next start of the service.
        QVERIFY(ringing.alarm->is_active);
        QCOMPARE(ringing.alarm->alarmTime(Tavix::Utc), Due);
    }

    // The program skips what it does not understand, and goes on.
    void shouldSkipLinesTheWindowDoesNotUnderstand()
    {
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(AlarmWindowProcess::program(), QStringList());
        QVERIFY(program.waitForStarted(ProgramMs));
        program.write("\nnonsense\nalarm 1 2 300 1765702800 Last%20is%20not%20a%20flag\n"
                      "alarm x 1 300 1765702800 No%20number\nalarm 1 1 300 soon Bad%20time\nalarm 1 1 300\n"
                      "waiting -1\nwaiting many\nstop\nstop -5\nping now\n"
                      + QByteArray(70000, 'x') + "\nalarm 5 1 300 1765702800 Understood\nping\n");
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += program.readAllStandardOutput()).contains("pong\n"), ProgramMs);
        QCOMPARE(said, QByteArray("ready\nshown 5\npong\n"));
        QCOMPARE(program.state(), QProcess::Running);
        program.closeWriteChannel();
        QVERIFY(program.waitForFinished(ProgramMs));
        QCOMPARE(program.exitCode(), 0);
    }

    // A service that is killed closes the program's input: the program stops the ringing
    // and the vibration, and ends.
    void shouldStopRingingAndEndWhenItsInputCloses()
    {
        FakeDBusService mce(FakeDBusService::Bus::System, "com.nokia.mce", "/com/nokia/mce/request");
        QVERIFY(mce.start());
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(AlarmWindowProcess::program(), QStringList());
        QVERIFY(program.waitForStarted(ProgramMs));
        program.write("alarm 4 1 300 1765702800 Left%20ringing\n");
        QTRY_VERIFY_WITH_TIMEOUT(!mce.calls().isEmpty()
                                     && mce.calls().last().member == "req_vibrator_pattern_activate",
                                 ProgramMs);
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += program.readAllStandardOutput()).contains("shown 4\n"), ProgramMs);
        program.closeWriteChannel();
        QVERIFY(program.waitForFinished(ProgramMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(mce.calls().last().member, QString("req_vibrator_pattern_deactivate"), ProgramMs);
    }
};

QTEST_MAIN(AlarmWindowProcessTest)
#include "alarmwindowprocesstest.moc"
