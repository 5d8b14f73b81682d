#ifndef TAVIX_NEWATTACHMENT_H
#define TAVIX_NEWATTACHMENT_H

#include "TavixTypes.h"

#include <QByteArray>
#include <QString>

namespace Tavix {
class Binary;
class Todo;
} // namespace Tavix

// What every attachment editor does to store its result. Callers hold the store lock
// (Tavix::StoreLocker) around the whole group of changes.
namespace NewAttachment {

// A new attachment of the pool with the given kind, name and bytes, each change marked.
Tavix::Binary* create(Tavix::BinaryType type, const QString& note, const QByteArray& data);

// A new task of the pool whose note names the editor and the moment ("Text at %1", the
// clock's date-time in Qt's text form), marked modified.
Tavix::Todo* createTodo(const QString& noteFormat);

// The note text "<format> at now" that createTodo() gives a task.
QString noteAtNow(const QString& noteFormat);

} // namespace NewAttachment

#endif
