// Keeps editing and writing a task database until it is killed. After each write that
// returned, prints "synced <n>": edits up to n must survive any kill.
#include "Pool.h"
#include "StoreLocker.h"
#include "Todo.h"

#include <QCoreApplication>

#include <cstdio>

using namespace Tavix;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString round = QString::fromLocal8Bit(argv[2]);

    Pool pool(path, QStringLiteral("crash"));
    if (!pool.start())
        return 3;
    Todo* counter = nullptr;
    for (Todo* task : qAsConst(*pool.todos)) {
        if (task->note == QLatin1String("counter"))
            counter = task;
    }
    if (!counter) {
        counter = pool.newTodo();
        counter->note = QStringLiteral("counter");
    }
    std::printf("started\n");
    std::fflush(stdout);

    for (int n = 1;; ++n) {
        {
            StoreLocker locker;
            Todo* task = pool.newTodo();
            task->note = QStringLiteral("r%1-%2").arg(round).arg(n);
            counter->status = round.toInt() * 100000 + n;
            counter->modified();
            if (n % 3 == 0 && pool.todos->size() > 2)
                pool.deleteTodo(pool.todos->at(1));
            if (!pool.synchronizeToDatabase())
                return 4;
        }
        std::printf("synced %d\n", n);
        std::fflush(stdout);
    }
}
