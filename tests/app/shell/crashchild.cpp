// A process that faults with the program's crash handler installed, after making an edit
// it has not written. Usage: crashchild <mode> [watchdog seconds]
//   gui          the main (GUI) thread faults
//   logstuck     the main thread faults while logging never returns, as when the fault
//                comes inside the logger and it holds its own lock
//   worker       a worker faults while the main thread holds the store lock for a while
//   workerlocked a worker faults while it holds the store lock itself
//   stuck        a worker faults while the main thread holds the store lock for good
//   nopool       the main thread faults before any store exists
#include "CrashHandler.h"
#include "Pool.h"
#include "StoreLocker.h"
#include "Todo.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <thread>

#include <unistd.h>

namespace {

std::atomic<bool> aboutToFault{false};

void fault()
{
    aboutToFault = true;
    // An address the compiler cannot see is null, so the store really happens.
    volatile std::uintptr_t address = 0;
    *reinterpret_cast<volatile int*>(address) = 1;
}

void waitUntilTheWorkerFaults()
{
    while (!aboutToFault)
        QThread::yieldCurrentThread();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("gui");
    CrashHandler::install(argc > 2 ? atoi(argv[2]) : CrashHandler::DefaultWatchdogSeconds);

    if (mode == "nopool")
        fault();

    Tavix::Pool* pool = Tavix::Pool::instance();
    if (!pool->start())
        return 3;
    {
        Tavix::StoreLocker locker;
        pool->newTodo()->note = QStringLiteral("pending edit");
    }

    if (mode == "gui")
        fault();
    if (mode == "logstuck") {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {
            for (;;)
                pause();
        });
        fault();
    }
    if (mode == "workerlocked") {
        std::thread worker([] {
            Tavix::StoreLocker locker;
            fault();
        });
        worker.join();
    }
    Tavix::StoreLocker locker;
    std::thread worker(fault);
    waitUntilTheWorkerFaults();
    if (mode == "worker") {
        // The handler now waits for the lock; a job finishing its run lets it go.
        QThread::msleep(200);
        locker.unlock();
    }
    worker.join();
    return 0;
}
