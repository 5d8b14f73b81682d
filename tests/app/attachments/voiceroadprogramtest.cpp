// The installed program under a private X server, driven by clicks and keys of xdotool:
// from the home's "new task" chooser to the voice recorder (the microphone plays a tone
// file), a memo recorded and kept, the task editor that takes over named and saved, and
// the program left through its Exit entry; the store file holds the task and its
// recording afterwards.
#include "ProgramRun.h"
#include "ProgramUser.h"
#include "StoreProbe.h"
#include "TavixDesktop.h"
#include "ToneFile.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const int Timeout = TavixDesktop::Timeout;

// Where the screens' controls are, in their window's coordinates on an 800 × 480 screen.
const QPoint RecordButton(182, 300);
const QPoint SaveButton(280, 413);
const int ExitEntry = 4; // Settings, About..., Help, Exit

// The pitch of the samples of a stored WAV recording; 0 when it is not one of the
// microphone's format.
double recordedPitch(const QByteArray& wav)
{
    QTemporaryDir dir;
    QFile copy(dir.filePath(QStringLiteral("copy.wav")));
    if (!copy.open(QIODevice::WriteOnly))
        return 0;
    copy.write(wav);
    copy.close();
    QString why;
    const QByteArray samples = WavFileMicrophone::readSamples(copy.fileName(), &why);
    if (samples.isEmpty())
        qWarning() << why;
    return ToneFile::pitch(samples, WavFileMicrophone::SampleRate);
}

} // namespace

class VoiceRoadProgramTest : public QObject
{
    Q_OBJECT

    TavixDesktop desktop;
    ProgramUser user;
    ProgramRun tavix;

    QString recordingFile() const { return user.home() + QStringLiteral("/.tavix/tavix_recording.wav"); }
    QString toneFile() const { return user.filePath(QStringLiteral("tone.wav")); }

    bool startProgram()
    {
        QProcessEnvironment environment = desktop.environment(user);
        environment.insert(QStringLiteral("TAVIX_MICROPHONE_WAV"), toneFile());
        return desktop.startTavix(tavix, environment);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(desktop.start(), qPrintable(desktop.errorText()));
        QVERIFY(ToneFile::writeTone(toneFile(), 440, 3000));
    }

    void shouldKeepAVoiceMemoTakenFromTheChooserAfterExit()
    {
        const XDriver& x = desktop.x();
        QVERIFY2(startProgram(), qPrintable(tavix.log()));
        const QString recorder =
            desktop.startNewTask(TavixDesktop::NewTaskRoad::Voice, QStringLiteral("Tavix Recorder"));
        QVERIFY2(!recorder.isEmpty(), qPrintable(tavix.log()));

        // Record, a second and a half of the tone at the microphone's pace, and stop.
        x.click(recorder, RecordButton);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(recordingFile()).size() > 44 + 24000, Timeout);
        x.click(recorder, RecordButton);
        QVERIFY2(tavix.waitFor(QStringLiteral("Recorder state: 0")), qPrintable(tavix.log()));

        // Leaving the recorder keeps the memo and hands the task to the task editor.
        QVERIFY(x.closeWindow(recorder));
        const QString editor = x.waitForWindow(QStringLiteral("Task Editor"), Timeout);
        QVERIFY2(!editor.isEmpty(), qPrintable(tavix.log()));
        QVERIFY2(tavix.waitFor(QStringLiteral("New binary created. Type: 6")), qPrintable(tavix.log()));
        const QString attached =
            QStringLiteral("SELECT b.todo_id, b.type, b.note, b.data FROM BINARY b JOIN TODO_PROJECT t "
                           "ON t.todo_id = b.todo_id WHERE b.is_deleted = 0 AND t.is_deleted = 0");
        QCOMPARE(StoreProbe::rows(user.store(), attached).size(), 1);
        QVERIFY(!QFile::exists(recordingFile()));

        // A name, and Save.
        x.xdotool({"windowfocus", "--sync", editor});
        x.xdotool({"type", "--delay", "20", "Water plants"});
        x.click(editor, SaveButton);
        QVERIFY2(x.waitForNoWindow(QStringLiteral("Task Editor"), Timeout), qPrintable(tavix.log()));

        // Exit from the home's File menu.
        QVERIFY(desktop.chooseMenuEntry(ExitEntry));
        QVERIFY2(tavix.waitForEnd(Timeout), qPrintable(tavix.log()));
        QCOMPARE(tavix.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tavix.process.exitCode(), 0);

        // The store file keeps the named task and its recording of the tone.
        const QList<QVariantMap> rows = StoreProbe::rows(user.store(), attached);
        QCOMPARE(rows.size(), 1);
        const QVariantMap binary = rows.first();
        QCOMPARE(binary.value("type").toInt(), 6);
        QCOMPARE(binary.value("note").toString(), QStringLiteral("Recording"));
        const double hertz = recordedPitch(binary.value("data").toByteArray());
        QVERIFY2(qAbs(hertz - 440) <= 10, qPrintable(QString::number(hertz)));
        const QList<QVariantMap> tasks = StoreProbe::rows(
            user.store(),
            QStringLiteral("SELECT note FROM TODO_PROJECT WHERE todo_id = %1").arg(binary.value("todo_id").toInt()));
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(tasks.first().value("note").toString().trimmed(), QStringLiteral("Water plants"));
    }
};

QTEST_GUILESS_MAIN(VoiceRoadProgramTest)
#include "voiceroadprogramtest.moc"
