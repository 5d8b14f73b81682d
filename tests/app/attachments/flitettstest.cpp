// Speech through the real synthesiser and media player; the player writes to no sound
// device (ao=null) but still plays in real time.
#include "FliteTts.h"
#include "Paths.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

// Speech runs in two steps, each with its own process: the synthesiser writes the speech file,
// then the player is started on it. All tests use the same instance, so cleanup() has to bring
// both processes to rest before the next one starts.
class FliteTtsTest : public QObject
{
    Q_OBJECT

private:
    FliteTts* tts = nullptr;

private slots:
    void initTestCase()
    {
        if (!QFile::exists("/usr/bin/flite") || !QFile::exists("/usr/bin/mplayer"))
            QSKIP("flite and mplayer are needed (scripts/packages.txt)");
        const QString config = QDir::homePath() + "/.mplayer";
        QVERIFY(QDir().mkpath(config));
        QFile file(config + "/config");
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The player reads this file at its start, so it has to be complete before the first
        // play(); leaving this function closes and flushes it.
        file.write("ao=null\nvo=null\n");
        tts = FliteTts::instance();
        QCOMPARE(FliteTts::instance(), tts);
    }

    void cleanup()
    {
        tts->stop();
        QTRY_COMPARE(tts->synthesiser()->state(), QProcess::NotRunning);
        QTRY_COMPARE(tts->player()->state(), QProcess::NotRunning);
        // The shared object outlives each test, so a connection made by one would stay. The lambda
        // that calls stop() on playing would then cut off the speech of later tests.
        disconnect(tts, nullptr, this, nullptr);
    }

    void shouldSpeakAndThenReportTheEnd()
    {
        tts->setText("Hello");
        QSignalSpy playing(tts, &FliteTts::playing);
        QSignalSpy stopped(tts, &FliteTts::stopped);
        tts->play();
        QVERIFY(playing.wait());
        QVERIFY(stopped.wait(20000));
        QCOMPARE(playing.count(), 1);
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(tts->player()->arguments(), QStringList{Tavix::Paths::speechFile()});
        QVERIFY(Tavix::Paths::speechFile().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
        QVERIFY(QFileInfo(Tavix::Paths::speechFile()).size() > 44);
    }

    void shouldPlayNothingWhenStoppedDuringSynthesis()
    {
        tts->setText("A rather long sentence that takes the synthesiser a moment to speak.");
        QSignalSpy stopped(tts, &FliteTts::stopped);
        // The slot runs inside the playing signal, so the stop arrives before the player has a
        // process. The end must still be reported, or the wait below times out.
        connect(tts, &FliteTts::playing, this, [this] { tts->stop(); });
        tts->play();
        QVERIFY(stopped.wait(20000));
        QCOMPARE(tts->player()->state(), QProcess::NotRunning);
        QCOMPARE(tts->player()->processId(), 0);
    }

    void shouldReportTheEndWhenStoppedWhilePlaying()
    {
        tts->setText("One two three four five six seven eight nine ten eleven twelve thirteen");
        QSignalSpy stopped(tts, &FliteTts::stopped);
        tts->play();
        QTRY_COMPARE_WITH_TIMEOUT(tts->player()->state(), QProcess::Running, 20000);
        tts->stop();
        QVERIFY(stopped.wait(20000));
        // QProcess reports CrashExit when a signal ended the process, which tells a player cut
        // short from one that reached the end of the text.
        QCOMPARE(tts->player()->exitStatus(), QProcess::CrashExit);
    }

    void shouldHandTheTextOverAsOneArgument()
    {
        // The semicolon and spaces would split this text in a shell; it has to reach the
        // synthesiser as a single list element.
        tts->setText("a; rm x");
        QSignalSpy stopped(tts, &FliteTts::stopped);
        tts->play();
        QCOMPARE(tts->synthesiser()->program(), QString("/usr/bin/flite"));
        QCOMPARE(tts->synthesiser()->arguments(),
                 QStringList({"-t", "a; rm x", "-o", Tavix::Paths::speechFile()}));
        tts->play(); // still synthesising: nothing new starts
        QVERIFY(stopped.wait(20000));
        QCOMPARE(stopped.count(), 1);
    }
};

QTEST_MAIN(FliteTtsTest)
#include "flitettstest.moc"
