// The voice recorder with the WAV microphone: a 440 Hz tone played in real time.
#include "AttachmentsFixture.h"
#include "Clock.h"
#include "IconButton.h"
#include "LogCapture.h"
#include "Paths.h"
#include "Recorder.h"
#include "SoundlessMachine.h"
#include "ToneFile.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace AttachmentsFixture;

// Makes the pointer type known to the meta-type system, which initTestCase() then registers at run
// time.
Q_DECLARE_METATYPE(Tavix::Binary*)

class RecorderTest : public QObject
{
    Q_OBJECT

private:
    // Holds tone.wav, which the microphone reads in every test, so it has to live as long as the
    // test object and not just one test.
    QTemporaryDir sources;
    // One test takes its silent sink away to get a machine without sound output; cleanup() puts it
    // back for the next.
    SoundlessMachine soundless;
    std::unique_ptr<Recorder> recorder;
    // Names of the recorder's signals in order of arrival, so that one comparison checks both
    // which signals came and in what order.
    QStringList signalsSeen;
    // The binary last handed over by binaryCreated, null until then. It is only looked at here,
    // never deleted.
    Tavix::Binary* created = nullptr;

    void showRecorder(Tavix::Todo* todo)
    {
        recorder.reset(new Recorder);
        recorder->setTodo(todo);
        signalsSeen.clear();
        created = nullptr;
        connect(recorder.get(), &Recorder::binaryCreated, this, [this](Tavix::Binary* binary) {
            signalsSeen << "binaryCreated";
            created = binary;
        });
        connect(recorder.get(), &Recorder::voiceSave, this, [this] { signalsSeen << "voiceSave"; });
        connect(recorder.get(), &Recorder::voiceSyncFinished, this, [this] { signalsSeen << "voiceSyncFinished"; });
        recorder->show();
        QVERIFY(QTest::qWaitForWindowExposed(recorder.get()));
    }

    // One button does everything and its text follows the state: "Record" when idle, "Stop" while
    // recording or playing, "Play" once there is a recording.
    QString caption() const { return recorder->controlButton()->text(); }

    // Records until the file holds half a second of sound, then stops.
    void recordHalfASecond()
    {
        // State and caption are compared straight after each click, with no event loop in between,
        // so the recorder has to change both within the click itself.
        recorder->controlButton()->click();
        QCOMPARE(recorder->state(), int(Recorder::Recording));
        QCOMPARE(caption(), QString("Stop"));
        // A plain WAV header takes 44 bytes; the 8000 after it are the half second, at 16000 bytes
        // per second. The file grows in real time, so its size is polled instead of waiting a
        // fixed time.
        QTRY_VERIFY(QFileInfo(Tavix::Paths::recordingFile()).size() >= 44 + 8000);
        recorder->controlButton()->click();
        QCOMPARE(recorder->state(), int(Recorder::Recorded));
        QCOMPARE(caption(), QString("Play"));
    }

    // Leaves the recorder and reads the one recording that leaving attached to the task.
    void leaveAndReadTheRecording(Tavix::Todo* todo, QVariantMap* stored)
    {
        // A hide() from the program counts as leaving and saves before it returns: the signals,
        // the file and the rows are checked without any waiting.
        recorder->hide();
        QCOMPARE(signalsSeen, QStringList({"binaryCreated", "voiceSave", "voiceSyncFinished"}));
        // Once the sound is in the database the working file has to be gone.
        QVERIFY(!QFile::exists(Tavix::Paths::recordingFile()));
        const QList<QVariantMap> rows = binaryRows(todo);
        // Exactly one row is expected, so the task passed in must have had no attachment before.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("type").toInt(), int(Tavix::VoiceRecording));
        QCOMPARE(rows.first().value("note").toString(), QString("Recording"));
        *stored = rows.first();
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<Tavix::Binary*>();
        const QString tone = sources.filePath("tone.wav");
        QVERIFY(ToneFile::writeTone(tone, 440, 1000));
        // The microphone finds its sound through this variable, so it is set before the first
        // recorder exists. Later tests may rewrite the file, but the path stays the same.
        qputenv("TAVIX_MICROPHONE_WAV", QFile::encodeName(tone));
        QVERIFY(soundless.ready());
        pool();
    }

    // Runs after every test and every data row, also after a failed one. The recorder goes before
    // its file, so that no recorder still at work holds the file being removed. A leftover
    // recording would upset the tests that expect no file at that path.
    void cleanup()
    {
        soundless.restoreSilentSink();
        recorder.reset();
        Tavix::Clock::setFixed(QDateTime());
        QFile::remove(Tavix::Paths::recordingFile());
    }

    // The whole way of a recording: record, play to the end, leave, then take the bytes back out
    // of the database and listen for the tone in them.
    void shouldAttachTheRecordingWhenLeft()
    {
        Tavix::Todo* todo = storeTodo("Call the plumber");
        showRecorder(todo);
        QCOMPARE(caption(), QString("Record"));
        QCOMPARE(recorder->counterLabel()->text(), QString("0:00"));
        recordHalfASecond();

        recorder->controlButton()->click();
        QCOMPARE(recorder->state(), int(Recorder::Playing));
        QCOMPARE(caption(), QString("Stop"));
        QCOMPARE(recorder->counterLabel()->text(), QString("0:00"));
        // Nobody clicks here: the caption returns to "Play" when the playback reaches its end.
        // Sound plays in real time, hence the generous limit of 15 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(caption(), QString("Play"), 15000);
        QCOMPARE(recorder->state(), int(Recorder::PlaybackStopped));

        QVariantMap stored;
        leaveAndReadTheRecording(todo, &stored);
        // The stored row and the object delivered by the signal must be the same attachment.
        QCOMPARE(stored.value("binary_id").toInt(), created->binary_id);

        QTemporaryDir dir;
        const QString copy = dir.filePath("copy.wav");
        QFile out(copy);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(stored.value("data").toByteArray());
        // readSamples() takes a path, so the stored bytes go through a file, which is closed first
        // to have everything written out.
        out.close();
        QString why;
        const QByteArray samples = WavFileMicrophone::readSamples(copy, &why);
        QVERIFY2(samples.size() >= 8000, qPrintable(why));
        // 430 to 450 Hz passes. Silence or garbled samples of the right length would get through
        // the size check but not through this one.
        QVERIFY(qAbs(ToneFile::pitch(samples, 8000) - 440) <= 10);
    }

    // Without a sound output the playback is told, not played into silence; the recording
    // is kept all the same.
    void shouldTellThatNoSoundCanPlayAndKeepTheRecording()
    {
        Tavix::Todo* todo = storeTodo("Call the plumber");
        showRecorder(todo);
        recordHalfASecond();
        // Taken away only after the recording is done, so that the playback alone meets the
        // missing output.
        soundless.removeSilentSink();
        recorder->controlButton()->click();
        QVERIFY(noteShown("Cannot play the recording: this device has no sound output."));
        // The state is already PlaybackStopped when click() returns; there is no playback whose
        // end would have to be awaited.
        QCOMPARE(recorder->state(), int(Recorder::PlaybackStopped));
        QCOMPARE(caption(), QString("Play"));
        QVariantMap stored;
        leaveAndReadTheRecording(todo, &stored);
    }

    // The player is made once "Play" shows; a tap on Play before that still plays.
    void shouldPlayTheRecordingWhenPlayIsTappedAtOnceOrLater_data()
    {
        QTest::addColumn<int>("waitMs");
        // Negative means no wait at all. Zero would not do, since even qWait(0) runs the event
        // loop once and could let the paint happen.
        QTest::newRow("at once") << -1;
        QTest::newRow("after the paint") << 300;
    }

    void shouldPlayTheRecordingWhenPlayIsTappedAtOnceOrLater()
    {
        QFETCH(int, waitMs);
        // Set up before the recorder, so that messages from the making of the player are caught as
        // well.
        LogCapture logged;
        showRecorder(storeTodo("Call the plumber"));
        recordHalfASecond();
        if (waitMs >= 0)
            QTest::qWait(waitMs);
        recorder->controlButton()->click();
        QCOMPARE(recorder->state(), int(Recorder::Playing));
        QCOMPARE(caption(), QString("Stop"));
        // Play comes back at the playback's end, which started and was not cut short.
        QTRY_COMPARE_WITH_TIMEOUT(caption(), QString("Play"), 15000);
        QCOMPARE(recorder->state(), int(Recorder::PlaybackStopped));
        // A playback that fails also ends in PlaybackStopped with "Play" showing, as the test
        // without a sound output shows. Only the log tells a real playback from a failed one.
        const QString log = logged.plainLines().join('\n');
        QVERIFY2(!log.contains("did not start playing") && !log.contains("cannot be played back"), qPrintable(log));
    }

    // Leaving in the middle of a playback must give the same three signals, and the same single
    // attachment, as leaving after it.
    void shouldStopThePlaybackAndSaveWhenLeftWhilePlaying()
    {
        Tavix::Todo* todo = storeTodo("Call the plumber");
        showRecorder(todo);
        recordHalfASecond();
        recorder->controlButton()->click();
        QCOMPARE(recorder->state(), int(Recorder::Playing));
        recorder->hide();
        QCOMPARE(signalsSeen, QStringList({"binaryCreated", "voiceSave", "voiceSyncFinished"}));
        QCOMPARE(binaryRows(todo).size(), 1);
    }

    void shouldSaveNothingWithoutARecording_data()
    {
        QTest::addColumn<bool>("startRecording");
        QTest::addColumn<bool>("spontaneous");
        QTest::newRow("nothing recorded") << false << false;
        QTest::newRow("minimised after recording") << true << true;
    }

    void shouldSaveNothingWithoutARecording()
    {
        QFETCH(bool, startRecording);
        QFETCH(bool, spontaneous);
        // Counted beforehand and compared at the end, so rows left by other tests do not matter.
        const int todos = count("SELECT COUNT(*) FROM TODO_PROJECT");
        const int binaries = count("SELECT COUNT(*) FROM BINARY");
        showRecorder(nullptr);
        if (startRecording) {
            recorder->controlButton()->click();
            // More than the header, so there is real sound that could be saved and the empty
            // result is due to the way of hiding.
            QTRY_VERIFY(QFileInfo(Tavix::Paths::recordingFile()).size() > 44);
        }
        if (spontaneous) {
            recorder->controlButton()->click();
            // A hide that comes from the window system, such as minimising, is not leaving: no
            // signal is sent and the recording stays at hand in the Recorded state.
            hideSpontaneously(recorder.get());
            QCOMPARE(signalsSeen, QStringList());
            QCOMPARE(recorder->state(), int(Recorder::Recorded));
        } else {
            recorder->hide();
            // Leaving with nothing recorded still reports voiceSyncFinished, so whoever waits for
            // the end of the saving is not left waiting.
            QCOMPARE(signalsSeen, QStringList({"voiceSyncFinished"}));
        }
        QVERIFY(!recorder->todo());
        QCOMPARE(count("SELECT COUNT(*) FROM TODO_PROJECT"), todos);
        QCOMPARE(count("SELECT COUNT(*) FROM BINARY"), binaries);
    }

    void shouldKeepTheRecordingWhenLeftWhileRecording()
    {
        Tavix::Todo* todo = storeTodo("Call the plumber");
        showRecorder(todo);
        // The button is not clicked a second time: hide() itself has to stop the recording and
        // complete the file before storing it.
        recorder->controlButton()->click();
        QCOMPARE(recorder->state(), int(Recorder::Recording));
        QTRY_VERIFY(QFileInfo(Tavix::Paths::recordingFile()).size() >= 44 + 8000);
        QVariantMap stored;
        leaveAndReadTheRecording(todo, &stored);
        QVERIFY(stored.value("data").toByteArray().size() >= 44 + 8000);
    }

    void shouldStopTheCounterWhenTheMicrophoneRefuses()
    {
        const QString tone = sources.filePath("tone.wav");
        QFile broken(tone);
        // Overwrites the very file the microphone is pointed at with bytes that are no WAV.
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("not a sound");
        broken.close();
        showRecorder(storeTodo("Call the plumber"));
        recorder->controlButton()->click();
        // The good tone is written back before the first check after the click, because a failing
        // QCOMPARE returns at once and the later tests would record from the broken file.
        QVERIFY(ToneFile::writeTone(tone, 440, 1000));
        QCOMPARE(recorder->state(), int(Recorder::Idle));
        QCOMPARE(caption(), QString("Record"));
        // Longer than one second, so a counter still running would have moved on to 0:01.
        QTest::qWait(1200);
        QCOMPARE(recorder->counterLabel()->text(), QString("0:00"));
        recorder->hide();
        QCOMPARE(signalsSeen, QStringList({"voiceSyncFinished"}));
    }

    void shouldMakeATaskForARecordingWithoutOne()
    {
        const QDateTime now(QDate(2011, 6, 15), QTime(9, 30));
        // The new task's name contains the time, so the clock is fixed before the recorder is
        // shown.
        Tavix::Clock::setFixed(now);
        showRecorder(nullptr);
        const QString note = "Recording at " + Tavix::Pool::localizedDateTime(now);
        // The name is shown before the task exists; the row is only expected after hide().
        QCOMPARE(recorder->taskName(), note);
        recordHalfASecond();
        recorder->hide();
        QVERIFY(recorder->todo());
        const QList<QVariantMap> tasks = rows(QString("SELECT note FROM TODO_PROJECT WHERE todo_id=%1").arg(recorder->todo()->todo_id));
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(tasks.first().value("note").toString(), note);
        QCOMPARE(binaryRows(recorder->todo()).size(), 1);
    }

    void shouldNameTheTaskItRecordsFor_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("label");
        QTest::newRow("named") << "Call the plumber" << "Call the plumber";
        // The placeholder note of a new task is not shown as it is but replaced by a readable
        // label.
        QTest::newRow("new task") << "%NEW TASK%" << "Untitled task";
    }

    void shouldNameTheTaskItRecordsFor()
    {
        QFETCH(QString, note);
        QFETCH(QString, label);
        showRecorder(storeTodo(note));
        QCOMPARE(recorder->taskName(), label);
    }

    void shouldRefuseToRecordWhileTheStoreLoads()
    {
        showRecorder(storeTodo("Call the plumber"));
        // Plays a store that is still loading. The flag is set back right after the click and
        // before any check, since a failing check returns and would leave the shared pool stopped
        // for the later tests.
        pool()->started = false;
        recorder->controlButton()->click();
        pool()->started = true;
        QVERIFY(noteShown("Couldn't start recording. The database is busy. Please try again later."));
        QCOMPARE(recorder->state(), int(Recorder::Idle));
        QCOMPARE(caption(), QString("Record"));
        QVERIFY(!QFile::exists(Tavix::Paths::recordingFile()));
    }

    void shouldStartOverAtEachShowing()
    {
        Tavix::Todo* todo = storeTodo("Call the plumber");
        showRecorder(todo);
        recordHalfASecond();
        recorder->hide();
        // The same recorder is shown again, not a new one from showRecorder(), so the return to
        // "Record" and 0:00 is the recorder's own doing.
        recorder->show();
        QCOMPARE(recorder->state(), int(Recorder::Idle));
        QCOMPARE(caption(), QString("Record"));
        QCOMPARE(recorder->counterLabel()->text(), QString("0:00"));
        recordHalfASecond();
        recorder->hide();
        // The second recording is added beside the first and does not replace it.
        QCOMPARE(binaryRows(todo).size(), 2);
    }

    // Record writes only the user's own file at the recording's path: anything else there
    // is left as it is and nothing records; an old recording is replaced.
    void shouldRecordOnlyIntoTheUsersOwnFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("an old recording") << "file";
        QTest::newRow("a named pipe") << "fifo";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a link to a missing file") << "link";
    }

    void shouldRecordOnlyIntoTheUsersOwnFile()
    {
        QFETCH(QString, kind);
        const QString path = Tavix::Paths::recordingFile();
        const QByteArray name = QFile::encodeName(path);
        if (kind == "file") {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // Far longer than the new recording of about half a second, so a file that was not
            // emptied first would still end in a long run of these bytes.
            old.write(QByteArray(100000, 'o'));
        } else if (kind == "fifo") {
            // Opening a pipe for writing blocks until a reader turns up, so a recorder that simply
            // opened the path would hang here.
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else {
            QVERIFY(QFile::link(sources.filePath("nowhere.wav"), path));
        }
        struct stat before = {};
        // lstat() looks at the link itself; stat() would follow it to the missing file and fail.
        QCOMPARE(::lstat(name.constData(), &before), 0);
        Tavix::Todo* todo = storeTodo("Call the plumber");
        showRecorder(todo);
        if (kind == "file") {
            recordHalfASecond();
            QVariantMap stored;
            leaveAndReadTheRecording(todo, &stored);
            QVERIFY(stored.value("data").toByteArray().startsWith("RIFF"));
            QVERIFY(!stored.value("data").toByteArray().contains(QByteArray(1000, 'o')));
            return;
        }
        recorder->controlButton()->click();
        QCOMPARE(recorder->state(), int(Recorder::Idle));
        QCOMPARE(caption(), QString("Record"));
        bool told = false;
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* banner = qobject_cast<Tavix::NoteBanner*>(widget);
            // Only the beginning and the path are compared, because the reason given may differ
            // from kind to kind.
            told = told || (banner && banner->text().startsWith("Cannot record: ") && banner->text().contains(path));
        }
        QVERIFY(told);
        recorder->hide();
        QCOMPARE(signalsSeen, QStringList({"voiceSyncFinished"}));
        QVERIFY(binaryRows(todo).isEmpty());
        struct stat after = {};
        QCOMPARE(::lstat(name.constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        // The mode includes the file type. With the same inode and mode, the pipe, folder or link
        // was neither replaced nor given other permissions.
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(QFileInfo(path).symLinkTarget(), kind == "link" ? sources.filePath("nowhere.wav") : QString());
        // Has to happen here, as the QFile::remove() in cleanup() cannot remove a folder. rmdir()
        // takes only an empty one, so it also shows that nothing was put inside.
        QVERIFY(kind == "folder" ? QDir().rmdir(path) : QFile::remove(path));
    }

    void shouldNameItsHelpPage()
    {
        showRecorder(storeTodo("Call the plumber"));
        QCOMPARE(recorder->property("HelpOverlayQmlFile").toUrl(), QUrl("qrc:/guide/screens/voice_start.qml"));
    }
};

// Supplies main() with a QApplication. The moc output is included below it because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(RecorderTest)
#include "recordertest.moc"
