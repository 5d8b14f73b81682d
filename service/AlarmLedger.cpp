#include "AlarmLedger.h"

#include "DateText.h"
#include "TavixLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

const int FormatVersion = 1;
// The state is a few ids; anything larger is not ours.
const qint64 LargestFile = 64 * 1024;

const QString VersionKey = QStringLiteral("version");
const QString HandledUntilKey = QStringLiteral("handledUntil");
const QString PendingKey = QStringLiteral("pending");

} // namespace

AlarmLedger::AlarmLedger(const QString& path)
    : m_path(path)
{
}

bool AlarmLedger::load()
{
    m_handledUntil = QDateTime();
    m_pending.clear();
    QFile file(m_path);
    if (!file.exists())
        return false;
    const auto damaged = [this](const char* why) {
        tWarning() << "The alarm state file" << m_path << "is damaged (" << why
                   << "); the alarms missed before this start are counted afresh.";
        m_handledUntil = QDateTime();
        m_pending.clear();
        return false;
    };
    if (!file.open(QIODevice::ReadOnly))
        return damaged("it cannot be read");
    if (file.size() > LargestFile)
        return damaged("it is too large");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return damaged("not a state record");
    const QJsonObject record = document.object();
    if (record.value(VersionKey).toInt() != FormatVersion)
        return damaged("unknown version");
    const QDateTime until = Tavix::DateText::parse(record.value(HandledUntilKey).toString());
    if (!until.isValid())
        return damaged("no valid instant");
    const QJsonValue pending = record.value(PendingKey);
    if (!pending.isArray())
        return damaged("no list of waiting alarms");
    for (const QJsonValue& id : pending.toArray()) {
        if (!id.isDouble() || id.toInt() <= 0 || id.toDouble() != id.toInt())
            return damaged("a waiting alarm without a valid task id");
        if (!m_pending.contains(id.toInt()))
            m_pending.append(id.toInt());
    }
    m_handledUntil = until;
    return true;
}

bool AlarmLedger::save(const QDateTime& handledUntil, const QVector<int>& pendingTodoIds)
{
    QJsonArray pending;
    for (int id : pendingTodoIds)
        pending.append(id);
    const QJsonObject record{{VersionKey, FormatVersion},
                             {HandledUntilKey, Tavix::DateText::format(handledUntil.toUTC())},
                             {PendingKey, pending}};
    const QByteArray text = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
    m_handledUntil = handledUntil.toUTC();
    m_pending = pendingTodoIds;
    if (text == m_lastSaved)
        return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    const bool saved = file.open(QIODevice::WriteOnly)
                       && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                       && file.write(text) == text.size() && file.commit();
    if (!saved) {
        if (!m_saveFailureReported)
            tWarning() << "Cannot write the alarm state file" << m_path << ":" << file.errorString();
        m_saveFailureReported = true;
        return false;
    }
    m_saveFailureReported = false;
    m_lastSaved = text;
    return true;
}
