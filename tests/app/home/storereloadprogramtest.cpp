// The installed program under a private X server, driven by clicks and keys of xdotool: a
// store put in the place of the user's by rename (a sync tool, a restored backup) while
// Tavix runs. A task written in the editor meanwhile goes into the new file; once the box
// that tells of the new file is answered and the user is back at the home, the home shows
// the new file's tasks.
#include "Pool.h"
#include "ProgramRun.h"
#include "ProgramUser.h"
#include "SqliteConnector.h"
#include "StoreLocker.h"
#include "TavixDesktop.h"
#include "Todo.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <cstdio>

using namespace Tavix;

namespace {

const int Timeout = TavixDesktop::Timeout;
const QPoint SaveButton(280, 384);

// A store file with these tasks, written through a pool of its own.
bool writeStore(const QString& path, const QStringList& notes)
{
    QDir().mkpath(QFileInfo(path).path());
    Pool pool(path, QStringLiteral("writer"));
    if (!pool.start())
        return false;
    for (const QString& note : notes)
        pool.newTodo()->note = note;
    return pool.synchronizeToDatabase();
}

// The notes and titles of the tasks in the file at the path, sorted.
QStringList storedTitles(const QString& path)
{
    Pool pool(path, QStringLiteral("probe"));
    pool.connector->setVacuumOnClose(false);
    QStringList titles;
    if (!pool.start())
        return titles;
    StoreLocker locker;
    for (const Todo* task : qAsConst(*pool.todos))
        titles << (task->format_string.isEmpty() ? task->note : task->readableFormatString().trimmed());
    titles.sort();
    return titles;
}

} // namespace

class StoreReloadProgramTest : public QObject
{
    Q_OBJECT

    TavixDesktop desktop;
    ProgramUser user;

private slots:
    void initTestCase() { QVERIFY2(desktop.start(), qPrintable(desktop.errorText())); }

    void shouldShowTheTasksOfAStorePutInPlaceWhileItRuns()
    {
        QVERIFY(writeStore(user.store(), {QStringLiteral("In the former file")}));
        ProgramRun tavix;
        QVERIFY2(desktop.startTavix(tavix, desktop.environment(user)), qPrintable(tavix.log()));
        QVERIFY2(tavix.log().contains(QStringLiteral("Home shown with 1 things")), qPrintable(tavix.log()));

        const QString editor = desktop.startNewTask(TavixDesktop::NewTaskRoad::Simple, QStringLiteral("Task Editor"));
        QVERIFY2(!editor.isEmpty(), qPrintable(tavix.log()));
        const QString restored = user.filePath(QStringLiteral("home/.tavix/restored.sqlite"));
        QVERIFY(writeStore(restored, {QStringLiteral("From the backup"), QStringLiteral("Restored too")}));
        QCOMPARE(std::rename(qPrintable(restored), qPrintable(user.store())), 0);

        // The swap is told at once, over the open editor, which keeps what it holds.
        const XDriver& x = desktop.x();
        QVERIFY2(x.answerBox(QStringLiteral("Warning!"), Timeout), qPrintable(tavix.log()));
        x.xdotool({"windowfocus", "--sync", editor});
        x.xdotool({"type", "--delay", "20", "Written"});
        x.click(editor, SaveButton);
        QVERIFY2(x.waitForNoWindow(QStringLiteral("Task Editor"), Timeout), qPrintable(tavix.log()));

        QVERIFY2(tavix.waitFor(QStringLiteral("Loaded the replaced task store: 3 tasks"), Timeout),
                 qPrintable(tavix.log()));
        QVERIFY(desktop.screenshot(QStringLiteral("StoreReload-home.png")));
        QVERIFY2(desktop.exitTavix(tavix), qPrintable(tavix.log()));
        QCOMPARE(storedTitles(user.store()),
                 QStringList({"From the backup", "Restored too", "Written"}));
    }
};

QTEST_GUILESS_MAIN(StoreReloadProgramTest)
#include "storereloadprogramtest.moc"
