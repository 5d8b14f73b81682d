// Background calls with a completion slot.
#include "LogCapture.h"
#include "Pool.h"
#include "RunInThread.h"

#include <QRecursiveMutex>
#include <QSignalSpy>
#include <QThread>
#include <QTest>

#include <thread>

namespace {

// The work: records its thread, whether it held the store lock, and announces its end.
class Job : public QObject
{
    Q_OBJECT
public:
    // Null until work() has run, so tests also use it as proof that the call took place.
    QThread* ranOn = nullptr;
    bool heldStoreLock = false;

    int work()
    {
        ranOn = QThread::currentThread();
        // The store lock is recursive: only another thread can tell whether it is held.
        bool free = true;
        std::thread probe([&free]() {
            free = Tavix::Pool::storeLock()->try_lock();
            if (free)
                Tavix::Pool::storeLock()->unlock();
        });
        // Joined before the flag is read: the probe writes it from its own thread. The probe also
        // unlocks there, as a mutex must be released by the thread that locked it.
        probe.join();
        heldStoreLock = !free;
        // Emitted on the worker thread while the receiver lives on the test's thread, so Qt queues
        // the delivery.
        emit worked();
        return 42;
    }

signals:
    void worked();
};

// The completion side, with the order in which things arrived.
class Receiver : public QObject
{
    Q_OBJECT
public:
    QStringList arrivals;
    QThread* doneOn = nullptr;

public slots:
    void worked() { arrivals << "signal"; }
    void done()
    {
        arrivals << "done";
        doneOn = QThread::currentThread();
        emit finished();
    }

signals:
    void finished();
};

} // namespace

class RunInThreadTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldRunOnAWorkerAndCompleteAfterItsSignals()
    {
        Job job;
        Receiver receiver;
        connect(&job, &Job::worked, &receiver, &Receiver::worked);
        QSignalSpy finished(&receiver, &Receiver::finished);
        runInThread(&job, &Job::work, &receiver, "done");
        QVERIFY(finished.wait());
        QVERIFY(job.ranOn != QThread::currentThread());
        QVERIFY(job.heldStoreLock);
        // The signal was queued during the work and the completion after it, so the receiver's
        // event loop must deliver them in that order.
        QCOMPARE(receiver.arrivals, (QStringList{"signal", "done"}));
        QCOMPARE(receiver.doneOn, QThread::currentThread());
    }

    void shouldOnlyRunWithoutTargetOrSlot_data()
    {
        QTest::addColumn<bool>("withTarget");
        QTest::newRow("no target") << false;
        QTest::newRow("no slot") << true;
    }

    void shouldOnlyRunWithoutTargetOrSlot()
    {
        QFETCH(bool, withTarget);
        Job job;
        Receiver receiver;
        runInThread(&job, &Job::work, withTarget ? &receiver : nullptr, nullptr);
        // The job is on the stack, so the worker has to finish before the test returns. Handling
        // the events afterwards would bring out a completion queued by mistake.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(job.ranOn);
        QVERIFY(receiver.arrivals.isEmpty());
    }

    void shouldDropTheCompletionOfADeletedTarget()
    {
        Job job;
        auto* receiver = new Receiver;
        QSignalSpy worked(&job, &Job::worked);
        // The worker cannot finish before the target is gone.
        Tavix::Pool::storeLock()->lock();
        // The work runs under the store lock, so the worker stays blocked while this thread holds
        // it, and the receiver is deleted first.
        runInThread(&job, &Job::work, receiver, "done");
        delete receiver;
        Tavix::Pool::storeLock()->unlock();
        QThreadPool::globalInstance()->waitForDone();
        // Capturing starts after the worker is done, so only messages from delivering the leftover
        // events would count.
        LogCapture log;
        QCoreApplication::processEvents();
        QVERIFY(job.ranOn);
        QVERIFY(log.lines().isEmpty());
    }

    void shouldWarnOnceForAWrongSlotName()
    {
        Job job;
        Receiver receiver;
        LogCapture log;
        runInThread(&job, &Job::work, &receiver, "noSuchSlot");
        QThreadPool::globalInstance()->waitForDone();
        // Retried, because the warning may come only when this thread's event loop runs.
        QTRY_COMPARE(log.count("noSuchSlot"), 1);
        QVERIFY(receiver.arrivals.isEmpty());
    }
};

QTEST_MAIN(RunInThreadTest)
#include "runinthreadtest.moc"
