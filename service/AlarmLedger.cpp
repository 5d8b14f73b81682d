/*
 * Keeps the service's alarm progress both in members and in a small JSON file. load() takes over
 * the file's state only when the whole record passes its checks: version, instant, then the list
 * of task ids. save() puts the new state into the members and writes it when its text differs from
 * the last text written. load() does not fill m_lastSaved, so the first save() of a ledger goes to
 * the file even when nothing changed since the previous run.
 */
#include "AlarmLedger.h"

#include "Clock.h"
#include "DateText.h"
#include "TavixLog.h"
#include "UserFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const int FormatVersion = 1;
// A clock set back a little (a correction, a zone mix-up) is no damage; an instant further
// ahead would hide every alarm missed before it.
const qint64 LargestLeadSecs = 5 * 60;

const QString VersionKey = QStringLiteral("version");
const QString HandledUntilKey = QStringLiteral("handledUntil");
const QString PendingKey = QStringLiteral("pending");
const QString StoreKey = QStringLiteral("store");

} // namespace

AlarmLedger::AlarmLedger(const QString& path)
    : m_path(path)
{
}

bool AlarmLedger::load()
{
    m_handledUntil = QDateTime();
    m_pending.clear();
    m_storeNode.clear();
    // A record can be rejected halfway through its list, so the members are cleared again here:
    // with [3, -1] the 3 is already in m_pending when -1 is refused.
    const auto damaged = [this](const QString& why) {
        tWarning().noquote() << QStringLiteral("The alarm state file %1 is damaged (%2); the alarms missed before "
                                               "this start are counted afresh.")
                                    .arg(m_path, why);
        m_handledUntil = QDateTime();
        m_pending.clear();
        return false;
    };
    const QString aside = m_path + QStringLiteral(".damaged");
    Tavix::UserFile file(m_path);
    // Read once, by the service that holds its lock: no write of the state runs now, so what
    // a killed run's write left is swept.
    file.removeLeftovers();
    QByteArray data;
    switch (file.read(&data)) {
    case Tavix::UserFile::Status::Ok:
        break;
    case Tavix::UserFile::Status::Missing:
        return false;
    case Tavix::UserFile::Status::TooLarge:
        // Set aside unread, so that the state is written afresh.
        if (file.moveAside(aside))
            return damaged(QStringLiteral("it is too large; it is kept as %1").arg(aside));
        return damaged(QStringLiteral("it is too large and stays where it is: it cannot be moved to %1 (%2)")
                           .arg(aside, file.problem()));
    case Tavix::UserFile::Status::Refused:
        // Not final: save() still tries to write and sets the flag anew from the outcome, so
        // storing resumes once the path can be used.
        m_storable = false;
        tWarning().noquote() << QStringLiteral("The alarm state cannot be kept in %1 (%2): the alarms missed "
                                               "before this start are counted afresh, and may be told again at "
                                               "the next start.")
                                    .arg(m_path, file.problem());
        return false;
    case Tavix::UserFile::Status::Failed:
        return damaged(QStringLiteral("it cannot be read"));
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return damaged(QStringLiteral("not a state record"));
    const QJsonObject record = document.object();
    // A missing or non-numeric version reads as 0 and fails here too.
    if (record.value(VersionKey).toInt() != FormatVersion)
        return damaged(QStringLiteral("unknown version"));
    const QDateTime until = Tavix::DateText::parse(record.value(HandledUntilKey).toString());
    if (!until.isValid())
        return damaged(QStringLiteral("no valid instant"));
    // secsTo() is positive for an instant ahead: 240 s ahead passes, 360 s is damage. A past
    // instant gives a negative number and passes, however old it is.
    if (Tavix::Clock::currentDateTimeUtc().secsTo(until) > LargestLeadSecs)
        return damaged(QStringLiteral("its instant %1 is later than now").arg(Tavix::DateText::format(until)));
    const QJsonValue pending = record.value(PendingKey);
    if (!pending.isArray())
        return damaged(QStringLiteral("no list of waiting alarms"));
    for (const QJsonValue& id : pending.toArray()) {
        // JSON numbers are doubles, so 2.5 or a number too large for int is refused here along
        // with 0, negative ids and text.
        if (!id.isDouble() || id.toInt() <= 0 || id.toDouble() != id.toInt())
            return damaged(QStringLiteral("a waiting alarm without a valid task id"));
        // A repeated id keeps its first place: [7, 7, 9] becomes 7, 9.
        if (!m_pending.contains(id.toInt()))
            m_pending.append(id.toInt());
    }
    m_handledUntil = until;
    // An absent or non-text entry reads as an empty string, so a record without a store name is
    // still accepted.
    m_storeNode = record.value(StoreKey).toString();
    return true;
}

bool AlarmLedger::save(const QDateTime& handledUntil, const QVector<int>& pendingTodoIds, const QString& storeNode)
{
    QJsonArray pending;
    for (int id : pendingTodoIds)
        pending.append(id);
    // QJsonObject keeps its keys sorted, so the same state gives the same text each time, which
    // the comparison with m_lastSaved relies on. The order of the ids counts: [3, 5] and [5, 3]
    // are different texts.
    QJsonObject record{{VersionKey, FormatVersion},
                       {HandledUntilKey, Tavix::DateText::format(handledUntil.toUTC())},
                       {PendingKey, pending}};
    if (!storeNode.isEmpty())
        record.insert(StoreKey, storeNode);
    // The members take the new state before the write, so callers read it back even when the file
    // could not be written.
    m_storeNode = storeNode;
    const QByteArray text = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
    m_handledUntil = handledUntil.toUTC();
    m_pending = pendingTodoIds;
    if (text == m_lastSaved)
        return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // The file logs each failure once; a failed write leaves the previous state whole.
    const Tavix::UserFile::Status status = Tavix::UserFile(m_path).write(text);
    m_storable = status != Tavix::UserFile::Status::Refused;
    if (status != Tavix::UserFile::Status::Ok) {
        m_unsaved = true;
        return false;
    }
    m_unsaved = false;
    // Remembered only after a successful write; otherwise saving the same state again after a
    // failure would be skipped instead of written.
    m_lastSaved = text;
    return true;
}
