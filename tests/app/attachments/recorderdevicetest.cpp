// The voice recorder on the system's microphone. Without a sound card recording fails
// and says so; with ALSA's default capture made a file of raw 8 kHz samples it records
// that file's tone.
#include "AttachmentsFixture.h"
#include "IconButton.h"
#include "Paths.h"
#include "Recorder.h"
#include "ToneFile.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace AttachmentsFixture;

Q_DECLARE_METATYPE(Tavix::Binary*)

namespace {

// A named pipe that ALSA's file plug-in reads as its capture input, fed with a tone at
// the pace of a sound card. Over its "null" slave the plug-in alone reads as fast as it
// is asked: GStreamer's source then overruns its ring buffer and puts silence where it
// dropped periods, which is no longer the tone.
class PacedTonePipe
{
public:
    static constexpr int PeriodSamples = 80; // 10 ms at 8 kHz

    bool start(const QString& path, double hertz)
    {
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            return false;
        // Read-write: the open does not wait for a reader, and the pipe never reports a
        // broken reader while the plug-in closes and opens the device again.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0)
            return false;
        const QByteArray second = ToneFile::toneSamples(hertz, 1000);
        m_tone.assign(second.constBegin(), second.constEnd());
        m_feeder = std::thread([this] { feed(); });
        return true;
    }

    ~PacedTonePipe()
    {
        m_stop = true;
        if (m_feeder.joinable())
            m_feeder.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    // One period every 10 ms, as long as the reader keeps up: while nobody reads, the
    // pipe holds no more than a few periods, so that a capture starts on the present
    // sound instead of a backlog it would read in a burst. The tone's second holds whole
    // periods, so the tone continues without a jump.
    void feed()
    {
        const size_t periodBytes = PeriodSamples * 2;
        auto due = std::chrono::steady_clock::now();
        size_t at = 0;
        while (!m_stop) {
            int queued = 0;
            if (::ioctl(m_fd, FIONREAD, &queued) == 0 && queued < int(4 * periodBytes)) {
                const ssize_t written = ::write(m_fd, m_tone.data() + at, periodBytes);
                if (written < 0 && errno != EAGAIN)
                    return;
                at = (at + periodBytes) % m_tone.size();
            }
            due += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(due);
        }
    }

    std::vector<char> m_tone;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_feeder;
};

quint32 le32(const QByteArray& bytes, int at)
{
    return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 | quint32(quint8(bytes[at + 2])) << 16
        | quint32(quint8(bytes[at + 3])) << 24;
}

} // namespace

class RecorderDeviceTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir sources;
    PacedTonePipe tone;

    bool alsaFileCapture() const { return qEnvironmentVariableIsSet("TAVIX_TEST_ALSA_FILE"); }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<Tavix::Binary*>();
        qunsetenv("TAVIX_MICROPHONE_WAV");
        if (alsaFileCapture()) {
            // ALSA's default capture, even where a sound server runs or could be started.
            qputenv("PULSE_SERVER", QFile::encodeName("unix:" + sources.filePath("no-sound-server")));
            const QString raw = sources.filePath("tone.raw");
            QVERIFY(tone.start(raw, 440));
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

        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(Tavix::Paths::recordingFile()).size() > 44 + 2 * 16000, 15000);
        QCOMPARE(recorder.state(), int(Recorder::Recording));
        recorder.controlButton()->click();
        recorder.hide();
        QCOMPARE(created.count(), 1);
        const QList<QVariantMap> stored = binaryRows(todo);
        QCOMPARE(stored.size(), 1);
        const QByteArray wav = stored.first().value("data").toByteArray();
        QTemporaryDir dir;
        QFile copy(dir.filePath("copy.wav"));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(wav);
        copy.close();
        QString why;
        const QByteArray samples = WavFileMicrophone::readSamples(copy.fileName(), &why);
        QVERIFY2(!samples.isEmpty(), qPrintable(why));
        // The header counts every sample the file holds: a player reads no more.
        QVERIFY(wav.size() >= 44 && wav.mid(36, 4) == "data");
        QCOMPARE(le32(wav, 4), quint32(wav.size() - 8));
        QCOMPARE(le32(wav, 40), quint32(wav.size() - 44));
        // A capture opens with a little silence until the first period arrives: measure
        // the first second of sound.
        int start = 0;
        while (start + 1 < samples.size() && samples[start] == 0 && samples[start + 1] == 0)
            start += 2;
        const double hertz = ToneFile::pitch(samples.mid(start, 16000), 8000);
        QVERIFY2(qAbs(hertz - 440) <= 10, qPrintable(QString("%1 Hz in %2 bytes").arg(hertz).arg(samples.size())));
    }
};

QTEST_MAIN(RecorderDeviceTest)
#include "recorderdevicetest.moc"
