// The installed program under a private X server, driven by clicks and keys of xdotool:
// from the home's "new task" chooser to the voice recorder (the microphone plays a tone
// file), a memo recorded and kept, the task editor that takes over named and saved, and
// the program left through its Exit entry; the store file holds the task and its
// recording afterwards.
#include "ToneFile.h"
#include "XDriver.h"
#include "XServer.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const int Timeout = 60000;
const char* const ReadyLine = "Home shown with ";

// Where the screens' controls are, in their window's coordinates on an 800 × 480 screen.
const QPoint NewTaskButton(150, 78);
const QPoint VoiceButton(527, 213);
const QPoint RecordButton(182, 300);
const QPoint SaveButton(280, 413);
const QPoint FileMenu(20, 10);
const int ExitEntry = 4; // Settings, About..., Help, Exit

// The rows of a statement on the store file, each a map of column to value.
QList<QVariantMap> storeRows(const QString& path, const QString& sql)
{
    QList<QVariantMap> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql)) {
                while (query.next()) {
                    QVariantMap row;
                    for (int i = 0; i < query.record().count(); ++i)
                        row.insert(query.record().fieldName(i), query.value(i));
                    rows.append(row);
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return rows;
}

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

    QTemporaryDir root;
    XServer xvfb;
    XDriver x;
    QProcess tavix;
    QString display;
    QByteArray log;

    bool waitForLog(const QByteArray& text)
    {
        QDeadlineTimer deadline(Timeout);
        while (!log.contains(text) && !deadline.hasExpired() && tavix.state() == QProcess::Running) {
            tavix.waitForReadyRead(1000);
            log += tavix.readAll();
        }
        return log.contains(text);
    }

    QString home() const { return root.filePath(QStringLiteral("home")); }
    QString store() const { return home() + QStringLiteral("/.tavix/tavix_db.sqlite"); }
    QString recordingFile() const { return home() + QStringLiteral("/.tavix/tavix_recording.wav"); }

    bool startProgram()
    {
        QDir(root.path()).mkpath(QStringLiteral("home/.tavix"));
        QDir(root.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        {
            QSettings settings(root.filePath(QStringLiteral("config/Dravmoor/Tavix.conf")), QSettings::IniFormat);
            settings.setValue(QStringLiteral("FirstStart"), false);
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("TMPDIR"), root.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("TAVIX_SHARE_DIR"), root.filePath(QStringLiteral("dest/usr/share")));
        environment.insert(QStringLiteral("TAVIX_MICROPHONE_WAV"), root.filePath(QStringLiteral("tone.wav")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("PHONON_GST_AUDIOSINK"), QStringLiteral("fake"));
        environment.insert(QStringLiteral("TAVIX_DEVICE_ONLINE"), QStringLiteral("0"));
        tavix.setProcessEnvironment(environment);
        tavix.setProcessChannelMode(QProcess::MergedChannels);
        tavix.start(root.filePath(QStringLiteral("dest/usr/bin/Tavix")), QStringList());
        // Offline from the start: the home says so once, before anything else is touched.
        return tavix.waitForStarted(Timeout) && waitForLog(ReadyLine) && x.answerBox(QStringLiteral("Offline mode"), Timeout);
    }

    // The recorder, reached from the home through the chooser's Voice button: its window
    // id, or empty. The first clicks may land while the start-up splash still covers the
    // home, so the road is tried again until the recorder shows.
    QString openRecorder()
    {
        const QString home = x.waitForWindow(QStringLiteral("Tavix"), Timeout);
        if (home.isEmpty())
            return QString();
        for (int attempt = 0; attempt < 10; ++attempt) {
            x.click(home, NewTaskButton);
            QTest::qWait(500);
            x.click(home, VoiceButton);
            const QString recorder = x.waitForWindow(QStringLiteral("Tavix Recorder"), 5000);
            if (!recorder.isEmpty())
                return recorder;
        }
        return QString();
    }

private slots:
    void initTestCase()
    {
        QProcess install;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DESTDIR"), root.filePath(QStringLiteral("dest")));
        install.setProcessEnvironment(environment);
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral("cmake"),
                      {"--install", qEnvironmentVariable("TAVIX_BUILD_DIR"), "--prefix", "/usr"});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAll().constData());
        QVERIFY(ToneFile::writeTone(root.filePath(QStringLiteral("tone.wav")), 440, 3000));

        display = xvfb.start(Timeout);
        QVERIFY2(!display.isEmpty(), "Xvfb did not start");
        x.setDisplay(display);
    }

    void cleanupTestCase()
    {
        if (tavix.state() != QProcess::NotRunning) {
            tavix.terminate();
            if (!tavix.waitForFinished(10000))
                tavix.kill();
        }
    }

    void shouldKeepAVoiceMemoTakenFromTheChooserAfterExit()
    {
        QVERIFY2(startProgram(), log.constData());
        const QString recorder = openRecorder();
        QVERIFY2(!recorder.isEmpty(), log.constData());

        // Record, a second and a half of the tone at the microphone's pace, and stop.
        x.click(recorder, RecordButton);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(recordingFile()).size() > 44 + 24000, Timeout);
        x.click(recorder, RecordButton);
        QVERIFY2(waitForLog("Recorder state: 0"), log.constData());

        // Leaving the recorder keeps the memo and hands the task to the task editor.
        QVERIFY(x.closeWindow(recorder));
        const QString editor = x.waitForWindow(QStringLiteral("Task Editor"), Timeout);
        QVERIFY2(!editor.isEmpty(), log.constData());
        QVERIFY2(waitForLog("New binary created. Type: 6"), log.constData());
        const QString attached =
            QStringLiteral("SELECT b.todo_id, b.type, b.note, b.data FROM BINARY b JOIN TODO_PROJECT t "
                           "ON t.todo_id = b.todo_id WHERE b.is_deleted = 0 AND t.is_deleted = 0");
        QCOMPARE(storeRows(store(), attached).size(), 1);
        QVERIFY(!QFile::exists(recordingFile()));

        // A name, and Save.
        x.xdotool({"windowfocus", "--sync", editor});
        x.xdotool({"type", "--delay", "20", "Water plants"});
        x.click(editor, SaveButton);
        QVERIFY2(x.waitForNoWindow(QStringLiteral("Task Editor"), Timeout), log.constData());

        // Exit from the home's File menu.
        const QString home = x.waitForWindow(QStringLiteral("Tavix"), Timeout);
        const QStringList before = x.shownWindows();
        x.click(home, FileMenu);
        QVERIFY(x.waitForAnotherWindow(before, Timeout));
        QStringList keys{"key"};
        for (int i = 0; i < ExitEntry; ++i)
            keys << "Down";
        x.xdotool(keys << "Return");
        QVERIFY2(tavix.waitForFinished(Timeout), log.constData());
        log += tavix.readAll();
        QCOMPARE(tavix.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tavix.exitCode(), 0);

        // The store file keeps the named task and its recording of the tone.
        const QList<QVariantMap> rows = storeRows(store(), attached);
        QCOMPARE(rows.size(), 1);
        const QVariantMap binary = rows.first();
        QCOMPARE(binary.value("type").toInt(), 6);
        QCOMPARE(binary.value("note").toString(), QStringLiteral("Recording"));
        const double hertz = recordedPitch(binary.value("data").toByteArray());
        QVERIFY2(qAbs(hertz - 440) <= 10, qPrintable(QString::number(hertz)));
        const QList<QVariantMap> tasks = storeRows(
            store(), QStringLiteral("SELECT note FROM TODO_PROJECT WHERE todo_id = %1").arg(binary.value("todo_id").toInt()));
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(tasks.first().value("note").toString().trimmed(), QStringLiteral("Water plants"));
    }
};

QTEST_GUILESS_MAIN(VoiceRoadProgramTest)
#include "voiceroadprogramtest.moc"
