// Opens the user's task store the way a program does, then tries to write one task.
// An optional argument sets the lock wait limit in milliseconds.
// Exit status: 0 started and wrote; 1 did not start and wrote nothing; 2 did not start
// yet took the write; 3 started but could not write.
#include "Pool.h"
#include "SqliteConnector.h"
#include "Todo.h"

#include <QCoreApplication>

using namespace Tavix;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        SqliteConnector::setLockWaitLimit(QByteArray(argv[1]).toInt());

    Pool* pool = Pool::instance();
    const bool started = pool->start();
    pool->newTodo()->note = QStringLiteral("written by the child");
    const bool written = pool->synchronizeToDatabase();
    delete pool;
    if (started)
        return written ? 0 : 3;
    return written ? 2 : 1;
}
