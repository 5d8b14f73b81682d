/*
 * Drives a helper process and reads what it reports on its standard output, one line at a time:
 * READY once it can be called, then a tab-separated CALL line for each call. readOutput() turns
 * these into m_ready and m_calls, which start() and waitForCalls() wait on. The options gather in
 * m_arguments and reach the helper only in start(), so a change made while it runs takes effect at
 * the next start.
 */
#include "FakeDBusService.h"

#include <QDeadlineTimer>
#include <QTest>

namespace {

// A helper's start, which a loaded machine may hold up for long.
const int StartTimeoutMs = 60000;

// Undoes the escapes that keep tabs and line ends inside an argument from breaking the line
// format. The character after a backslash is consumed with it, so two backslashes and an n give
// one backslash and an n, not a line end. A lone backslash at the end stays.
QString unescaped(const QString& text)
{
    QString result;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text.at(++i);
            result += next == QLatin1Char('t') ? QChar('\t') : next == QLatin1Char('n') ? QChar('\n') : next;
        } else {
            result += text.at(i);
        }
    }
    return result;
}

} // namespace

FakeDBusService::FakeDBusService(Bus bus, const QString& service, const QString& path, QObject* parent)
    : QObject(parent)
{
    const QString busName = bus == Bus::System ? QStringLiteral("system") : QStringLiteral("session");
    m_arguments << QStringLiteral("--bus") << busName << QStringLiteral("--service") << service
                << QStringLiteral("--path") << path;
    m_process.setProgram(QStringLiteral(TAVIX_FAKE_DBUS_SERVICE));
    // Errors of the helper go to the test's own error output and never mix with the lines parsed
    // here.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &FakeDBusService::readOutput);
}

FakeDBusService::~FakeDBusService()
{
    stop();
}

// The service is not started yet, and without a parent the caller owns it.
FakeDBusService* FakeDBusService::notifications(QObject* parent)
{
    return new FakeDBusService(Bus::System, QStringLiteral("org.freedesktop.Notifications"),
                               QStringLiteral("/org/freedesktop/Notifications"), parent);
}

FakeDBusService* FakeDBusService::desktopNotifications(QObject* parent)
{
    auto* service = new FakeDBusService(Bus::Session, QStringLiteral("org.freedesktop.Notifications"),
                                        QStringLiteral("/org/freedesktop/Notifications"), parent);
    service->setAnsweredMembers({QStringLiteral("Notify"), QStringLiteral("CloseNotification")});
    return service;
}

void FakeDBusService::setAnsweredMembers(const QStringList& members)
{
    // Drops the pairs of an earlier call, flag and value together; the search starts afresh each
    // time because erasing shifts the positions.
    for (int i = m_arguments.indexOf(QStringLiteral("--answer")); i >= 0; i = m_arguments.indexOf(QStringLiteral("--answer")))
        m_arguments.erase(m_arguments.begin() + i, m_arguments.begin() + i + 2);
    for (const QString& member : members)
        m_arguments << QStringLiteral("--answer") << member;
}

void FakeDBusService::setSilent(bool silent)
{
    m_arguments.removeAll(QStringLiteral("--silent"));
    if (silent)
        m_arguments.append(QStringLiteral("--silent"));
}

bool FakeDBusService::start()
{
    // A restart must wait for a new READY. The calls collected so far are kept, so counts run on
    // across restarts.
    m_ready = false;
    m_process.setArguments(m_arguments);
    m_process.start();
    if (!m_process.waitForStarted(StartTimeoutMs))
        return false;
    QDeadlineTimer deadline(StartTimeoutMs);
    // waitForReadyRead() emits the signal that runs readOutput(), which sets m_ready without an
    // event loop. A helper that exits early ends the wait before the deadline.
    while (!m_ready && !deadline.hasExpired() && m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    return m_ready;
}

void FakeDBusService::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

QList<FakeDBusService::Call> FakeDBusService::calls() const
{
    return m_calls;
}

bool FakeDBusService::waitForCalls(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_calls.size() >= count; }, timeoutMs);
}

void FakeDBusService::readOutput()
{
    // A chunk may end in the middle of a line or of a UTF-8 character, so the rest waits in
    // m_pending and only whole lines are decoded.
    m_pending += m_process.readAllStandardOutput();
    int end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pending.left(end));
        m_pending.remove(0, end + 1);
        if (line == QLatin1String("READY")) {
            m_ready = true;
            continue;
        }
        const QStringList fields = line.split(QLatin1Char('\t'));
        // A call needs at least its interface and member; other lines are skipped.
        if (fields.size() < 3 || fields.first() != QLatin1String("CALL"))
            continue;
        Call call{fields.at(1), fields.at(2), {}};
        // Unescaping comes after the split, so a tab within an argument does not make two of it.
        for (int i = 3; i < fields.size(); ++i)
            call.arguments.append(unescaped(fields.at(i)));
        m_calls.append(call);
    }
}
