// The installed main program on a private X server, started where something keeps it from
// starting as usual: it says so on screen instead of ending without a word. A store file
// that another program holds (a tool with its transaction open) is waited for with a note
// and a Quit button; settings that had to be set aside are told once the home shows,
// naming where the old file was kept.
#include "Pool.h"
#include "ProgramRun.h"
#include "ProgramUser.h"
#include "TavixDesktop.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <csignal>

namespace {

const int Timeout = TavixDesktop::Timeout;
const QString BusyTitle = QStringLiteral("Waiting for the task store");
const char* const ReadyLine = "Home shown with ";

// A store with its tables, as a Tavix that ran once leaves it.
void makeStore(const QString& path)
{
    Tavix::Pool pool(path, QStringLiteral("fixture"));
    QVERIFY(pool.start());
}

} // namespace

class StartNoticeProgramTest : public QObject
{
    Q_OBJECT

    TavixDesktop desktop;

private slots:
    void initTestCase() { QVERIFY2(desktop.start(), qPrintable(desktop.errorText())); }

    void shouldWaitOnScreenForAStoreAnotherProgramHolds_data()
    {
        QTest::addColumn<bool>("quit");
        QTest::newRow("the other program lets go") << false;
        QTest::newRow("the user quits") << true;
    }

    // Held for longer than any wait of the store's own: the note shows at once, stays while
    // the file is held, and goes when it is free (the home follows) or when the user quits.
    void shouldWaitOnScreenForAStoreAnotherProgramHolds()
    {
        QFETCH(bool, quit);
        ProgramUser user;
        makeStore(user.store());
        const QProcessEnvironment environment = desktop.environment(user);
        {
            QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            holder.setDatabaseName(user.store());
            QVERIFY(holder.open());
            QVERIFY(QSqlQuery(holder).exec(QStringLiteral("BEGIN EXCLUSIVE")));

            ProgramRun tavix(desktop.programs().program(QStringLiteral("Tavix")), environment);
            QVERIFY2(!desktop.x().waitForWindow(BusyTitle, Timeout).isEmpty(), qPrintable(tavix.log()));
            QVERIFY2(tavix.waitFor(QStringLiteral("Another program holds the task store's file; Tavix waits for it."),
                                   Timeout),
                     qPrintable(tavix.log()));
            QVERIFY(desktop.screenshot(QStringLiteral("StoreBusyWaiting.png")));
            QVERIFY(!tavix.log().contains(QLatin1String(ReadyLine)));

            if (quit) {
                QVERIFY(desktop.x().answerBox(BusyTitle, Timeout));
                QVERIFY2(tavix.waitForEnd(Timeout), qPrintable(tavix.log()));
                QCOMPARE(tavix.process.exitStatus(), QProcess::NormalExit);
                QCOMPARE(tavix.process.exitCode(), 2);
                QVERIFY(tavix.log().contains(QLatin1String("Tavix ends without waiting any longer")));
                QVERIFY(!tavix.log().contains(QLatin1String("ERROR")));
            } else {
                QVERIFY(QSqlQuery(holder).exec(QStringLiteral("ROLLBACK")));
                QVERIFY2(tavix.waitFor(QLatin1String(ReadyLine), Timeout), qPrintable(tavix.log()));
                QVERIFY(desktop.x().waitForNoWindow(BusyTitle, Timeout));
                QVERIFY(tavix.log().contains(QLatin1String("The task store's file is free again; Tavix opens it.")));
                QVERIFY(!tavix.log().contains(QLatin1String("stayed locked")));
                QVERIFY(desktop.x().answerBox(QStringLiteral("Offline mode"), Timeout));
                QVERIFY(desktop.exitTavix(tavix));
            }
            holder.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    }

    // A settings file that cannot be read safely is kept aside and the defaults are used:
    // the user learns it from a box over the home, not from a note that went with the splash.
    void shouldTellOnScreenThatTheSettingsWereSetAside()
    {
        ProgramUser user;
        const QProcessEnvironment environment = desktop.environment(user);
        QFile settings(user.settingsFile());
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[General]\nListBatchSize=25\n" + QByteArray(2 << 20, '#'));
        settings.close();

        ProgramRun tavix(desktop.programs().program(QStringLiteral("Tavix")), environment);
        QVERIFY2(tavix.waitFor(QLatin1String(ReadyLine), Timeout), qPrintable(tavix.log()));
        QVERIFY2(!desktop.x().waitForWindow(QStringLiteral("Warning!"), Timeout).isEmpty(), qPrintable(tavix.log()));
        QVERIFY(desktop.screenshot(QStringLiteral("SettingsSetAside.png")));
        QVERIFY(QFile::exists(user.settingsFile() + QStringLiteral(".damaged")));
        QVERIFY2(tavix.log().contains(QStringLiteral("it is kept as %1.damaged").arg(user.settingsFile())),
                 qPrintable(tavix.log()));
        QVERIFY(tavix.signal(SIGTERM));
        QVERIFY(tavix.waitForEnd(Timeout));
        QCOMPARE(tavix.process.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(StartNoticeProgramTest)
#include "startnoticeprogramtest.moc"
