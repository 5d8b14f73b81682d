/*
 * Checks a thread that watches switch files and reports when one turns active or inactive. The
 * files live in a temporary directory that an environment variable puts in place of the system's
 * root, so tests press a key by writing to them. Reports collect in one list, in order of arrival.
 * A test that expects reports first waits until the watcher says it is watching, since an earlier
 * write could go unnoticed, and then compares the list with the writes it made.
 */
#include "GPIOWatcher.h"
#include "Paths.h"
#include "SharedConstants.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Report = QPair<bool, QString>;

} // namespace

// The camera keys' switch files under a temporary sysfs root, touched by writes.
class GPIOWatcherTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir root;
    QString focus;
    QString launch;
    std::unique_ptr<GPIOWatcher> watcher;
    QList<Report> reports;

    void write(const QString& file, const QByteArray& contents)
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(contents);
    }

    void startWatching(const QStringList& files)
    {
        watcher.reset(new GPIOWatcher);
        for (const QString& file : files)
            watcher->addFile(file);
        // With the test object as context, a report emitted on the watcher's thread is queued to
        // the test's thread. The list therefore needs no lock, but grows only while events are
        // processed.
        connect(watcher.get(), &GPIOWatcher::gpioModified, this,
                [this](bool active, const QString& file) { reports << Report(active, file); });
        QSignalSpy watching(watcher.get(), &GPIOWatcher::watching);
        watcher->start(QThread::InheritPriority);
        QVERIFY(watching.wait());
    }

    // Waits for the watcher to report a marker touch of the focus file; every report of
    // an earlier touch has arrived by then.
    void flushReports()
    {
        // Needs the focus key to be inactive, or the first write is no change. With 2 reports
        // before, the marker makes 3 and is removed, then its release does the same, leaving 2. An
        // unexpected earlier report would stay in the list and fail the caller's comparison.
        const int before = reports.size();
        write(focus, "active");
        QTRY_VERIFY(reports.size() > before && reports.last().second == focus && reports.last().first);
        reports.removeLast();
        write(focus, "inactive");
        QTRY_VERIFY(reports.size() > before && !reports.last().first);
        reports.removeLast();
    }

private slots:
    void initTestCase()
    {
        qputenv("TAVIX_SYSFS_ROOT", QFile::encodeName(root.path()));
        focus = Tavix::Paths::systemFile(cameraFocusKeyFile);
        launch = Tavix::Paths::systemFile(cameraLaunchKeyFile);
        // Checked before any directory or file is made, so that nothing is written outside the
        // temporary root.
        QVERIFY(focus.startsWith(root.path()));
        QVERIFY(focus.contains("cam_focus"));
        QVERIFY(QDir().mkpath(QFileInfo(focus).path()));
        QVERIFY(QDir().mkpath(QFileInfo(launch).path()));
    }

    void init()
    {
        write(focus, "inactive\n");
        write(launch, "inactive\n");
        reports.clear();
    }

    void cleanup()
    {
        // Gone before init() rewrites the files for the next test, so those writes are not
        // reported.
        watcher.reset();
    }

    void shouldReportEachChangeOfAKey()
    {
        startWatching({focus, launch});
        write(launch, "active\n");
        QTRY_COMPARE(reports, QList<Report>({{true, launch}}));
        write(launch, "active\n");
        write(launch, "inactive\n");
        QTRY_COMPARE(reports, QList<Report>({{true, launch}, {false, launch}}));
        write(launch, "inactive\n");
        // Any content other than active counts as inactive, so neither this write nor the repeated
        // one before it is a change. Missing reports cannot be waited for, hence the flush.
        write(launch, "pressed\n");
        flushReports();
        QCOMPARE(reports, QList<Report>({{true, launch}, {false, launch}}));
    }

    void shouldReportBothKeysOfOneBatch()
    {
        startWatching({focus, launch});
        // Both files change before the watcher wakes: one batch of events.
        write(launch, "active\n");
        write(focus, "active\n");
        QTRY_COMPARE(reports.size(), 2);
        // The reports follow the order of the writes, launch first, and not the order in which the
        // files were added.
        QCOMPARE(reports, QList<Report>({{true, launch}, {true, focus}}));
    }

    void shouldEndSilentlyOnAMissingFile()
    {
        // Does not use startWatching(), which would wait for a watching signal. One missing file
        // ends the whole thread, even though the focus file exists.
        watcher.reset(new GPIOWatcher);
        watcher->addFile(root.filePath("missing/state"));
        watcher->addFile(focus);
        QSignalSpy modified(watcher.get(), &GPIOWatcher::gpioModified);
        QSignalSpy finished(watcher.get(), &QThread::finished);
        watcher->start();
        QVERIFY(finished.wait());
        QCOMPARE(modified.count(), 0);
    }

    void shouldStopWellWithinTwoSeconds()
    {
        startWatching({focus, launch});
        watcher->requestStop();
        QVERIFY(watcher->wait(1500));
    }

    void shouldHonourAStopRequestedBeforeItStarts()
    {
        watcher.reset(new GPIOWatcher);
        watcher->addFile(focus);
        // The request has to survive start(); if starting cleared it, the thread would go on
        // watching and the wait would time out.
        watcher->requestStop();
        watcher->start();
        QVERIFY(watcher->wait(5000));
    }
};

QTEST_MAIN(GPIOWatcherTest)
#include "gpiowatchertest.moc"
