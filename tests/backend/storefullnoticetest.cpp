// The task store on a full disk: however many saves fail on it, the user is told once that
// the disk is full and once that saving works again, and the log says it once, not once per
// save and record.
#include "FailureNotice.h"
#include "LogCapture.h"
#include "Pool.h"
#include "SmallDisk.h"
#include "StoreLocker.h"
#include "Todo.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tavix;

class StoreFullNoticeTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldTellAFullDiskOnceAndItsEndOnce()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("data");
        SmallDisk disk(folder, "1m");
        if (!disk.mounted())
            QSKIP("a small file system of its own takes root (mount)");
        QStringList told;
        FailureNotice::setTeller([&told](const QString& text) { told << text; });
        {
            Pool pool(folder + "/tavix_db.sqlite", QStringLiteral("full"));
            QVERIFY(pool.start());
            QVERIFY(disk.fill("filler"));
            LogCapture log;
            // A save every few seconds for a while, as the program makes them.
            const int saves = 20;
            for (int save = 0; save < saves; ++save) {
                {
                    StoreLocker locker;
                    pool.newTodo()->note = QString(2000, QLatin1Char('x'));
                }
                QVERIFY(!pool.synchronizeToDatabase());
            }
            QCOMPARE(told, QStringList{"Tavix cannot save its tasks: the disk is full. Free some space on it; the "
                                       "changes are saved once there is room."});
            const QStringList errors = log.plainLines().filter("ERROR");
            QVERIFY2(errors.size() == 1 && errors.first().contains("the disk is full"), qPrintable(errors.join('\n')));

            QVERIFY(QFile::remove(folder + "/filler"));
            QVERIFY(pool.synchronizeToDatabase());
            QCOMPARE(told.size(), 2);
            QCOMPARE(told.last(), QString("Tavix saves its tasks again."));
            QCOMPARE(pool.unsynchronized->size(), 0);
        }
        FailureNotice::setTeller(nullptr);
    }
};

QTEST_GUILESS_MAIN(StoreFullNoticeTest)
#include "storefullnoticetest.moc"
