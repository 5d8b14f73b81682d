/*
 * Takes fresh objects from the pool, fills in their fields and calls modified() after each change;
 * callers get back a bare pointer, and createTodo() takes its note from noteAtNow().
 */
#include "NewAttachment.h"

#include "Binary.h"
#include "Clock.h"
#include "Pool.h"
#include "Todo.h"

namespace NewAttachment {

Tavix::Binary* create(Tavix::BinaryType type, const QString& note, const QByteArray& data)
{
    Tavix::Binary* binary = Tavix::Pool::instance()->newBinary();
    binary->note = note;
    binary->modified();
    binary->type = type;
    binary->modified();
    // The binary holds its bytes through an owning pointer, so the old array is freed before the
    // new one replaces it.
    delete binary->data;
    binary->data = new QByteArray(data);
    binary->modified();
    return binary;
}

QString noteAtNow(const QString& noteFormat)
{
    return noteFormat.arg(Tavix::Pool::localizedDateTime(Tavix::Clock::currentDateTime()));
}

Tavix::Todo* createTodo(const QString& noteFormat)
{
    Tavix::Todo* todo = Tavix::Pool::instance()->newTodo();
    todo->note = noteAtNow(noteFormat);
    todo->modified();
    return todo;
}

} // namespace NewAttachment
