#ifndef TAVIX_CALLREMINDER_H
#define TAVIX_CALLREMINDER_H

#include "QContact.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QLocalSocket;
class QSqlQuery;
class QTimer;

namespace Tavix {
class SqliteConnector;
} // namespace Tavix

// While a known caller is on the line, shows the notes of the tasks linked to that caller
// (a field whose contact_id is "QCONTACTLOCALID:<id>") as system notes, the first at once
// and then one every NoteIntervalMs in turn. On a desktop they are one note, updated in
// place, which is taken back when the call ends or a caller without tasks follows. When
// the call ends it stops and asks the main program ("TavixLocalService") for the caller's
// page, without waiting for it: the request is written once connected and dropped after
// PageRequestTimeoutMs.
//
// Reads the store through its own connection "CallReminder". Tasks, fields and links
// marked deleted are left out.
class CallReminder : public QObject
{
    Q_OBJECT

public:
    static constexpr int NoteIntervalMs = 3200;
    static constexpr int PageRequestTimeoutMs = 30000;
    static const QString LocalServiceName;
    static const QString NotePrefix;

    explicit CallReminder(QObject* parent = nullptr);
    ~CallReminder() override;

    // On the way out: the reminder shows nothing afterwards.
    void closeDatabase();

public slots:
    void showTasksForContact(QtMobility::QContact contact);
    void showTasksPageForContact(QtMobility::QContact contact);

private slots:
    void showNextTaskNotification();

private:
    void sendPageRequest();
    void endPageRequest();
    void withdrawCallNote();

    // The store is opened for each call only: a connection kept open would hold a store
    // that a sync tool replaced, and its log with it.
    bool closed = false;
    QList<QString> notes;
    int cursor = 0;
    // The desktop's id of the note on screen; 0 for none.
    quint32 noteId = 0;
    QTimer* timer;
    QLocalSocket* socket;
    QByteArray message;
    QTimer* requestTimer;
};

#endif
