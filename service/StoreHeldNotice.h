#ifndef TAVIX_STOREHELDNOTICE_H
#define TAVIX_STOREHELDNOTICE_H

class QSqlError;

// Another program holds the task store (a transaction of its own that it keeps open): the
// service's statements fail on its lock until it lets go. Logged once when it starts and
// once when a statement goes through again, however many passes and answers meet it
// meanwhile; nothing is shown, since the service only waits.
class StoreHeldNotice
{
public:
    // Whether the error says that another connection holds the store; when it does, the
    // wait is reported.
    static bool refused(const QSqlError& error);
    // A statement went through: the wait is over.
    static void freed();
    static bool isHeld();
};

#endif
