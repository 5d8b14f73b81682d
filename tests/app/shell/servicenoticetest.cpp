#include "Alarm.h"
#include "FieldType.h"
#include "Paths.h"
#include "Pool.h"
#include "ServiceNotice.h"
#include "ServiceProbe.h"
#include "Todo.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTest>

// Tavix tells the sleeping service of every write that may move an alarm, and of no other.
// A stand-in listens on the service's socket and keeps what each connection sent.
class ServiceNoticeTest : public QObject
{
    Q_OBJECT

private:
    QLocalServer service;
    QList<QByteArray> heard;
    Tavix::Pool* pool = nullptr;

private slots:
    void initTestCase()
    {
        const QString path = Tavix::Paths::socketPath(ServiceProbe::ServiceName);
        QLocalServer::removeServer(path);
        QVERIFY(service.listen(path));
        connect(&service, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = service.nextPendingConnection()) {
                connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
                    heard.append(socket->readAll());
                    socket->deleteLater();
                });
            }
        });
        pool = Tavix::Pool::instance();
        QVERIFY(pool->start());
    }

    void cleanupTestCase() { delete pool; }

    void init() { heard.clear(); }

    void shouldTellTheServiceOfWrittenTasksAndAlarms_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("notices");
        QTest::newRow("a task with an alarm") << "alarm" << 1;
        QTest::newRow("a task marked done") << "done" << 1;
        QTest::newRow("a field type only") << "field type" << 0;
    }

    void shouldTellTheServiceOfWrittenTasksAndAlarms()
    {
        QFETCH(QString, written);
        QFETCH(int, notices);
        ServiceNotice notice(pool);
        if (written == QLatin1String("alarm")) {
            Tavix::Todo* task = pool->newTodo();
            Tavix::Alarm* alarm = pool->newAlarm();
            alarm->setTodo(task);
            alarm->setAlarmTime(QDateTime(QDate(2027, 3, 1), QTime(9, 0), Qt::UTC));
            alarm->is_active = true;
            alarm->modified();
        } else if (written == QLatin1String("done")) {
            Tavix::Todo* task = pool->newTodo();
            QVERIFY(pool->synchronizeToDatabase());
            QTRY_COMPARE(heard.size(), 1);
            heard.clear();
            task->is_done = true;
            task->modified();
        } else {
            Tavix::FieldType* type = pool->newFieldType();
            type->modified();
        }
        QVERIFY(pool->synchronizeToDatabase());
        // The notices due, then a while for any more.
        QTRY_COMPARE(heard.size(), notices);
        QTest::qWait(300);
        QCOMPARE(heard.size(), notices);
        for (const QByteArray& line : qAsConst(heard))
            QCOMPARE(line, ServiceNotice::Command);
    }

    // A notice that found no service (Tavix ran alone) leaves nothing behind: once a
    // service listens, every later notice reaches it whole.
    void shouldReachAServiceThatStartedAfterANoticeFoundNone_data()
    {
        QTest::addColumn<int>("unheard");
        QTest::newRow("one notice while no service ran") << 1;
        QTest::newRow("three notices while no service ran") << 3;
    }

    void shouldReachAServiceThatStartedAfterANoticeFoundNone()
    {
        QFETCH(int, unheard);
        const QString path = Tavix::Paths::socketPath(ServiceProbe::ServiceName);
        service.close();
        QLocalServer::removeServer(path);
        ServiceNotice notice(nullptr);
        for (int told = 0; told < unheard; ++told) {
            notice.tell();
            QTest::qWait(100);
        }
        QVERIFY(heard.isEmpty());

        QVERIFY(service.listen(path));
        for (int told = 1; told <= 2; ++told) {
            notice.tell();
            QTRY_COMPARE(heard.size(), told);
            QCOMPARE(heard.last(), ServiceNotice::Command);
        }
    }

    // Without a service nothing waits: the write returns at once and nothing is told.
    void shouldNotWaitForAMissingService()
    {
        service.close();
        ServiceNotice notice(pool);
        Tavix::Todo* task = pool->newTodo();
        task->modified();
        QVERIFY(pool->synchronizeToDatabase());
        // The notice goes out from the event loop; a wait for the missing service would
        // hold the loop for the notice's whole time-out.
        QElapsedTimer spent;
        spent.start();
        QCoreApplication::processEvents();
        QVERIFY2(spent.elapsed() < ServiceNotice::TimeoutMs / 2, qPrintable(QString::number(spent.elapsed())));
        QTest::qWait(200);
        QVERIFY(heard.isEmpty());
    }
};

QTEST_MAIN(ServiceNoticeTest)
#include "servicenoticetest.moc"
