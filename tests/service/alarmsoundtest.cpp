// The alarm sound with its installed player program, which is killed, stopped or broken
// while an alarm rings.
#include "AlarmSound.h"
#include "AlarmSoundProcess.h"
#include "LogCapture.h"
#include "Paths.h"
#include "PluginRegistryPlace.h"
#include "SmallDisk.h"
#include "WakeProbe.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtMath>
#include <QTest>

#include <csignal>
#include <optional>
#include <sys/types.h>

namespace {

// The longest wait for a player program to start and play on a busy machine, and for a
// stopped one to be found out, ended and replaced.
const int PlayerStartMs = 60000;

// Seconds of a 440 Hz tone as a WAV file (8000 Hz, mono, 16-bit).
bool writeTone(const QString& path, int seconds)
{
    QByteArray samples;
    QDataStream data(&samples, QIODevice::WriteOnly);
    data.setByteOrder(QDataStream::LittleEndian);
    for (int i = 0; i < 8000 * seconds; ++i)
        data << qint16(8000 * qSin(2 * M_PI * 440 * i / 8000));
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples.size());
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples.size());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(header + samples) == header.size() + samples.size();
}

bool isGone(qint64 pid)
{
    return ::kill(pid_t(pid), 0) != 0;
}

// A player program of the test's (a script, or none when it is empty) in a share folder of
// its own, which is the program's share folder while the object lives.
class TestPlayer
{
public:
    explicit TestPlayer(const QByteArray& script)
    {
        QDir().mkpath(share.filePath("tavix/lib"));
        QFile player(share.filePath("tavix/lib/tavix-alarmsound"));
        if (!script.isEmpty()) {
            if (!player.open(QIODevice::WriteOnly) || player.write(script) != script.size())
                return;
            player.close();
            player.setPermissions(player.permissions() | QFileDevice::ExeOwner);
        }
        Tavix::Paths::setShareDirOverride(share.path());
        installed = true;
    }
    ~TestPlayer() { Tavix::Paths::setShareDirOverride(QString()); }

    bool installed = false;

private:
    QTemporaryDir share;
};

// The user's home a small file system of its own, to be filled to the last byte, and its
// runtime folder a private one of the test's: the player programs started meanwhile run
// with them, and with the environment of GStreamer the test sets.
class FullHome
{
public:
    FullHome()
        : disk(home.path(), QStringLiteral("8m"))
    {
        if (!disk.mounted())
            return;
        for (const char* name : Changed) {
            if (qEnvironmentVariableIsSet(name))
                saved.insert(name, qgetenv(name));
            qunsetenv(name);
        }
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    ~FullHome()
    {
        if (!disk.mounted())
            return;
        for (const char* name : Changed) {
            if (saved.contains(name))
                qputenv(name, saved.value(name));
            else
                qunsetenv(name);
        }
    }

    bool fill() const { return disk.fill(QStringLiteral("filler")); }

    // What the object sets or takes away, and puts back as it was.
    static constexpr const char* Changed[] = {"HOME",           "XDG_RUNTIME_DIR", "XDG_CACHE_HOME",
                                              "XDG_CONFIG_HOME", "XDG_DATA_HOME",  "GST_REGISTRY",
                                              "GST_REGISTRY_1_0", "GST_DEBUG",     "GST_DEBUG_FILE"};
    QTemporaryDir home;
    QTemporaryDir runtime;
    SmallDisk disk;
    QHash<QByteArray, QByteArray> saved;
};

} // namespace

class AlarmSoundTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir sounds;

    // Starts a player on the ringtone, stops it once it plays and waits for it to end.
    void playOnce()
    {
        {
            AlarmSound sound;
            sound.play(AlarmSound::Ringtone, QString());
            QTRY_VERIFY_WITH_TIMEOUT(sound.isPlaying(), PlayerStartMs);
            QVERIFY(!sound.ringsWithBeep());
            sound.stop();
        }
        bool ended = false;
        AlarmSoundProcess::whenAllEnded(this, [&ended] { ended = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ended, PlayerStartMs);
    }

private slots:
    void initTestCase() { QVERIFY(writeTone(sounds.filePath("tone.wav"), 20)); }

    // A player that dies or stops answering while it plays is ended and started again on
    // what it played; the bell is not needed.
    void shouldStartAPlayerThatDiesOrHangsAgainWhileItRings_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("type");
        // Why the sound stopped, in the log: a player killed here for its silence did not crash.
        QTest::addColumn<QString>("told");
        QTest::newRow("ringtone, killed") << int(SIGKILL) << int(AlarmSound::Ringtone) << "the sound player crashed";
        QTest::newRow("ringtone, stopped") << int(SIGSTOP) << int(AlarmSound::Ringtone)
                                           << "the sound player did not answer";
        QTest::newRow("file, killed") << int(SIGKILL) << int(AlarmSound::File) << "the sound player crashed";
    }

    void shouldStartAPlayerThatDiesOrHangsAgainWhileItRings()
    {
        QFETCH(int, signal);
        QFETCH(int, type);
        QFETCH(QString, told);
        const QString file = sounds.filePath("tone.wav");
        AlarmSound sound;
        sound.play(type, file);
        QTRY_VERIFY_WITH_TIMEOUT(sound.isPlaying(), PlayerStartMs);
        const QString playing = sound.currentSound();
        const qint64 first = sound.playerProcessId();
        QVERIFY(first > 0);

        LogCapture log;
        QCOMPARE(::kill(pid_t(first), signal), 0);
        QTRY_VERIFY_WITH_TIMEOUT(sound.playerProcessId() != first, PlayerStartMs);
        QVERIFY(sound.playerProcessId() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(sound.isPlaying(), PlayerStartMs);
        QCOMPARE(sound.currentSound(), playing);
        QVERIFY(!sound.ringsWithBeep());
        QTRY_VERIFY(isGone(first));
        const QStringList again = log.plainLines().filter("its player starts again");
        QCOMPARE(again.size(), 1);
        QVERIFY2(again.first().contains(told), qPrintable(again.first()));
        QCOMPARE(log.plainLines().filter("it is ended").size(), signal == SIGSTOP ? 1 : 0);
        sound.stop();
        QVERIFY(!sound.isPlaying());
    }

    // A ready player that is slow to start the user's file, as on a busy machine, plays it all
    // the same, also once started again after it died: the ringtone never takes its place.
    void shouldPlayTheUsersFileThatABusyPlayerStartsLate()
    {
        const QString file = sounds.filePath("tone.wav");
        // Each line goes on to the installed player, one naming a file after a while.
        const TestPlayer slow("#!/bin/sh\n"
                              "while IFS= read -r line; do\n"
                              "    case \"$line\" in file\\ *) sleep 3 ;; esac\n"
                              "    printf '%s\\n' \"$line\"\n"
                              "done | exec '"
                              + QFile::encodeName(AlarmSound::playerProgram()) + "'\n");
        QVERIFY(slow.installed);
        LogCapture log;
        {
            AlarmSound sound;
            sound.play(AlarmSound::File, file);
            QTRY_VERIFY_WITH_TIMEOUT(sound.isPlaying(), PlayerStartMs);
            QCOMPARE(sound.currentSound(), file);
            const qint64 first = sound.playerProcessId();
            QCOMPARE(::kill(pid_t(first), SIGKILL), 0);
            QTRY_VERIFY_WITH_TIMEOUT(sound.playerProcessId() != first && sound.playerProcessId() > 0, PlayerStartMs);
            QTRY_VERIFY_WITH_TIMEOUT(sound.isPlaying(), PlayerStartMs);
            QCOMPARE(sound.currentSound(), file);
            sound.stop();
        }
        QVERIFY2(log.plainLines().filter("cannot be played").isEmpty(), qPrintable(log.plainLines().join('\n')));
        QVERIFY(!log.plainLines().filter("its player starts again").isEmpty());
    }

    // A player that takes long to get ready, as one loading every plug-in of GStreamer on a
    // slow machine does, is waited for: it is neither taken for a crashed one and started
    // again nor given up for the bell, and the user's file is what plays.
    void shouldWaitForAPlayerThatIsSlowToGetReady()
    {
        const QString file = sounds.filePath("tone.wav");
        // Longer than half a minute, shorter than the player is given.
        const int startSecs = 35;
        QVERIFY(startSecs * 1000 < AlarmSoundProcess::StartWithinMs);
        const TestPlayer slow("#!/bin/sh\nsleep " + QByteArray::number(startSecs) + "\nexec '"
                              + QFile::encodeName(AlarmSound::playerProgram()) + "'\n");
        QVERIFY(slow.installed);
        LogCapture log;
        AlarmSound sound;
        const qint64 pid = sound.playerProcessId();
        sound.play(AlarmSound::File, file);
        QTRY_VERIFY_WITH_TIMEOUT(sound.isPlaying(), AlarmSoundProcess::StartWithinMs + PlayerStartMs);
        QCOMPARE(sound.currentSound(), file);
        QCOMPARE(sound.playerProcessId(), pid);
        QVERIFY(!sound.ringsWithBeep());
        QVERIFY2(log.plainLines().isEmpty(), qPrintable(log.plainLines().join('\n')));
        sound.stop();
    }

    // With the user's home on a full disk the player writes nothing it needs: the alarm's
    // own sound plays, neither started again nor given up for the bell.
    void shouldPlayWithTheHomeOnAFullDisk_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("ringtone") << int(AlarmSound::Ringtone);
        QTest::newRow("file") << int(AlarmSound::File);
    }

    void shouldPlayWithTheHomeOnAFullDisk()
    {
        QFETCH(int, type);
        const QString file = sounds.filePath("tone.wav");
        // The player program is started with the home, settings and cache of the full disk.
        FullHome home;
        if (!home.disk.mounted())
            QSKIP("a small file system of its own takes root (mount)");
        QVERIFY(home.fill());
        LogCapture log;
        AlarmSound sound;
        sound.play(type, file);
        QTRY_VERIFY_WITH_TIMEOUT(sound.isPlaying(), PlayerStartMs);
        const qint64 pid = sound.playerProcessId();
        QVERIFY(pid > 0);
        QCOMPARE(sound.currentSound(), type == AlarmSound::File ? file : QString(":/Sounds/DefaultRingtone"));
        QCOMPARE(sound.playerProcessId(), pid);
        QVERIFY(!sound.ringsWithBeep());
        QVERIFY2(log.plainLines().filter("alarm sound").isEmpty(), qPrintable(log.plainLines().join('\n')));
        sound.stop();
    }

    // GStreamer cannot write the registry of its plug-ins into the full home's cache: the
    // player keeps it in the runtime folder, starting from what the cache holds, so that a
    // start after the first (and the first too, when the cache's is up to date) loads no
    // plug-in to learn what it holds, which ends in writing the registry anew.
    void shouldKeepThePluginRegistryOutOfAFullHome_data()
    {
        QTest::addColumn<QString>("cached");
        QTest::newRow("none in the cache") << "none";
        QTest::newRow("a broken one in the cache") << "broken";
        QTest::newRow("an up-to-date one in the cache") << "fresh";
    }

    void shouldKeepThePluginRegistryOutOfAFullHome()
    {
        QFETCH(QString, cached);
        FullHome home;
        if (!home.disk.mounted())
            QSKIP("a small file system of its own takes root (mount)");
        const QString cache = home.home.filePath(".cache/gstreamer-1.0");
        if (cached == "fresh") {
            // Written by the player while the disk has room (more than a registry needs).
            QVERIFY(PluginRegistryPlace::RoomBytes < 8 * 1024 * 1024);
            playOnce();
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(QDir(cache).entryList({"registry.*.bin"}, QDir::Files).size(), 1);
        } else if (cached == "broken") {
            QVERIFY(QDir().mkpath(cache));
            QFile broken(cache + "/registry." + QSysInfo::buildCpuArchitecture() + ".bin");
            QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write(QByteArray(4096, 'x')) == 4096);
        }
        QVERIFY(home.fill());
        const QString gstLog = home.runtime.filePath("gstreamer.log");
        qputenv("GST_DEBUG", "GST_REGISTRY:4");
        qputenv("GST_DEBUG_FILE", QFile::encodeName(gstLog));
        for (int start = 1; start <= 2; ++start) {
            playOnce();
            if (QTest::currentTestFailed())
                return;
            QFile said(gstLog);
            QVERIFY(said.open(QIODevice::ReadOnly));
            const QByteArray lines = said.readAll();
            QVERIFY(lines.contains("registry"));
            if (start == 2 || cached == "fresh")
                QVERIFY2(!lines.contains("Writing new registry cache"), qPrintable(QString::number(start)));
            const QStringList kept = QDir(home.runtime.path()).entryList({"*registry*"}, QDir::Files);
            QVERIFY2(kept.size() == 1, qPrintable(kept.join(' ')));
        }
    }

    // Once the alarm window lets its sound go, the player program ends and nothing of it is
    // left to wake the sleeping service: no watch of the program, no timer waiting for it.
    void shouldLeaveNoTimerOnceThePlayerIsLetGo_data()
    {
        QTest::addColumn<bool>("stoppedFirst");
        QTest::newRow("stopped, then let go") << true;
        QTest::newRow("let go while it rings") << false;
    }

    void shouldLeaveNoTimerOnceThePlayerIsLetGo()
    {
        QFETCH(bool, stoppedFirst);
        QObject window;
        auto* sound = new AlarmSound(&window);
        sound->play(AlarmSound::Ringtone, QString());
        QTRY_VERIFY_WITH_TIMEOUT(sound->isPlaying(), PlayerStartMs);
        const qint64 pid = sound->playerProcessId();
        QVERIFY(pid > 0);
        if (stoppedFirst) {
            sound->stop();
            QTRY_VERIFY_WITH_TIMEOUT(!sound->isPlaying(), PlayerStartMs);
        }
        delete sound;
        QCOMPARE(WakeProbe::timers(&window), 0);
        // Told once the program has ended, and not before.
        bool ended = false;
        AlarmSoundProcess::whenAllEnded(&window, [&ended] { ended = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ended, PlayerStartMs);
        QTRY_VERIFY_WITH_TIMEOUT(isGone(pid), PlayerStartMs);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(WakeProbe::timers(&window), 0);
    }

    // A player that cannot run at all, or keeps dying: the desktop's bell rings, said once.
    void shouldRingTheBellWhenThePlayerCannotRun_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("missing") << "";
        QTest::newRow("not a program") << "#!/nowhere/at/all\n";
        QTest::newRow("dying at each start") << "installed";
    }

    void shouldRingTheBellWhenThePlayerCannotRun()
    {
        QFETCH(QString, program);
        std::optional<TestPlayer> broken;
        if (program != "installed") {
            broken.emplace(program.toUtf8());
            QVERIFY(broken->installed);
        }
        LogCapture log;
        AlarmSound sound;
        broken.reset();
        sound.setVolumeLevel(2);
        sound.play(AlarmSound::Ringtone, QString());
        if (program == "installed") {
            for (int round = 0; round <= 3; ++round) {
                QTRY_VERIFY_WITH_TIMEOUT(sound.ringsWithBeep() || sound.playerProcessId() > 0, PlayerStartMs);
                if (sound.ringsWithBeep())
                    break;
                const qint64 pid = sound.playerProcessId();
                QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
                QTRY_VERIFY_WITH_TIMEOUT(sound.playerProcessId() != pid, PlayerStartMs);
            }
        }
        QTRY_VERIFY_WITH_TIMEOUT(sound.ringsWithBeep(), PlayerStartMs);
        QVERIFY(sound.isPlaying());
        QCOMPARE(sound.currentSound(), QString(":/Sounds/DefaultRingtone"));
        QVERIFY(qFuzzyCompare(sound.volume(), 0.6));
        QCOMPARE(log.plainLines().filter("desktop's bell").size(), 1);
        sound.stop();
        QVERIFY(!sound.isPlaying());
        // The next alarm rings the bell at once.
        sound.play(AlarmSound::Ringtone, QString());
        QVERIFY(sound.isPlaying());
        QCOMPARE(log.plainLines().filter("desktop's bell").size(), 1);
        sound.stop();
    }
};

QTEST_MAIN(AlarmSoundTest)
#include "alarmsoundtest.moc"
