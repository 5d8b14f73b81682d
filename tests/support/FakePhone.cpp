/*
 * Drives a helper process through its standard input and output, one request and one answer at a
 * time. start() has to succeed first, because it takes the READY line off the output. After that
 * each announcing method builds a list of fields for send(), which writes them as one
 * tab-separated line and blocks until SENT comes back.
 */
#include "FakePhone.h"

#include <QDeadlineTimer>

namespace {

const int ReplyTimeoutMs = 5000;
// A helper's start, which a loaded machine may hold up for long.
const int StartTimeoutMs = 60000;

// Waits for one whole line of output; empty on failure.
QByteArray readLine(QProcess& process, int timeoutMs = ReplyTimeoutMs)
{
    // One deadline spans all rounds: a chunk of output may stop in mid-line, and a fresh timeout
    // for each chunk could stretch the wait without end.
    QDeadlineTimer deadline(timeoutMs);
    while (!process.canReadLine() && !deadline.hasExpired() && process.state() == QProcess::Running)
        process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    // Asked again because the loop also ends when the process does, and its last line may still be
    // waiting in the buffer.
    return process.canReadLine() ? process.readLine().trimmed() : QByteArray();
}

} // namespace

FakePhone::FakePhone(QObject* parent)
    : QObject(parent)
{
    m_process.setProgram(QStringLiteral(TAVIX_FAKE_PHONE));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

FakePhone::~FakePhone()
{
    // The closed input is the cue to end; kill() comes only after the reply timeout, and the
    // second wait collects the process.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(ReplyTimeoutMs))
            m_process.kill();
        m_process.waitForFinished(ReplyTimeoutMs);
    }
}

bool FakePhone::start()
{
    m_process.start();
    return m_process.waitForStarted(StartTimeoutMs) && readLine(m_process, StartTimeoutMs) == "READY";
}

bool FakePhone::newChannels(const QList<Channel>& channels)
{
    QStringList fields{QStringLiteral("NEW")};
    // The dash keeps two fields to a channel: path /a without a number gives NEW, /a, - on the
    // line.
    for (const Channel& channel : channels)
        fields << channel.first << (channel.second.isEmpty() ? QStringLiteral("-") : channel.second);
    return send(fields);
}

bool FakePhone::newChannelsWithoutArguments()
{
    return send({QStringLiteral("EMPTY")});
}

bool FakePhone::newChannelsWithString(const QString& text)
{
    return send({QStringLiteral("STRING"), text});
}

bool FakePhone::callEnded(const QStringList& paths)
{
    return send(QStringList{QStringLiteral("END")} + paths);
}

bool FakePhone::callEndedWithObjectPath(const QString& path)
{
    return send({QStringLiteral("ENDOBJ"), path});
}

bool FakePhone::send(const QStringList& fields)
{
    m_process.write(fields.join(QLatin1Char('\t')).toUtf8() + '\n');
    return readLine(m_process) == "SENT";
}
