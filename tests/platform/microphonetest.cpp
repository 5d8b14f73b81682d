/*
 * Tests recording from a WAV file in place of a real microphone, and the choice of codec and
 * container names for the real one. Small helpers build WAV files byte by byte, so that a chunk
 * can claim a size it does not have. The recorder tests write such a source, record it to a second
 * file, and check the signals, the state and the bytes that come out. Recording advances in the
 * event loop, so tests that expect samples have to wait between record() and stop(), while
 * refusals are expected before record() returns.
 */
#include "AudioRecorderMicrophone.h"
#include "LogCapture.h"
#include "WavFileMicrophone.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Makes 16-bit little-endian samples, so 800 samples are 1600 bytes. The values climb from -10000
// to 9500 in steps of 500 and repeat every 40 samples.
QByteArray samples(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        // The first value, -10000, is 0xD8F0 as 16 bits and is stored as F0 D8.
        const auto value = qint16((i % 40) * 500 - 10000);
        bytes.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
    }
    return bytes;
}

// False when the file cannot be opened or the write comes up short. The file closes on return, so
// a reader opened afterwards sees all the bytes.
bool writeWav(const QString& path, const QByteArray& header, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(header + data) == header.size() + data.size();
}

// The claimed size is written low byte first and is never checked against the body; the damaged
// sources rest on that. 0x80000000 becomes 00 00 00 80.
QByteArray chunk(const QByteArray& id, quint32 claimed, const QByteArray& body = QByteArray())
{
    QByteArray bytes = id;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((claimed >> shift) & 0xff));
    return bytes + body;
}

// Cuts the format chunk out of a complete 44-byte header: it skips the 12 bytes of RIFF, size and
// WAVE, then takes 8 bytes of chunk header and 16 of body.
QByteArray formatChunk()
{
    return WavFileMicrophone::wavHeader(8000, 1, 0).mid(12, 24);
}

// The outer size is computed from what is really there, 4 bytes for WAVE plus the chunks, so a
// false claim sits in an inner chunk alone.
QByteArray riff(const QByteArray& chunks)
{
    return chunk("RIFF", quint32(4 + chunks.size()), "WAVE" + chunks);
}

} // namespace

class MicrophoneTest : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests and removed with the test object. Rows reuse the same file names, which
    // works because opening for writing empties the old file.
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
        // One change into recording and one back to stopped; starting over at the source's end
        // must not show as a change of state.
        QCOMPARE(states.count(), 2);

        QString why;
        const QByteArray recorded = WavFileMicrophone::readSamples(output, &why);
        QVERIFY2(!recorded.isEmpty(), qPrintable(why));
        // The file holds the 44-byte header and the samples, with nothing behind them.
        QCOMPARE(QFileInfo(output).size(), qint64(44 + recorded.size()));
        QCOMPARE(recorded.left(source.size()), source);
        // The second 1600 bytes must be the source from its first byte again, so nothing is lost
        // or added where it starts over. The inner left() cuts the expected bytes to the length
        // recorded, should the second pass be incomplete.
        QCOMPARE(recorded.mid(source.size(), source.size()), source.left(recorded.mid(source.size(), source.size()).size()));
    }

    void shouldReportAnUnusableSourceOrOutput_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("writableOutput");
        QTest::addColumn<int>("error");
        QTest::newRow("44.1 kHz") << WavFileMicrophone::wavHeader(44100, 1, 1600) << true << int(QMediaRecorder::FormatError);
        QTest::newRow("stereo") << WavFileMicrophone::wavHeader(8000, 2, 1600) << true << int(QMediaRecorder::FormatError);
        // The text is 12 bytes long, as long as the RIFF preamble, and samples follow it, so it is
        // refused for its content and not for being short.
        QTest::newRow("not a WAV file") << QByteArray("hello, world") << true << int(QMediaRecorder::FormatError);
        // The source is good here, so the error can come only from opening the output.
        QTest::newRow("output in a missing folder") << WavFileMicrophone::wavHeader(8000, 1, 1600) << false
                                                    << int(QMediaRecorder::ResourceError);
    }

    void shouldReportAnUnusableSourceOrOutput()
    {
        QFETCH(QByteArray, header);
        QFETCH(bool, writableOutput);
        QFETCH(int, error);
        const QString sourcePath = dir.filePath("bad.wav");
        // 800 samples are the 1600 bytes that the headers claim, which leaves the format as the
        // one thing wrong with the first two sources.
        QVERIFY(writeWav(sourcePath, header, samples(800)));
        WavFileMicrophone microphone(sourcePath);
        QSignalSpy errors(&microphone, &Microphone::errorOccurred);
        microphone.setOutputLocation(QUrl::fromLocalFile(writableOutput ? dir.filePath("bad-out.wav")
                                                                        : dir.filePath("missing/out.wav")));
        microphone.record();
        // Counted without running the event loop, so the error has to be emitted inside record().
        QCOMPARE(errors.count(), 1);
        QCOMPARE(int(microphone.error()), error);
        QVERIFY(!microphone.errorString().isEmpty());
        QCOMPARE(microphone.state(), QMediaRecorder::StoppedState);
    }

    // A pipe, a folder or a link to nowhere at the output is refused at once and left as
    // it is; the recorder never waits on it.
    void shouldLeaveAnOutputThatIsNoFileAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << "fifo";
        QTest::newRow("folder") << "folder";
        QTest::newRow("link to a missing file") << "link";
    }

    void shouldLeaveAnOutputThatIsNoFileAlone()
    {
        QFETCH(QString, kind);
        const QString sourcePath = dir.filePath("good.wav");
        QVERIFY(writeWav(sourcePath, WavFileMicrophone::wavHeader(8000, 1, 1600), samples(800)));
        // A folder of its own for each row, so that the listing at the end shows nothing but what
        // this row made.
        QTemporaryDir outputs;
        const QString output = outputs.filePath("out.wav");
        // Nobody reads from the pipe, so an ordinary blocking open for writing would hang here.
        if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(output).constData(), 0600), 0);
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(output));
        else
            QVERIFY(QFile::link(outputs.filePath("nowhere.wav"), output));
        const QFileInfo before(output);
        WavFileMicrophone microphone(sourcePath);
        QSignalSpy errors(&microphone, &Microphone::errorOccurred);
        microphone.setOutputLocation(QUrl::fromLocalFile(output));
        microphone.record();
        QCOMPARE(errors.count(), 1);
        QCOMPARE(microphone.error(), QMediaRecorder::ResourceError);
        QCOMPARE(microphone.state(), QMediaRecorder::StoppedState);
        const QFileInfo after(output);
        QCOMPARE(after.isDir(), before.isDir());
        QCOMPARE(after.isSymLink(), before.isSymLink());
        QCOMPARE(after.isFile(), before.isFile());
        // Without QDir::System the listing would leave out the pipe and the dangling link. A
        // single entry also shows that nowhere.wav was not created through the link.
        QCOMPARE(QDir(outputs.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{"out.wav"});
    }

    // Damaged or hostile sources: each is answered at once (no endless walk, no read
    // outside the file), logged, and the samples that are there are used.
    void shouldBoundEveryChunkOfTheSource_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("sparseSize"); // grown with a hole to this size when > 0
        QTest::addColumn<qint64>("samplesFound");
        QTest::addColumn<QString>("logged");
        const QByteArray good = samples(400);
        // Added in 32 bits, this claim and the 8-byte chunk header make 0, so a careless walk
        // would stay on the same chunk for ever.
        QTest::newRow("data before fmt claiming 0xFFFFFFF8")
            << riff(chunk("data", 0xFFFFFFF8u, good) + formatChunk()) << qint64(0) << qint64(0) << "claims 4294967288 bytes";
        // Read as a signed 32-bit number this claim is negative and would send the walk backwards.
        QTest::newRow("data before fmt claiming 0x80000000")
            << riff(chunk("data", 0x80000000u, good) + formatChunk()) << qint64(0) << qint64(0) << "claims 2147483648 bytes";
        QTest::newRow("fmt claiming more than the file")
            << riff(chunk("fmt ", 0xFFFFFFFFu) + good) << qint64(0) << qint64(0) << "reading stops there";
        // The format is known here, but the chunk claims to run past the end of the file, so no
        // data chunk can follow it.
        QTest::newRow("list chunk overrunning before the data")
            << riff(formatChunk() + chunk("LIST", 0x7FFFFFF0u, good)) << qint64(0) << qint64(0) << "\"LIST\"";
        // With the format already read, the 800 bytes present are used, although the chunk claims
        // nearly 4 GiB.
        QTest::newRow("data cut short keeps its samples")
            << riff(formatChunk() + chunk("data", 0xFFFFFFF0u, good)) << qint64(0) << qint64(good.size()) << "using those";
        // The chunk really holds 801 bytes; a sample takes two, so the last byte is half a sample
        // and 800 remain.
        QTest::newRow("odd tail byte dropped")
            << riff(formatChunk() + chunk("data", quint32(good.size() + 1), good + 'x')) << qint64(0)
            << qint64(good.size()) << QString();
        // The header parts take 12 + 24 + 8 = 44 bytes and the rest is a hole. The outer RIFF size
        // still says 36, so the samples found must not be limited by it.
        QTest::newRow("1 GiB of samples, sparse")
            << riff(formatChunk() + chunk("data", 1u << 30)) << qint64(44) + (qint64(1) << 30) << (qint64(1) << 30)
            << QString();
    }

    void shouldBoundEveryChunkOfTheSource()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, sparseSize);
        QFETCH(qint64, samplesFound);
        QFETCH(QString, logged);
        const QString sourcePath = dir.filePath("hostile.wav");
        {
            // The block closes the file, so its bytes are on disk before the source is opened for
            // reading.
            QFile file(sourcePath);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(bytes), qint64(bytes.size()));
            if (sparseSize > 0)
                QVERIFY(file.resize(sparseSize));
        }
        // The same road over a good source, just before: looking for its samples, a short
        // take and its end. A hostile source costs no more than that.
        const QString goodPath = dir.filePath("good.wav");
        QVERIFY(writeWav(goodPath, WavFileMicrophone::wavHeader(8000, 1, 800), samples(400)));
        QElapsedTimer reference;
        reference.start();
        {
            QFile good(goodPath);
            QVERIFY(good.open(QIODevice::ReadOnly));
            QString why;
            QCOMPARE(WavFileMicrophone::findSamples(good, goodPath, &why).length, qint64(800));
            WavFileMicrophone microphone(goodPath);
            microphone.setOutputLocation(QUrl::fromLocalFile(dir.filePath("good-out.wav")));
            microphone.record();
            // qWait() keeps the event loop running, which a plain sleep would not, so the take can
            // grow.
            QTest::qWait(120);
            microphone.stop();
        }
        const qint64 referenceMs = reference.elapsed();

        QElapsedTimer timer;
        timer.start();
        // Capturing starts after the good source is done, so nothing logged for that one is
        // counted.
        LogCapture log;
        QFile in(sourcePath);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QString why;
        const WavFileMicrophone::SampleSpan span = WavFileMicrophone::findSamples(in, sourcePath, &why);
        QCOMPARE(span.length, samplesFound);
        // Whatever a chunk claims, the span must end inside the file: for the data cut short that
        // is 44 + 800 bytes.
        QVERIFY2(span.offset + span.length <= in.size(), qPrintable(why));
        // Checked before the recorder opens the same source, so the one line expected is from the
        // search above. An empty text skips the check; it does not demand silence.
        if (!logged.isEmpty())
            QVERIFY2(log.plainLines().filter(logged).size() == 1, qPrintable(log.plainLines().join('\n')));

        // Recording streams from the source: a short take of a huge file is quick and small.
        WavFileMicrophone microphone(sourcePath);
        QSignalSpy errors(&microphone, &Microphone::errorOccurred);
        const QString output = dir.filePath("hostile-out.wav");
        microphone.setOutputLocation(QUrl::fromLocalFile(output));
        microphone.record();
        // A source without usable samples is refused once, inside record(); there is then no take
        // to wait for.
        QCOMPARE(errors.count(), samplesFound > 0 ? 0 : 1);
        if (samplesFound > 0) {
            QTest::qWait(120);
            microphone.stop();
            QVERIFY(QFileInfo(output).size() > 44);
            // 16000 bytes are one second at 8000 Hz and two bytes a sample. The 120 ms take needs
            // about 1920, which leaves room for a slow machine but not for copying the whole
            // source.
            QVERIFY(QFileInfo(output).size() < 44 + 16000);
        }
        const qint64 hostileMs = timer.elapsed();
        // The reference contains the same 120 ms wait, so the limit is at least about 360 ms and
        // grows with the load of the machine.
        QVERIFY2(hostileMs <= 3 * referenceMs,
                 qPrintable(QStringLiteral("%1 ms against %2 ms for a good source").arg(hostileMs).arg(referenceMs)));
        QFile::remove(sourcePath);
    }

    void shouldPickTheBackEndsOwnNames_data()
    {
        QTest::addColumn<QString>("wish");
        QTest::addColumn<QStringList>("supported");
        QTest::addColumn<QStringList>("alternatives");
        QTest::addColumn<QString>("picked");
        // A wish that is supported as it stands wins, even though an alternative would fit another
        // name in the list.
        QTest::newRow("known") << "audio/PCM" << QStringList{"audio/PCM", "audio/x-raw"} << QStringList{"x-raw"} << "audio/PCM";
        // Alternatives are found inside the longer supported names: x-raw picks audio/x-raw, and
        // the full name is what comes back.
        QTest::newRow("codec") << "audio/PCM" << QStringList{"audio/mpeg", "audio/x-raw"} << QStringList{"x-raw", "pcm"} << "audio/x-raw";
        QTest::newRow("container") << "wav" << QStringList{"video/quicktime", "audio/x-wav"} << QStringList{"x-wav", "wav"} << "audio/x-wav";
        // When nothing fits, the wish itself is returned, so the result is not empty.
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
