#ifndef TAVIX_ALARMLEDGER_H
#define TAVIX_ALARMLEDGER_H

#include <QDateTime>
#include <QString>
#include <QVector>

// What the service has done with the alarms, kept across its runs in a small file of its
// own (Paths::daemonStateFile()): the instant up to which every due alarm was rung,
// answered or reported, and the tasks whose alarm was showing or waiting and not yet
// answered, both for one store file (named by its node: a store put in its place is
// another file). The file is replaced whole (Tavix::UserFile), so a kill or a full disk leaves
// either the old or the new state, never half of one. An instant later than now by more
// than a few minutes (a clock set back, a forged file) counts as damage.
class AlarmLedger
{
public:
    explicit AlarmLedger(const QString& path);

    // Reads the file, after removing what writes cut short left beside it (only the service
    // that holds its lock reads it). False when there is none; false after logging when it
    // is damaged. Either way the ledger is then empty (handledUntil() invalid).
    bool load();
    // Writes the state; false after logging when it cannot.
    // storeNode names the store file the state holds for (FileNode::toText()).
    bool save(const QDateTime& handledUntil, const QVector<int>& pendingTodoIds, const QString& storeNode = QString());
    // Whether the last state is still to be written (a write failed and waits for a retry).
    bool isUnsaved() const { return m_unsaved; }
    // False while something else than the user's file stands at the path: nothing is kept.
    bool isStorable() const { return m_storable; }

    QDateTime handledUntil() const { return m_handledUntil; } // UTC
    QVector<int> pendingTodoIds() const { return m_pending; }
    // The store file the state was kept for; empty when the file does not say.
    QString storeNode() const { return m_storeNode; }

private:
    QString m_path;
    QDateTime m_handledUntil;
    QVector<int> m_pending;
    QString m_storeNode;
    QByteArray m_lastSaved;
    bool m_unsaved = false;
    bool m_storable = true;
};

#endif
