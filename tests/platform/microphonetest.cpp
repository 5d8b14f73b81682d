#include "AudioRecorderMicrophone.h"
#include "WavFileMicrophone.h"

#include <QDataStream>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray samples(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        const auto value = qint16((i % 40) * 500 - 10000);
        bytes.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
    }
    return bytes;
}

bool writeWav(const QString& path, const QByteArray& header, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(header + data) == header.size() + data.size();
}

} // namespace

class MicrophoneTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

private slots:
    void shouldRecordTheSourceAsAWavFile()
    {
        const QByteArray source = samples(800);
        const QString sourcePath = dir.filePath("source.wav");
        QVERIFY(writeWav(sourcePath, WavFileMicrophone::wavHeader(8000, 1, quint32(source.size())), source));
        WavFileMicrophone microphone(sourcePath);
        QSignalSpy states(&microphone, &Microphone::stateChanged);
        const QString output = dir.filePath("out.wav");
        microphone.setOutputLocation(QUrl::fromLocalFile(output));
        microphone.record();
        QCOMPARE(microphone.state(), QMediaRecorder::RecordingState);
        // More than the source holds: it starts over from the beginning.
        QTRY_VERIFY(QFileInfo(output).size() > 44 + 3 * source.size());
        microphone.stop();
        QCOMPARE(microphone.state(), QMediaRecorder::StoppedState);
        QCOMPARE(states.count(), 2);

        QString why;
        const QByteArray recorded = WavFileMicrophone::readSamples(output, &why);
        QVERIFY2(!recorded.isEmpty(), qPrintable(why));
        QCOMPARE(QFileInfo(output).size(), qint64(44 + recorded.size()));
        QCOMPARE(recorded.left(source.size()), source);
        QCOMPARE(recorded.mid(source.size(), source.size()), source.left(recorded.mid(source.size(), source.size()).size()));
    }

    void shouldReportAnUnusableSourceOrOutput_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("writableOutput");
        QTest::addColumn<int>("error");
        QTest::newRow("44.1 kHz") << WavFileMicrophone::wavHeader(44100, 1, 1600) << true << int(QMediaRecorder::FormatError);
        QTest::newRow("stereo") << WavFileMicrophone::wavHeader(8000, 2, 1600) << true << int(QMediaRecorder::FormatError);
        QTest::newRow("not a WAV file") << QByteArray("hello, world") << true << int(QMediaRecorder::FormatError);
        QTest::newRow("output in a missing folder") << WavFileMicrophone::wavHeader(8000, 1, 1600) << false
                                                    << int(QMediaRecorder::ResourceError);
    }

    void shouldReportAnUnusableSourceOrOutput()
    {
        QFETCH(QByteArray, header);
        QFETCH(bool, writableOutput);
        QFETCH(int, error);
        const QString sourcePath = dir.filePath("bad.wav");
        QVERIFY(writeWav(sourcePath, header, samples(800)));
        WavFileMicrophone microphone(sourcePath);
        QSignalSpy errors(&microphone, &Microphone::errorOccurred);
        microphone.setOutputLocation(QUrl::fromLocalFile(writableOutput ? dir.filePath("bad-out.wav")
                                                                        : dir.filePath("missing/out.wav")));
        microphone.record();
        QCOMPARE(errors.count(), 1);
        QCOMPARE(int(microphone.error()), error);
        QVERIFY(!microphone.errorString().isEmpty());
        QCOMPARE(microphone.state(), QMediaRecorder::StoppedState);
    }

    void shouldPickTheBackEndsOwnNames_data()
    {
        QTest::addColumn<QString>("wish");
        QTest::addColumn<QStringList>("supported");
        QTest::addColumn<QStringList>("alternatives");
        QTest::addColumn<QString>("picked");
        QTest::newRow("known") << "audio/PCM" << QStringList{"audio/PCM", "audio/x-raw"} << QStringList{"x-raw"} << "audio/PCM";
        QTest::newRow("codec") << "audio/PCM" << QStringList{"audio/mpeg", "audio/x-raw"} << QStringList{"x-raw", "pcm"} << "audio/x-raw";
        QTest::newRow("container") << "wav" << QStringList{"video/quicktime", "audio/x-wav"} << QStringList{"x-wav", "wav"} << "audio/x-wav";
        QTest::newRow("none") << "wav" << QStringList{"audio/ogg"} << QStringList{"wav"} << "wav";
    }

    void shouldPickTheBackEndsOwnNames()
    {
        QFETCH(QString, wish);
        QFETCH(QStringList, supported);
        QFETCH(QStringList, alternatives);
        QFETCH(QString, picked);
        QCOMPARE(AudioRecorderMicrophone::pickName(wish, supported, alternatives), picked);
    }
};

QTEST_MAIN(MicrophoneTest)
#include "microphonetest.moc"
