// The voice recorder on the system's microphone. Without a sound card recording fails
// and says so; with ALSA's default capture made a file of raw 8 kHz samples it records
// that file's tone.
#include "AttachmentsFixture.h"
#include "IconButton.h"
#include "Paths.h"
#include "Recorder.h"
#include "ToneFile.h"

#include <QDir>
#include <QTemporaryDir>

using namespace AttachmentsFixture;

Q_DECLARE_METATYPE(Tavix::Binary*)

class RecorderDeviceTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir sources;

    bool alsaFileCapture() const { return qEnvironmentVariableIsSet("TAVIX_TEST_ALSA_FILE"); }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<Tavix::Binary*>();
        qunsetenv("TAVIX_MICROPHONE_WAV");
        if (alsaFileCapture()) {
            const QString raw = sources.filePath("tone.raw");
            QFile samples(raw);
            QVERIFY(samples.open(QIODevice::WriteOnly));
            samples.write(ToneFile::toneSamples(440, 20000));
            samples.close();
            QFile config(QDir::homePath() + "/.asoundrc");
            QVERIFY(config.open(QIODevice::WriteOnly));
            config.write(QString("pcm.!default {\n"
                                 "    type file\n"
                                 "    slave.pcm \"null\"\n"
                                 "    file \"/dev/null\"\n"
                                 "    infile \"%1\"\n"
                                 "    format \"raw\"\n"
                                 "}\n").arg(raw).toUtf8());
        }
        pool();
    }

    void shouldRecordFromTheSystemMicrophoneOrSayWhyNot()
    {
        Tavix::Todo* todo = storeTodo("Call the plumber");
        Recorder recorder;
        recorder.setTodo(todo);
        QSignalSpy created(&recorder, &Recorder::binaryCreated);
        QSignalSpy finished(&recorder, &Recorder::voiceSyncFinished);
        recorder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&recorder));
        recorder.controlButton()->click();

        if (!alsaFileCapture()) {
            QTRY_VERIFY_WITH_TIMEOUT(recorder.state() == Recorder::Idle, 15000);
            bool noted = false;
            for (QWidget* widget : QApplication::allWidgets()) {
                auto* banner = qobject_cast<Tavix::NoteBanner*>(widget);
                noted = noted || (banner && banner->text().startsWith("Cannot record: "));
            }
            QVERIFY(noted);
            QCOMPARE(recorder.controlButton()->text(), QString("Record"));
            recorder.hide();
            QCOMPARE(created.count(), 0);
            QCOMPARE(finished.count(), 1);
            QVERIFY(binaryRows(todo).isEmpty());
            QVERIFY(!QFile::exists(Tavix::Paths::recordingFile()));
            return;
        }

        // Not paced: the file capture reads as fast as it is asked.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(Tavix::Paths::recordingFile()).size() > 44 + 8000, 15000);
        QCOMPARE(recorder.state(), int(Recorder::Recording));
        recorder.controlButton()->click();
        recorder.hide();
        QCOMPARE(created.count(), 1);
        const QList<QVariantMap> stored = binaryRows(todo);
        QCOMPARE(stored.size(), 1);
        QTemporaryDir dir;
        QFile copy(dir.filePath("copy.wav"));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(stored.first().value("data").toByteArray());
        copy.close();
        QString why;
        const QByteArray samples = WavFileMicrophone::readSamples(copy.fileName(), &why);
        QVERIFY2(!samples.isEmpty(), qPrintable(why));
        // The capture is not paced: past the end of its file it reads silence. Measure the
        // first second of sound.
        int start = 0;
        while (start + 1 < samples.size() && samples[start] == 0 && samples[start + 1] == 0)
            start += 2;
        const double hertz = ToneFile::pitch(samples.mid(start, 16000), 8000);
        QVERIFY2(qAbs(hertz - 440) <= 10, qPrintable(QString("%1 Hz in %2 bytes").arg(hertz).arg(samples.size())));
    }
};

QTEST_MAIN(RecorderDeviceTest)
#include "recorderdevicetest.moc"
