/*
 * Drives an AlarmSoundHost over two real pipes, with a recording player in place of one that makes
 * sound. Text lines written to one pipe should come out as calls on the player, noted in order as
 * strings, while the player's callbacks and a ping should come out as lines on the other pipe.
 * Each test builds its own HostOnPipes, so no calls or unread bytes carry over from one test to
 * the next. What goes through the input pipe needs a running event loop before its effect can be
 * checked.
 */
#include "AlarmPlayer.h"
#include "AlarmSoundHost.h"

#include <QSignalSpy>
#include <QUrl>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Records what it is told to do.
class RecordingPlayer : public AlarmPlayer
{
public:
    explicit RecordingPlayer(QStringList* calls)
        : calls(calls)
    {
    }

    void setTransitionTime(int ms) override { *calls << QStringLiteral("transition %1").arg(ms); }
    void setVolume(qreal volume) override { *calls << QStringLiteral("volume %1").arg(volume); }
    qreal volume() const override { return 0; }
    void playRingtone() override { *calls << QStringLiteral("ringtone"); }
    void play(const QUrl& file) override { *calls << QStringLiteral("play ") + file.toLocalFile(); }
    void stop() override { *calls << QStringLiteral("stop"); }
    bool isPlaying() const override { return playing; }
    // The line break is deliberate: the host's protocol has one message per line, so the test
    // expects it to arrive as a space.
    QString errorString() const override { return QStringLiteral("Could not\nopen the device"); }

    QStringList* calls;
    bool playing = false;
};

// A host between two pipes, as the service's player program runs it.
struct HostOnPipes {
    HostOnPipes()
    {
        // O_NONBLOCK on the second pipe lets heard() return at once when the host has written
        // nothing.
        if (::pipe2(toHost, O_CLOEXEC) != 0 || ::pipe2(fromHost, O_CLOEXEC | O_NONBLOCK) != 0)
            qFatal("no pipes");
        auto recording = std::make_unique<RecordingPlayer>(&calls);
        player = recording.get();
        host = std::make_unique<AlarmSoundHost>(std::move(recording), toHost[0], fromHost[1]);
    }
    ~HostOnPipes()
    {
        // The host goes first, while the descriptors it was given are still open; it also owns the
        // player, which writes into calls.
        host.reset();
        for (int fd : {toHost[0], toHost[1], fromHost[0], fromHost[1]})
            if (fd >= 0)
                ::close(fd);
    }
    void send(const QByteArray& bytes) { QVERIFY(::write(toHost[1], bytes.constData(), size_t(bytes.size())) == bytes.size()); }
    // Takes what is waiting now, up to 512 bytes, and removes it from the pipe; empty when there
    // is nothing.
    QByteArray heard()
    {
        char buffer[512];
        const ssize_t count = ::read(fromHost[0], buffer, sizeof buffer);
        return count > 0 ? QByteArray(buffer, int(count)) : QByteArray();
    }

    int toHost[2] = {-1, -1};
    int fromHost[2] = {-1, -1};
    QStringList calls;
    // Owned by host, so valid only until host is reset.
    RecordingPlayer* player = nullptr;
    std::unique_ptr<AlarmSoundHost> host;
};

} // namespace

// The player program's side of the alarm sound: lines in, the player's work, lines out.
class AlarmSoundHostTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldPlayWhatEachWholeLineSaysAndSkipTheRest_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("transition") << QByteArray("transition 5000\n") << QStringList{"transition 5000"};
        QTest::newRow("volume") << QByteArray("volume 0.3\n") << QStringList{"volume 0.3"};
        QTest::newRow("volume out of range") << QByteArray("volume 7\n") << QStringList();
        QTest::newRow("ringtone") << QByteArray("ringtone\n") << QStringList{"ringtone"};
        QTest::newRow("file") << QByteArray("file file:///tmp/wake%20up.ogg\n") << QStringList{"play /tmp/wake up.ogg"};
        QTest::newRow("not a local file") << QByteArray("file http://example.org/a.ogg\n") << QStringList();
        QTest::newRow("unknown word") << QByteArray("dance\n") << QStringList();
        QTest::newRow("line in pieces, then two") << QByteArray("ring|tone\nstop\nvolume 1\n")
                                                << QStringList{"ringtone", "stop", "volume 1"};
        QTest::newRow("no line end yet") << QByteArray("stop") << QStringList();
    }

    void shouldPlayWhatEachWholeLineSaysAndSkipTheRest()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, calls);
        HostOnPipes pipes;
        // The bar is not sent but marks a pause: "ring" goes out alone, and "tone" with its line
        // end follows 50 ms later, so the host has to join them.
        for (const QByteArray& piece : input.split('|')) {
            pipes.send(piece);
            QTest::qWait(50);
        }
        QTRY_COMPARE(pipes.calls, calls);
        // An expected empty list matches at once, so a call that comes late would show only after
        // this further wait.
        QTest::qWait(100);
        QCOMPARE(pipes.calls, calls);
    }

    void shouldTellWhatThePlayerDoesOneLineEach()
    {
        HostOnPipes pipes;
        pipes.player->playing = true;
        pipes.player->onStateChanged();
        pipes.player->onStateChanged(); // no change, nothing told
        pipes.player->playing = false;
        pipes.player->onFinished();
        pipes.player->onError();
        // No event loop has run since the host was built, so these lines must have been written
        // directly, not queued.
        QCOMPARE(pipes.heard(), QByteArray("ready\nplaying\nfinished\nerror Could not open the device\n"));
    }

    // The service's question whether the player still lives, answered without playing.
    void shouldAnswerAPing()
    {
        HostOnPipes pipes;
        pipes.send("ping\n");
        QByteArray heard;
        // Each read empties the pipe, so the pieces are added up until the answer is complete.
        QTRY_VERIFY((heard += pipes.heard()).endsWith("pong\n"));
        QCOMPARE(heard, QByteArray("ready\npong\n"));
        QCOMPARE(pipes.calls, QStringList());
    }

    void shouldCloseWhenItsInputEnds()
    {
        HostOnPipes pipes;
        QSignalSpy closed(pipes.host.get(), &AlarmSoundHost::closed);
        ::close(pipes.toHost[1]);
        // Keeps the destructor from closing the same number twice, which could by then belong to
        // another descriptor.
        pipes.toHost[1] = -1;
        QVERIFY(closed.wait(2000));
        QCOMPARE(pipes.calls, QStringList());
    }
};

QTEST_GUILESS_MAIN(AlarmSoundHostTest)
#include "alarmsoundhosttest.moc"
