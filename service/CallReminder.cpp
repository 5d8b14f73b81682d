/*
 * Looks up a caller's open tasks and shows their titles in turn, then sends the main program a
 * page request over a local socket. showTasksForContact() fills notes and starts timer, and each
 * tick moves cursor on. showTasksPageForContact() clears that state and sends message, while
 * closeDatabase() bars later lookups. Writing follows the socket's signals, with requestTimer
 * limiting how long a request may last.
 */
#include "CallReminder.h"

#include "Paths.h"
#include "DatabaseQuery.h"
#include "ShowSystemNote.h"
#include "SqliteConnector.h"
#include "TaskTitle.h"
#include "TavixLog.h"

#include <QDir>
#include <QLocalSocket>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QVariant>

const QString CallReminder::LocalServiceName = QStringLiteral("TavixLocalService");
const QString CallReminder::NotePrefix = QStringLiteral("Tavix: Related task for caller:\n");

namespace {

// The open tasks (live and not done) that one of their live fields links to the contact.
const char* const RelatedNotesStatement =
    "SELECT TODO_PROJECT.todo_id AS todo_id, TODO_PROJECT.note AS note FROM TODO_PROJECT, FIELD "
    "WHERE FIELD.todo_id = TODO_PROJECT.todo_id AND FIELD.contact_id = :contact_id_string "
    "AND IFNULL(TODO_PROJECT.is_deleted, 0) = 0 AND IFNULL(TODO_PROJECT.is_done, 0) = 0 "
    "AND IFNULL(FIELD.is_deleted, 0) = 0";

} // namespace

CallReminder::CallReminder(QObject* parent)
    : QObject(parent)
    , timer(new QTimer(this))
    , socket(new QLocalSocket(this))
    , requestTimer(new QTimer(this))
{
    timer->setInterval(NoteIntervalMs);
    connect(timer, &QTimer::timeout, this, &CallReminder::showNextTaskNotification);

    requestTimer->setSingleShot(true);
    requestTimer->setInterval(PageRequestTimeoutMs);
    connect(requestTimer, &QTimer::timeout, this, &CallReminder::endPageRequest);
    connect(socket, &QLocalSocket::connected, this, [this] {
        socket->write(message);
        socket->flush();
    });
    connect(socket, &QLocalSocket::bytesWritten, this, [this] {
        // A write may go out in parts; the request ends only once nothing is left in the buffer.
        if (socket->bytesToWrite() == 0)
            endPageRequest();
    });
    // A refused or broken connection has closed itself already.
    connect(socket, &QLocalSocket::errorOccurred, requestTimer, &QTimer::stop);
}

CallReminder::~CallReminder()
{
    closeDatabase();
}

void CallReminder::closeDatabase()
{
    // With the timer stopped and notes empty nothing is shown again, and closed turns away later
    // callers.
    timer->stop();
    withdrawCallNote();
    notes.clear();
    cursor = 0;
    closed = true;
}

void CallReminder::showTasksForContact(QtMobility::QContact contact)
{
    if (contact.localId() == 0 || closed) {
        tWarning() << "Contact or query is invalid.";
        return;
    }
    // SQLite can create the file but not its folder.
    QDir().mkpath(Tavix::Paths::userDataDir());
    Tavix::SqliteConnector connector(QDir::toNativeSeparators(Tavix::Paths::databaseFile()),
                                     QStringLiteral("CallReminder"));
    // The main program owns the file's upkeep: the service never compacts it.
    connector.setVacuumOnClose(false);
    QSqlQuery* query = connector.isReady() ? connector.getQSqlQuery() : nullptr;
    if (!query) {
        tWarning() << "Contact or query is invalid.";
        return;
    }
    const QString reference = QStringLiteral("QCONTACTLOCALID:%1").arg(contact.localId());
    query->prepare(QString::fromLatin1(RelatedNotesStatement));
    query->bindValue(QStringLiteral(":contact_id_string"), reference, QSql::In);
    query->exec();
    if (query->lastError().type() != QSqlError::NoError) {
        tWarning() << "Error while loading related tasks.";
        tWarning() << query->lastError().text();
        return;
    }
    notes.clear();
    QList<QPair<int, QString>> tasks;
    // The rows are copied and the query finished before the titles are read over the same
    // connector.
    while (query->next())
        tasks.append({query->value(0).toInt(), query->value(1).toString()});
    query->finish();
    // Each task's title as the lists show it now, its date told relative to today.
    Tavix::DatabaseQuery titles(&connector);
    for (const auto& task : qAsConst(tasks))
        notes.append(TaskTitle::read(&titles, task.first, task.second));
    if (notes.isEmpty()) {
        // An earlier caller's tasks must not stay on screen for this one.
        withdrawCallNote();
        return;
    }
    // The new list may be shorter than the last, so an old cursor could point past its end.
    cursor = 0;
    showNextTaskNotification();
    // Starting a running timer begins its interval anew, so the first note stays its full 3200 ms.
    timer->start();
}

void CallReminder::showNextTaskNotification()
{
    if (notes.isEmpty())
        return;
    // The id returned is passed in next time, so that the same note can be updated. With three
    // notes cursor runs 0, 1, 2 and back to 0.
    noteId = showCallNote(NotePrefix + notes.at(cursor), noteId);
    if (++cursor >= notes.size())
        cursor = 0;
}

void CallReminder::showTasksPageForContact(QtMobility::QContact contact)
{
    // Cleared ahead of the contact check, so the call's notes go even when the contact is invalid.
    notes.clear();
    timer->stop();
    cursor = 0;
    withdrawCallNote();
    if (contact.localId() == 0) {
        tWarning() << "Contact is invalid.";
        return;
    }
    message.clear();
    message.append(QStringLiteral("OPEN_PAGE_QCONTACTLOCALID:%1").arg(contact.localId()).toUtf8());
    message.append("\r\n");
    sendPageRequest();
}

void CallReminder::withdrawCallNote()
{
    withdrawNote(noteId);
    noteId = 0;
}

void CallReminder::sendPageRequest()
{
    // A request still under way gives way to the newer one.
    socket->abort();
    const QString path = Tavix::Paths::socketPath(LocalServiceName);
    if (path.isEmpty())
        return;
    // Started before connecting: a connection can fail within connectToServer(), and the error
    // then stops the timer.
    requestTimer->start();
    socket->connectToServer(path, QIODevice::ReadWrite);
}

void CallReminder::endPageRequest()
{
    // Reached from the timeout as well as from the last byte written. A connected socket is
    // disconnected in order, while an attempt still connecting is dropped.
    requestTimer->stop();
    if (socket->state() == QLocalSocket::ConnectedState)
        socket->disconnectFromServer();
    else
        socket->abort();
    socket->close();
}
